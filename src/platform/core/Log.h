#pragma once
// The engine log: levels, standard error, an optional file, and listeners (the trace).
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace ld {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

const char* to_string(LogLevel level);

namespace log {

using Listener = std::function<void(LogLevel, std::string_view)>;

void set_level(LogLevel min_level);  // lines below it are dropped (default Info)
void set_stderr(bool on);
bool open_file(const std::string& path);
void close_file();
// Returns a handle for remove_listener.
int add_listener(Listener listener);
void remove_listener(int handle);
void write(LogLevel level, std::string_view message);
// The text with its control characters (a NUL, a newline, a terminal escape) spelled out as \xNN,
// so that text from a file prints whole and on one line.
std::string printable(std::string_view text);
// True the first time a key is seen: for "warns once" rules.
bool first_time(std::string_view key);
void reset_first_times();

template <class... Args>
std::string concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

}  // namespace log

template <class... Args>
void log_debug(const Args&... a) { log::write(LogLevel::Debug, log::concat(a...)); }
template <class... Args>
void log_info(const Args&... a) { log::write(LogLevel::Info, log::concat(a...)); }
template <class... Args>
void log_warn(const Args&... a) { log::write(LogLevel::Warn, log::concat(a...)); }
template <class... Args>
void log_error(const Args&... a) { log::write(LogLevel::Error, log::concat(a...)); }
// Logs a warning only the first time `key` is seen in this run.
template <class... Args>
void log_warn_once(std::string_view key, const Args&... a) {
    if (log::first_time(key)) log::write(LogLevel::Warn, log::concat(a...));
}

}  // namespace ld
