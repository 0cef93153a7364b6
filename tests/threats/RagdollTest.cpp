/*
 * Checks the hunter's fall as a ragdoll: that its limbs hold together, stay above the surface and
 * come to rest, and that the player can push them. A blow through strike starts the fall, after
 * which the limb bodies move while the root object stays where it stood. Positions are therefore
 * read from the pelvis, the head and the limbs, not from the root.
 */
#include <gtest/gtest.h>

#include "HunterScene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// The search also returns a body on the root itself, which is left out here. The pointers belong
// to the scene. Callers pair results of separate calls by index, so the order must stay the same
// between calls.
std::vector<Rigidbody*> limbs(HunterScene& s) {
    std::vector<Rigidbody*> out;
    for (Rigidbody* b : s.body->get_components_in_children<Rigidbody>())
        if (&b->object() != s.body) out.push_back(b);
    return out;
}

TEST(HunterRagdoll, FallsAsOneLinkedBodyAndLiesStillOnTheFloorTheStairsAndAgainstAWall) {
    struct Case {
        const char* what;
        Vec3 feet;
        float yaw;
        Vec3 blow_from;  // relative to the feet
    };
    const Case cases[] = {
        {"on the floor", {kLineX, 0, -2.0f}, 0, {0, 1.2f, -1.0f}},
        {"on the stairs", {-4.6f, 1.0f, 5.1f}, 180, {0, 1.2f, -1.0f}},
        {"against a wall", {-5.5f, 0, -2.0f}, -90, {-1.0f, 1.2f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        s.step();
        s.ray->hide = true;
        s.place_hunter(c.feet, c.yaw);
        s.step(3);
        // Read again after the frames, since the hunter may settle a little from where it was
        // placed.
        const Vec3 feet = s.body->position();
        // Each limb hangs from its parent part at a fixed pivot: its origin, at this distance.
        std::vector<float> reach;
        // Measured before the blow, while the joints are still unstrained.
        for (Rigidbody* b : limbs(s)) reach.push_back(glm::length(b->object().local_position()));
        s.strike("bullet", feet + c.blow_from);
        ASSERT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        Physics& physics = s.h.world().service<Physics>();
        // Only the surroundings count as a surface; otherwise the ray could hit the hunter's own
        // limbs.
        const LayerMask surfaces = LayerMask::of(*layers::find("Environment"));
        // Sink is the surface height minus the height of a part's centre. A centre 0.12 m above
        // the floor gives -0.12, and anything above zero means it has gone through.
        float worst_sink = -1.0f, worst_gap = 0.0f;
        // Set back to -1 whenever any part is fast again, so it ends as the start of the last
        // quiet stretch, not of a brief lull at the top of a bounce.
        double lying_since = -1.0;  // every part slower than 0.3 m/s from then on
        const double struck = s.now();
        // 300 frames, about 5 s, with every frame sampled so that a short slip through the floor
        // or a stretched joint is caught too.
        for (int i = 0; i < 60 * 5; ++i) {
            s.step();
            float fastest = 0.0f;
            for (Rigidbody* b : limbs(s)) fastest = std::max(fastest, glm::length(b->velocity()));
            if (fastest >= 0.3f) lying_since = -1.0;
            else if (lying_since < 0) lying_since = s.now() - struck;
            for (Rigidbody* b : limbs(s)) {
                const Vec3 p = b->world_center_of_mass();
                // Starts 1.5 m above the centre so that a surface the part has sunk beneath is
                // still hit from above.
                const RaycastHit below = physics.raycast(p + Vec3(0, 1.5f, 0), Vec3(0, -1, 0), 3.0f, surfaces,
                                                         QueryTriggers::Ignore);
                if (below) worst_sink = std::max(worst_sink, below.point.y - p.y);
            }
            const auto parts = limbs(s);
            for (size_t k = 0; k < parts.size(); ++k) {
                const Object& o = parts[k]->object();
                if (o.parent() == s.body) continue;  // the pelvis hangs from nothing
                // Only the distance to the parent is compared, so a limb may turn freely about its
                // joint.
                worst_gap = std::max(worst_gap, std::abs(glm::distance(o.position(), o.parent()->position()) - reach[k]));
            }
        }
        EXPECT_LT(worst_sink, 0.0f) << "no part's centre ever under the surface it lies on";
        EXPECT_LT(worst_gap, 0.04f) << "the limbs stay joined";
        EXPECT_GE(lying_since, 0.0) << "it lies still";
        EXPECT_LE(lying_since, 3.0) << "within 3 s of the blow";
        EXPECT_LT(s.h.find("Hunter/Pelvis/Torso/Head")->position().y - feet.y, 1.0f) << "collapsed";
        for (Rigidbody* b : limbs(s)) EXPECT_TRUE(b->is_sleeping()) << b->object().name() << " rests by 5 s";
        // Sleeping alone could be brief, so the positions are compared again 2 s later and may
        // differ by less than 2 mm.
        std::vector<Vec3> at;
        for (Rigidbody* b : limbs(s)) at.push_back(b->object().position());
        s.run_for(2.0);
        const auto now = limbs(s);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_LT(glm::distance(now[i]->object().position(), at[i]), 0.002f) << now[i]->object().name();
        EXPECT_EQ(s.body->position(), feet) << "the root stays where it stood";
    }
}

// The player starts 2 m behind the hunter and walks towards +Z into the body.
TEST(HunterRagdoll, TheKnockedDownBodyIsShovedByWalkingIntoIt) {
    HunterScene s;
    s.step();
    s.ray->hide = true;
    s.place_hunter({kLineX, 0, -3.0f}, 0);
    s.place_player({kLineX, 0, -5.0f});
    s.step(3);
    // The blow comes from the far side, from +Z.
    s.strike("bullet", s.body->position() + Vec3(0, 1.2f, 1.0f));
    // The fall settles within this time, so movement measured afterwards comes from the push.
    s.run_for(3.0);
    const Vec3 pelvis = s.h.find("Hunter/Pelvis")->position();
    s.h.axis("Vertical", 1.0f);
    s.run_for(2.0);
    s.h.axis("Vertical", 0.0f);
    // The body gets half a second to come to rest before it is measured.
    s.run_for(0.5);
    const Vec3 moved = s.h.find("Hunter/Pelvis")->position() - pelvis;
    EXPECT_GT(moved.z, 0.15f) << "pushed ahead of the player";
}

}  // namespace
}  // namespace ld::test
