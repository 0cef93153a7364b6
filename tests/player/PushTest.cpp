/*
 * Walks the player into a 6 kg crate and compares how fast it goes for different tags, for a
 * kinematic body and at two frame rates. Every measurement runs in a scene of its own through one
 * helper, so the results differ only in the arguments given.
 */
#include <gtest/gtest.h>

#include "PlayerScene.h"
#include "platform/physics/Rigidbody.h"

namespace ld::test {
namespace {

// A 6 kg crate 1 m ahead of the player, tagged and made as given.
std::string crate(const char* tag, bool kinematic) {
    return std::string(R"({"name": "Crate", "tag": ")") + tag + R"(", "position": [0, 0.3, 0.95], "components": [
        {"type": "BoxCollider", "size": [0.6, 0.6, 0.6]},
        {"type": "Rigidbody", "mass": 6, "isKinematic": )" + (kinematic ? "true" : "false") + "}]}";
}

// How fast the crate goes after the player has walked into it for `seconds`.
float shoved(const char* tag, bool kinematic, float dt, float seconds = 0.3f) {
    PlayerScene s(crate(tag, kinematic));
    Object* box = s.h.find("Crate");
    const Vec3 at = box->position();
    s.h.axis("Vertical", 1.0f);
    s.h.run_for(seconds, dt);
    // A kinematic crate is judged by the metres it moved, any other by its forward speed in m/s,
    // so the two results are not comparable with each other.
    if (kinematic) return glm::distance(box->position(), at);
    return box->get_component<Rigidbody>()->velocity().z;
}

TEST(Pushing, APushObjectOrTheFallenHunterTakesTheWalkAtOnceOtherBodiesOnlyTheControllersShove) {
    const float push_obj = shoved("PushObj", false, 1.0f / 60);
    const float hunter = shoved("Morvek", false, 1.0f / 60);
    const float other = shoved("Untagged", false, 1.0f / 60);
    EXPECT_GT(push_obj, other + 0.2f) << "the tag adds its own shove";
    EXPECT_NEAR(hunter, push_obj, 0.05f);
    EXPECT_LE(push_obj, 2.2f + 0.05f) << "never past the walk the player asks for";
    EXPECT_LT(shoved("PushObj", true, 1.0f / 60), 1e-4f) << "a kinematic body is not shoved";
}

TEST(Pushing, TheShoveIsTheSameAtThirtyFramesASecondAsAtSixty) {
    const float at60 = shoved("PushObj", false, 1.0f / 60, 0.5f);
    // Half a second is 15 frames here against 30 above. A shove added per frame without regard to
    // its length would come out clearly weaker.
    const float at30 = shoved("PushObj", false, 1.0f / 30, 0.5f);
    EXPECT_GT(at60, 0.5f);
    EXPECT_NEAR(at30, at60, 0.1f * at60);
}

}  // namespace
}  // namespace ld::test
