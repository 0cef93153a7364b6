/*
 * Supplies what the house devices share: reading the player's state, testing what is looked at,
 * and acting on the result. The look component found in start is the source of both look target
 * and held item; without it look_target returns none and holds returns false. Presses come from
 * the world's input instead. The content rule checks scenes for unset references, and the trace
 * helpers record what the devices did.
 */
#include "devices/Device.h"

#include "devices/Door.h"
#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerRay.h"
#include "threats/NoiseListener.h"

namespace ld {

// The name kinds compare names, not identity, so any object sharing the name passes.
bool LookTest::passes(const Object& target, const Object& device) const {
    switch (kind) {
        case Kind::Tag:
            return target.compare_tag(tag);
        case Kind::OwnName:
            return target.name() == device.name();
        case Kind::NameOf: {
            // named points at the device's own field, so the test follows what that field refers
            // to now; the field must outlive the test.
            const Object* o = named ? named->get() : nullptr;
            return o && target.name() == o->name();
        }
        case Kind::TagAndOwnName:
            return target.compare_tag(tag) && target.name() == device.name();
    }
    // Reached only with a kind outside the enum, as each case returns by itself.
    return false;
}

void Device::start() {
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
}

Object* Device::look_target(EmptyLook rule,
                            std::initializer_list<const Ref<Object>*> buttons) const {
    Object* target = playerRay ? playerRay->hit.object.get() : nullptr;
    if (!target && rule == EmptyLook::Hide)
        for (const Ref<Object>* b : buttons) show(*b, false);
    return target;
}

bool Device::holds(std::string_view item) const {
    // Without the empty test, asking for "" would match an empty hand.
    return playerRay && !playerRay->movingObjName.empty() && playerRay->movingObjName == item;
}

bool Device::pressed(std::string_view button) const {
    return world().input().controls().button_down(button);
}

bool Device::held(std::string_view button) const {
    return world().input().controls().button(button);
}

void Device::show(const Ref<Object>& button, bool shown) {
    PlayerRay::show(button, shown);
}

void Device::toggle(Animator* anim, std::string_view parameter) {
    if (anim) anim->set_bool(parameter, !anim->get_bool(parameter));
}

void Device::play(Asset<AudioClip> AudioManager::*clip, float delay) {
    AudioManager::Play(clip, 1.0f, delay);
}

void Device::delete_held_item() const {
    if (playerRay) playerRay->DeleteItem();
}

bool Device::release(Object* part) const {
    // The Rigidbody is the sole record that a part has fallen, so a repeated call returns here
    // before it adds or traces anything. A part that begins with a body can therefore not be
    // released.
    if (!part || part->get_component<Rigidbody>()) return false;
    part->add_component<Rigidbody>().set_collision_detection(CollisionDetection::Continuous);
    trace_action("released", part);
    return true;
}

// The trace is written even when no listener exists, with "heard" false, and its position falls
// back to the origin without a look component. The call itself needs both.
void Device::call_hunter() const {
    NoiseListener* hunter = world().find_object_of_type<NoiseListener>();
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("noise",
                   {{"device", type_name()},
                    {"object", object().path()},
                    {"heard", hunter != nullptr},
                    {"position", playerRay ? playerRay->object().position() : Vec3(0.0f)}});
    if (hunter && playerRay) hunter->GoSoundPosition(&playerRay->object());
}

// A device whose editor references are missing has no effect in the game: in a scene, every
// reference a house device declares names something. (A template leaves some for its scenes.)
LD_CONTENT_RULE(device_references_are_set) {
    if (ctx.checking_template) return;
    for (const auto& o : ctx.world().objects())
        for (const auto& c : o->components()) {
            const TypeInfo* type = c->type_info();
            // Door derives from Component rather than Device, so it needs a cast of its own to be
            // covered.
            if (!type || !(dynamic_cast<const Device*>(c.get()) || dynamic_cast<const Door*>(c.get())))
                continue;
            // Walks the fields declared with c.field, so a reference fetched at start and not
            // declared, such as CarMechanic's anim, is not demanded.
            for (const FieldInfo& f : type->fields) {
                const void* at = f.address(c.get());
                // The address is untyped, so the kind is tested before get_object or get_component
                // reads it as that sort of reference.
                const bool missing =
                    (f.type->kind == FieldKind::ObjectRef && !f.type->get_object(at)) ||
                    (f.type->kind == FieldKind::ComponentRef && !f.type->get_component(at));
                if (missing)
                    ctx.report(o.get(), type->name + "." + f.key,
                               "names nothing: " + type->name + " needs it (" + f.help + ")");
            }
        }
}

void Device::trace_action(std::string_view action, const Object* part) const {
    Trace& trace = world().trace();
    // Returning early saves building the object paths when tracing is off.
    if (!trace.on()) return;
    // The "part" key is left out, not written empty, when there is no part.
    if (part)
        trace.emit("device", {{"device", type_name()},
                              {"object", object().path()},
                              {"action", action},
                              {"part", part->path()}});
    else
        trace.emit("device",
                   {{"device", type_name()}, {"object", object().path()}, {"action", action}});
}

}  // namespace ld
