/*
 * Turns the text of a script into a list of ScriptCommand without running any of it. parse_script
 * takes one line at a time, splits it into words, fills the fields its command uses and stops at
 * the first mistake with the file and line in the message. Numbers, dates and lengths are checked
 * here, while names of buttons, objects, widgets and scenes are only read, not looked up.
 */
#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/services/WallClock.h"

namespace ld {

namespace {
// A whole word that is a finite number.
bool read_number(std::istream& words, double& out) {
    std::string w;
    if (!(words >> w)) return false;
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    // The end is compared with the word's full size instead of testing for a zero character, so
    // "12x" is refused and so is a word with a NUL byte inside, where strtod stops early. Infinity
    // and NaN are refused too.
    return end == w.c_str() + w.size() && std::isfinite(out);
}

bool read_float(std::istream& words, float& out) {
    double d = 0.0;
    // The range is checked before the cast because converting a double beyond float's range is
    // undefined behaviour.
    if (!read_number(words, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error) {
    // Old contents are dropped first; after a failure out holds the commands of the lines before
    // the bad one.
    out = Script{{}, file};
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // A # starts a comment anywhere, even inside a word, so no name can contain one. Blank and
        // comment lines still count in n, which keeps the numbers in messages equal to those in
        // the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd)) continue;
        ScriptCommand c;
        c.line = n;
        auto bad = [&](const std::string& why) {
            error = file + ": line " + std::to_string(n) + ": " + why;
            return false;
        };
        // Words of the file in a message are quoted with their control characters spelled out, so
        // that a NUL byte cannot cut the message short.
        auto quoted = [](const std::string& w) {
            std::string q(1, '"');
            q += log::printable(w);
            q.push_back('"');
            return q;
        };
        // A name is a single word: the part of a path after a space would be taken as the next
        // value or refused as an extra word.
        auto need_name = [&]() {
            if (!(words >> c.name)) return false;
            return true;
        };
        if (cmd == "wait") {
            c.op = ScriptCommand::Op::Wait;
            if (!read_number(words, c.number) || c.number < 0 || c.number > kMaxScriptSeconds)
                return bad("\"wait\" needs a number of seconds from 0 to 86400");
        } else if (cmd == "frames") {
            c.op = ScriptCommand::Op::Frames;
            if (!read_number(words, c.number) || c.number < 0 || c.number > kMaxScriptFrames ||
                std::floor(c.number) != c.number)
                return bad("\"frames\" needs a whole number of frames from 0 to 100000000");
        } else if (cmd == "press" || cmd == "hold" || cmd == "release") {
            c.op = cmd == "press" ? ScriptCommand::Op::Press
                   : cmd == "hold" ? ScriptCommand::Op::Hold
                                   : ScriptCommand::Op::Release;
            if (!need_name()) return bad("\"" + cmd + "\" needs a button name");
        } else if (cmd == "axis") {
            c.op = ScriptCommand::Op::Axis;
            float value = 0.0f;
            if (!need_name() || !read_float(words, value)) return bad("\"axis\" needs a name and a value");
            c.number = value;
        } else if (cmd == "key") {
            c.op = ScriptCommand::Op::Key;
            std::string state;
            if (!need_name() || !(words >> state) || (state != "down" && state != "up"))
                return bad("\"key\" needs a key name and down or up");
            c.down = state == "down";
        } else if (cmd == "aim") {
            c.op = ScriptCommand::Op::Aim;
            if (!need_name()) return bad("\"aim\" needs an object path");
        } else if (cmd == "teleport") {
            c.op = ScriptCommand::Op::Teleport;
            if (!read_float(words, c.x) || !read_float(words, c.y) || !read_float(words, c.z))
                return bad("\"teleport\" needs X Y Z");
        } else if (cmd == "scene") {
            c.op = ScriptCommand::Op::Scene;
            if (!need_name()) return bad("\"scene\" needs a scene name");
        } else if (cmd == "tap") {
            c.op = ScriptCommand::Op::Tap;
            if (!need_name()) return bad("\"tap\" needs the path of a widget");
        } else if (cmd == "call") {
            c.op = ScriptCommand::Op::Call;
            if (!need_name() || !(words >> c.method))
                return bad("\"call\" needs an object path and Component.Method");
            // Both sides of the first dot must be non-empty. "Door.Open" passes, while in "Door."
            // the dot is at 4 and the size is 5, so it is refused.
            const size_t dot = c.method.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == c.method.size())
                return bad("\"call\": " + quoted(c.method) + " is not Component.Method");
            // The argument is optional. When it is absent this read fails and leaves the stream
            // failed, so the check for extra words below finds nothing and the command is
            // accepted.
            words >> c.argument;
        } else if (cmd == "clock") {
            c.op = ScriptCommand::Op::Clock;
            if (!(words >> c.method) || (c.method != "set" && c.method != "advance") || !(words >> c.argument))
                return bad("\"clock\" needs set DATE or advance LENGTH");
            // A date is only checked and stays as text in argument, whereas a length is also
            // stored in number once parsed. The limit applies to the absolute value, so it bounds
            // negative lengths as well.
            if (c.method == "set" && !WallClock::parse(c.argument))
                return bad("\"clock set\": " + quoted(c.argument) +
                           " is not a date and time like 2024-05-01T23:59:30+02:00");
            if (c.method == "advance") {
                const auto d = WallClock::parse_duration(c.argument);
                if (!d || std::fabs(*d) > kMaxClockStep)
                    return bad("\"clock advance\": " + quoted(c.argument) +
                               " is not a length like 90, 30m, 2h or 1d of at most 100 years");
                c.number = *d;
            }
        } else if (cmd == "quit") {
            // This does not end the parsing: lines after it are still checked, and a mistake there
            // fails the whole script.
            c.op = ScriptCommand::Op::Quit;
        } else {
            return bad("unknown command " + quoted(cmd));
        }
        std::string extra;
        if (words >> extra) return bad("unexpected " + quoted(extra) + " after " + quoted(cmd));
        out.commands.push_back(std::move(c));
    }
    return true;
}

}  // namespace ld
