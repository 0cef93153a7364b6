/*
 * Turns named events into records stamped with game time and frame. Each emitted event goes to the
 * open file as one line of JSON, to the listener, and into memory while recording; the typed
 * getters read fields back from such a record.
 */
#include "platform/core/Trace.h"

#include <cmath>
#include <limits>

#include "platform/core/Time.h"

namespace ld {

namespace {
void append_escaped(std::string& out, std::string_view s) {
    out += '"';
    for (const char ch : s) {
        // Where char is signed, bytes of UTF-8 text above 0x7f would be negative and pass for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void append_number(std::string& out, double v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Keeps six significant digits, so 1234.5678 is written as 1234.57.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}
}  // namespace

const TraceValue* TraceEvent::find(std::string_view key) const {
    // With a repeated key the first field wins. The pointer refers into this event and must not
    // outlive it.
    for (const auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

std::string TraceEvent::str(std::string_view key) const {
    const TraceValue* v = find(key);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(&v->value)) return *s;
    return {};
}

double TraceEvent::num(std::string_view key) const {
    const TraceValue* v = find(key);
    // NaN marks a field that is absent or not a number, since 0 could be a real value.
    if (!v) return std::numeric_limits<double>::quiet_NaN();
    if (const auto* d = std::get_if<double>(&v->value)) return *d;
    return std::numeric_limits<double>::quiet_NaN();
}

bool TraceEvent::flag(std::string_view key) const {
    const TraceValue* v = find(key);
    // False also stands for a missing field or one of another type; use find() to tell them apart.
    if (!v) return false;
    if (const auto* b = std::get_if<bool>(&v->value)) return *b;
    return false;
}

std::string TraceEvent::to_json() const {
    std::string out = "{\"t\":";
    append_number(out, time);
    out += ",\"frame\":";
    out += std::to_string(frame);
    out += ",\"type\":";
    append_escaped(out, type);
    for (const auto& f : fields) {
        out += ',';
        append_escaped(out, f.key);
        out += ':';
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    append_escaped(out, v);
                } else if constexpr (std::is_same_v<V, double>) {
                    append_number(out, v);
                } else if constexpr (std::is_same_v<V, bool>) {
                    out += v ? "true" : "false";
                } else {
                    // The remaining kind of value has x, y and z and is written as an array of
                    // three numbers.
                    out += '[';
                    append_number(out, v.x);
                    out += ',';
                    append_number(out, v.y);
                    out += ',';
                    append_number(out, v.z);
                    out += ']';
                }
            },
            f.value.value);
    }
    out += '}';
    return out;
}

Trace::~Trace() { close_file(); }

void Trace::emit(std::string_view type, std::initializer_list<TraceField> fields) {
    emit(type, std::vector<TraceField>(fields));
}

void Trace::emit(std::string_view type, std::vector<TraceField> fields) {
    // Leaves before the event is built, so a trace that is off formats nothing.
    if (!on()) return;
    TraceEvent e{time_.time(), time_.frame(), std::string(type), std::move(fields)};
    if (file_) {
        const std::string line = e.to_json();
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
    }
    if (listener_) listener_(e);
    // Comes last because the move empties the event that the file and the listener have just read.
    if (recording_) events_.push_back(std::move(e));
}

std::vector<const TraceEvent*> Trace::events(std::string_view type) const {
    std::vector<const TraceEvent*> out;
    // The result points at the recorded events themselves, in the order they were recorded, and is
    // only good while they stay in place.
    for (const auto& e : events_)
        if (e.type == type) out.push_back(&e);
    return out;
}

bool Trace::open_file(const std::string& path) {
    close_file();
    // Mode "w" empties a file that already exists. On failure file_ is null and emit() skips the
    // file output.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::close_file() {
    if (file_) std::fclose(file_);
    // Cleared so that a second close, such as the one in the destructor, does nothing.
    file_ = nullptr;
}

}  // namespace ld
