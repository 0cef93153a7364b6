#pragma once
// The trace: what the game did, one event a line (JSON), with the game time and the frame.
// Scripts, tests and people read it to see what the player would have seen and heard. Emitting is
// cheap when nobody listens: call sites test on() before building an event.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace ld {

class Time;

struct TraceValue {
    std::variant<std::string, double, bool, Vec3> value;
    TraceValue(std::string v) : value(std::move(v)) {}
    TraceValue(std::string_view v) : value(std::string(v)) {}
    TraceValue(const char* v) : value(std::string(v)) {}
    TraceValue(double v) : value(v) {}
    TraceValue(float v) : value(static_cast<double>(v)) {}
    TraceValue(int v) : value(static_cast<double>(v)) {}
    TraceValue(int64_t v) : value(static_cast<double>(v)) {}
    TraceValue(uint64_t v) : value(static_cast<double>(v)) {}
    TraceValue(bool v) : value(v) {}
    TraceValue(Vec3 v) : value(v) {}
};

struct TraceField {
    std::string key;
    TraceValue value;
};

struct TraceEvent {
    double time = 0.0;
    uint64_t frame = 0;
    std::string type;
    std::vector<TraceField> fields;

    const TraceValue* find(std::string_view key) const;
    // The field as text, or "" when it is missing or not text.
    std::string str(std::string_view key) const;
    // The field as a number, or NaN.
    double num(std::string_view key) const;
    bool flag(std::string_view key) const;
    std::string to_json() const;
};

class Trace {
public:
    explicit Trace(const Time& time) : time_(time) {}
    ~Trace();

    bool on() const noexcept { return recording_ || file_ != nullptr || listener_ != nullptr; }
    void emit(std::string_view type, std::initializer_list<TraceField> fields);
    void emit(std::string_view type, std::vector<TraceField> fields);

    // Keep events in memory (tests, the runner's summary).
    void set_recording(bool on) { recording_ = on; }
    const std::vector<TraceEvent>& events() const { return events_; }
    std::vector<const TraceEvent*> events(std::string_view type) const;
    void clear() { events_.clear(); }
    // Write events to a JSON-lines file as they happen.
    bool open_file(const std::string& path);
    void close_file();
    // Hand each event to `listener` as it happens (the web page's view of the game); none: stop.
    void set_listener(std::function<void(const TraceEvent&)> listener) { listener_ = std::move(listener); }

private:
    const Time& time_;
    bool recording_ = false;
    FILE* file_ = nullptr;
    std::function<void(const TraceEvent&)> listener_;
    std::vector<TraceEvent> events_;
};

}  // namespace ld
