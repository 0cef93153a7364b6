/*
 * Slides an object between two local positions and takes the loose bodies inside along. on_take
 * only turns the flags open and close; update does the moving, one step per frame, and hands the
 * resulting world displacement to carry_contents. start must run first, because it records the
 * resting position as the closed end and measures the box that decides what counts as inside.
 */
#include "devices/Drawer.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace ld {

namespace {
constexpr float kTravel = 0.3f;
constexpr float kSpeed = 1.0f;
}  // namespace

LD_COMPONENT(Drawer, c) {
    c.help("A drawer sliding 0.3 m out along its local x; worked with \"take\"");
    c.field("open", &Drawer::open, "Moves to, or stays at, the open position");
    c.field("close", &Drawer::close, "Moves to, or stays at, the closed position");
    c.field("locked", &Drawer::locked, "Never moves while set");
}

void Drawer::on_take() {
    const bool wasOpen = open;
    // Both flags come from the old value of open, so one take leaves exactly one set, even when
    // both began false: open then becomes true.
    close = wasOpen;
    open = !wasOpen;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("drawer", {{"object", object().path()}, {"open", open}, {"locked", locked}});
    AudioManager::Play(&AudioManager::drawer);
}

void Drawer::start() {
    oldPos = object().local_position();
    openVector = oldPos + Vec3(kTravel, 0.0f, 0.0f);
    bool any = false;
    for (const BoxCollider* box : object().get_components<BoxCollider>()) {
        // Triggers are left out so that only solid colliders define the inside.
        if (box->is_trigger) continue;
        const Vec3 lo = box->center - box->size * 0.5f, hi = box->center + box->size * 0.5f;
        // The first solid box replaces the zero defaults and later ones widen the bounds. A box
        // centred at 0 with size 0.4 spans -0.2 to 0.2 on that axis.
        inside_min = any ? glm::min(inside_min, lo) : lo;
        inside_max = any ? glm::max(inside_max, hi) : hi;
        any = true;
    }
}

void Drawer::carry_contents(const Mat4& was, Vec3 moved) const {
    // The bodies have not moved yet, so they are tested against the pose from before the step.
    const Mat4 to_local = glm::inverse(was);
    for (Rigidbody* body : world().find_objects_of_type<Rigidbody>()) {
        if (body->is_kinematic || !body->enabled()) continue;
        Object& item = body->object();
        // Children already follow the drawer's transform; translating them as well would move them
        // twice.
        if (item.is_descendant_of(object())) continue;
        // Only the item's origin is tested, not its extent.
        const Vec3 at = Vec3(to_local * Vec4(item.position(), 1.0f));
        if (glm::all(glm::greaterThanEqual(at, inside_min)) &&
            glm::all(glm::lessThanEqual(at, inside_max)))
            item.translate(moved);
    }
}

void Drawer::update() {
    if (locked) return;
    const Vec3 before = object().local_position();
    const Mat4 was = object().local_to_world();
    const Vec3 was_at = object().position();
    // At 0.02 s per frame a step is 0.02 m, so the full 0.3 m takes about 15 frames.
    const float step = time().delta() * kSpeed;
    if (close) object().set_local_position(move_towards(object().local_position(), oldPos, step));
    if (open)
        object().set_local_position(move_towards(object().local_position(), openVector, step));
    const Vec3 now = object().local_position();
    // The displacement is taken from world positions, so it also fits a drawer whose parent is
    // rotated.
    if (now != before) carry_contents(was, object().position() - was_at);
    Trace& trace = world().trace();
    if (now != before && (now == oldPos || now == openVector) && trace.on())
        trace.emit("drawer", {{"object", object().path()},
                              {"arrived", now == openVector ? "open" : "closed"}});
}

}  // namespace ld
