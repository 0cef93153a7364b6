/*
 * Listens to the log for the length of a scope and keeps the messages of level Warn, so a test can
 * count those containing a given text.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace ld::test {

// Collects the warnings logged while it lives.
class Warnings {
public:
    // `lines` is declared before handle_, so it already exists when the listener that fills it is
    // registered.
    Warnings()
        : handle_(log::add_listener([this](LogLevel l, std::string_view m) {
              if (l == LogLevel::Warn) lines.emplace_back(m);
          })) {}
    ~Warnings() { log::remove_listener(handle_); }
    int count(std::string_view part) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int handle_;
};

}  // namespace ld::test
