/*
 * Registers the probe's methods under the names by which animation events call them, and turns
 * JSON text into controllers that test scenes can refer to.
 */
#include "AnimProbe.h"

#include <gtest/gtest.h>

#include "platform/core/Registry.h"

namespace ld::test {

Asset<AnimatorController> add_controller(Harness& h, const std::string& name,
                                         std::string_view json) {
    std::string error;
    auto c = AnimatorController::parse(h.world().assets(), json, name + ".json", error);
    EXPECT_TRUE(c) << error;
    // A failed parse has already failed the test with the parser's message; it stores nothing and
    // the caller gets null.
    if (c) h.world().assets().put(name, c);
    return c;
}

LD_COMPONENT(AnimProbe, c) {
    c.method("Start", &AnimProbe::Start);
    c.method("Mid", &AnimProbe::Mid);
    c.method("End", &AnimProbe::End);
    c.method("Count", &AnimProbe::Count);
    c.method("Say", &AnimProbe::Say);
    c.method("boxEnable", &AnimProbe::boxEnable);
    c.method("boxDisable", &AnimProbe::boxDisable);
}

}  // namespace ld::test
