#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Animator;
class AudioClip;
class AudioManager;
class PlayerRay;

// How a device tells that the player looks at it.
struct LookTest {
    enum class Kind { Tag, OwnName, NameOf, TagAndOwnName };
    Kind kind = Kind::OwnName;
    std::string tag;
    const Ref<Object>* named = nullptr;  // NameOf: the field whose object's name counts

    static LookTest by_tag(std::string tag) { return {Kind::Tag, std::move(tag), nullptr}; }
    static LookTest own_name() { return {Kind::OwnName, {}, nullptr}; }
    static LookTest name_of(const Ref<Object>& field) { return {Kind::NameOf, {}, &field}; }
    static LookTest tag_and_own_name(std::string tag) {
        return {Kind::TagAndOwnName, std::move(tag), nullptr};
    }

    // Names and tags compare exactly; a name-of field that names nothing matches nothing.
    bool passes(const Object& target, const Object& device) const;
};

// What the device does with its buttons while the look ray hits nothing.
enum class EmptyLook { Hide, Kept };

// The frame every house device with a button of its own follows: it polls the player's look
// target and held item itself, shows or hides its own button and acts on its virtual button.
//
//     void GardenDoor::update() {
//         Object* target = look_target(EmptyLook::Hide, {&gardenDoor});
//         if (!target) return;
//         const bool looking = LookTest::by_tag("gardenDoor").passes(*target, object());
//         show(gardenDoor, looking);
//         if (looking && pressed("gardendoor")) { toggle(doorAnim.get(), "open");
//         play(&AudioManager::door); }
//     }
//
// Guards are the device's own flags, tested beside the press.
class Device : public Component {
public:
    Ref<PlayerRay> playerRay;  // found at start

    // Finds the look component; a device overriding start calls this first and then hides its
    // buttons and sets its flags.
    void start() override;

protected:
    // The look target of the latest look ray, or none. With nothing hit, EmptyLook::Hide hides
    // `buttons` and EmptyLook::Kept leaves them; either way the device skips its look handling.
    Object* look_target(EmptyLook rule, std::initializer_list<const Ref<Object>*> buttons) const;
    bool looks(const LookTest& test, const Object& target) const {
        return test.passes(target, object());
    }
    // The held item's name equals `item`; an empty hand holds nothing.
    bool holds(std::string_view item) const;
    // The virtual button was pressed this frame / is held down.
    bool pressed(std::string_view button) const;
    bool held(std::string_view button) const;

    // A button is shown exactly while its object is active.
    static void show(const Ref<Object>& button, bool shown);
    static void toggle(Animator* anim, std::string_view parameter);
    static void play(Asset<AudioClip> AudioManager::*clip, float delay = 0.0f);
    // Empties the hand of an item the device used up.
    void delete_held_item() const;
    // Makes `part` fall: a body with continuous collision detection, traced as "released". Once per
    // object: a part that already has a body (it fell before), or none, is left as it is (false).
    bool release(Object* part) const;
    // Calls the hunter, when the house has one, to where the player stands now.
    void call_hunter() const;
    // Notes an action in the trace as "device" {device, object, action}, with the part it moved.
    void trace_action(std::string_view action, const Object* part = nullptr) const;
};

}  // namespace ld
