#include "AnimProbe.h"

#include <gtest/gtest.h>

#include "platform/io/Registry.h"

namespace ld::test {

int AnimProbe::count(std::string_view word) const {
    int n = 0;
    size_t at = 0;
    const std::string padded = " " + log + " ";
    const std::string w = " " + std::string(word) + " ";
    while ((at = padded.find(w, at)) != std::string::npos) {
        ++n;
        at += w.size() - 1;
    }
    return n;
}

Asset<AnimatorController> add_controller(Harness& h, const std::string& name,
                                         std::string_view json) {
    std::string error;
    auto c = AnimatorController::parse(h.world().assets(), json, name + ".json", error);
    EXPECT_TRUE(c) << error;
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
