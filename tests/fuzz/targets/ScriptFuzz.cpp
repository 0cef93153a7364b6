// A script for the headless runner. Every number the parser lets through must fit the frame
// counts the runner makes of it.
#include <cmath>
#include <cstdlib>

#include "app/Script.h"
#include "fuzz/FuzzTarget.h"

LD_FUZZ_TARGET(script) {
    ld::Script script;
    std::string error;
    if (!ld::parse_script(ld::fuzz::text(data, size), "fuzz.txt", script, error)) return;
    for (const ld::ScriptCommand& c : script.commands) {
        if (!std::isfinite(c.number) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            std::abort();
        if (c.op == ld::ScriptCommand::Op::Wait && !(c.number >= 0 && c.number <= ld::kMaxScriptSeconds))
            std::abort();
        if (c.op == ld::ScriptCommand::Op::Frames && !(c.number >= 0 && c.number <= ld::kMaxScriptFrames))
            std::abort();
        if (c.op == ld::ScriptCommand::Op::Clock && !(std::fabs(c.number) <= ld::kMaxClockStep)) std::abort();
    }
}
