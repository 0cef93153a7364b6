/*
 * Sends each message to standard error, an optional file and the registered listeners. They share
 * one State, whose mutex guards the file, the listeners and the keys already seen. write() drops
 * messages under the level, prints an escaped copy under the lock, and calls the listeners once
 * the lock is released.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace ld {

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace log {
namespace {
struct State {
    std::mutex mutex;  // the audio thread of a back end may log
    LogLevel level = LogLevel::Info;
    bool to_stderr = true;
    FILE* file = nullptr;
    std::map<int, Listener> listeners;
    int next_listener = 1;
    std::set<std::string, std::less<>> seen;
};
// Built on the first call, so logging already works from the constructors of other static objects.
State& state() {
    static State s;
    return s;
}
}  // namespace

void set_level(LogLevel min_level) { state().level = min_level; }
void set_stderr(bool on) { state().to_stderr = on; }

bool open_file(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves no log file at
    // all.
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void close_file() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

int add_listener(Listener listener) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.next_listener++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void remove_listener(int handle) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(handle);
}

void write(LogLevel level, std::string_view message) {
    State& s = state();
    if (level < s.level) return;
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        const std::string line = printable(message);
        if (s.to_stderr) std::fprintf(stderr, "[%s] %s\n", to_string(level), line.c_str());
        if (s.file) {
            std::fprintf(s.file, "[%s] %s\n", to_string(level), line.c_str());
            std::fflush(s.file);
        }
        // Listeners run from this copy, outside the lock: the mutex isn't recursive, so one that
        // logs or removes itself would otherwise deadlock. They get the message unescaped.
        listeners = s.listeners;
    }
    for (auto& [id, l] : listeners) l(level, message);
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would fail the 0x20 test; as unsigned
        // they pass unchanged, while a newline becomes \x0a.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x20 && u != 0x7f) || c == '\t') {
            out.push_back(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}

bool first_time(std::string_view key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // emplace reports whether the key was new, so test and insertion are one step under the lock
    // and two threads can't both be first.
    return s.seen.emplace(key).second;
}

void reset_first_times() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.seen.clear();
}

}  // namespace log
}  // namespace ld
