/*
 * Turns what the player looks at into a crosshair sprite and a prompt line. Every update takes the
 * target from PlayerRay's hit, prompt_for picks a numbered row from its tag and the state of its
 * components, and show writes whatever differs and traces the change. An empty result from
 * prompt_for means that the present prompt stays, which is not the same as an empty prompt.
 * Missing components do not stop a lookup but read as shut or empty, so the two content rules
 * report tagged objects that lack what their row reads.
 */
#include "player/Crosshair.h"

#include <string>
#include <utility>

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Obj.h"
#include "player/PlayerRay.h"
#include "player/PromptState.h"

namespace ld {

namespace {

// Names the action offered, not the state: something that stands open offers "Close". The Door row
// has its own wording with a capital "Open".
const char* open_state(bool open) {
    return open ? "Close" : "open";
}

bool anim_bool(const Animator* anim, const char* parameter) {
    return anim && anim->get_bool(parameter);
}

// The device on the looked-at object that words the row of its tag, or none.
const PromptState* state_for(const Object& o) {
    // An object can carry several devices, so the one whose prompt tag equals the object's current
    // tag speaks for it; the first match wins.
    for (const PromptState* device : o.get_components<PromptState>())
        if (device->prompt_tag() == o.tag()) return device;
    return nullptr;
}

// An object without a matching device counts as shut, so its prompt reads "open".
bool stands_open(const Object& o) {
    const PromptState* device = state_for(o);
    return device && device->stands_open();
}

// Accepts null for the object as well as for its Animator, which lets the casedoor row pass a door
// reference that may be unset.
bool anim_bool(const Object* o, const char* parameter) {
    return o && anim_bool(o->get_component<Animator>(), parameter);
}

// A bool field of a component known here only by its registered class name: the traps belong to
// the hunter's part of the house, which the crosshair does not build on.
bool registered_flag(const Object& o, std::string_view type, std::string_view field) {
    for (const auto& c : o.components()) {
        // Skips components that are no longer alive or have no type information, since the field
        // lookup below needs both.
        if (!c->alive() || c->type_name() != type || !c->type_info()) continue;
        const FieldInfo* f = c->type_info()->find_field(field);
        // The first match settles the answer, even if it lacks the field. The kind is tested
        // before the address is read as a bool, so a field of another type gives false.
        return f && f->type->kind == FieldKind::Bool &&
               *static_cast<const bool*>(f->address(c.get()));
    }
    return false;
}

}  // namespace

LD_COMPONENT(Crosshair, c) {
    c.help("The crosshair and the prompt line under it, chosen from the look target's tag");
    c.field("crosshair", &Crosshair::crosshair, "The crosshair Image whose sprite is switched");
    c.field("bigCross", &Crosshair::bigCross, "Sprite where something can be done");
    c.field("normalCross", &Crosshair::normalCross, "Sprite everywhere else");
    c.field("bigCaseDoor", &Crosshair::bigCaseDoor,
            "The big case's door: its Animator's \"open\" words \"casedoor\"");
    c.field("infoText", &Crosshair::infoText, "The prompt line");
}

void Crosshair::start() {
    if (Image* image = crosshair.get()) image->sprite = normalCross;
    // Looked up once, here; without a PlayerRay, update keeps to the plain crosshair and an empty
    // line.
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
    if (Text* text = infoText.get()) text->set_text({});
    shown_ = Prompt{};
}

void Crosshair::update() {
    const Object* target = playerRay ? playerRay->hit.object.get() : nullptr;
    if (!target) {
        show(Prompt{}, nullptr);
        return;
    }
    // On an empty optional, show is not called at all: sprite, text and shown_ keep the values of
    // the prompt before.
    if (std::optional<Prompt> prompt = prompt_for(*target)) show(std::move(*prompt), target);
}

// The tests run in order and the first that holds decides. The row number reaches the trace and
// tells apart prompts with equal text, such as the "Open the lock" of rows 6, 8 and 16.
std::optional<Crosshair::Prompt> Crosshair::prompt_for(const Object& t) const {
    const std::string& tag = t.tag();
    auto big = [](int row, std::string text) { return Prompt{row, true, std::move(text)}; };

    if (tag == "BigCross") {
        // Without an Obj the big crosshair still shows, with no text under it.
        const Obj* item = t.get_component<Obj>();
        return big(1, item ? item->coolName : std::string());
    }
    if (tag == "holder") return big(2, "Guillotine");
    if (tag == "entrance") return big(3, "Remove the lock");
    if (tag == "pickup") return big(4, "Pick-Up");
    if (tag == "piano") return big(5, "Piano");
    if (tag == "942lock") return big(6, "Open the lock");
    if (tag == "manivela") return big(7, "Lever");
    if (tag == "maniPadLock") return big(8, "Open the lock");
    if (tag == "gearTable") return big(9, "Put the gear");
    if (tag == "cutable1" || tag == "cutable2") return big(10, "Cut the cable");
    if (tag == "plank") return big(11, "Cut the plank");
    if (tag == "valve") return big(12, " open the valve");
    if (tag == "pumpable") return big(13, "Pump!");
    if (tag == "planks") return big(14, "Rip the plank");
    if (tag == "nail") return big(15, "Rip the nail");
    if (tag == "bluepadlock") return big(16, "Open the lock");
    if (tag == "watermelonmanager") {
        // While the watermelon waits for the blade the prompt is left as it was.
        const PromptState* place = state_for(t);
        if (place && place->keeps_prompt()) return std::nullopt;
        return big(17, "Put on the Watermelon");
    }
    if (tag == "tv") return big(18, "Put on the tape");
    if (tag == "tvon") return big(19, "Open Tv");
    if (tag == "drawer") return big(20, open_state(stands_open(t)));
    // Reads the object's own Animator, where the drawer, case and gardenDoor rows ask a
    // PromptState device.
    if (tag == "cabinet") return big(21, open_state(anim_bool(&t, "open")));
    if (tag == "case") return big(22, open_state(stands_open(t)));
    if (tag == "gardenDoor") return big(23, open_state(stands_open(t)));
    if (tag == "trap") {
        // Until the trap holds the player, this looks like the default row, a normal crosshair
        // without text, but it is still traced as row 24.
        const bool trapped = registered_flag(t, "Trap", "playerisTrap");
        return Prompt{24, trapped, trapped ? "Escape" : ""};
    }
    // The state comes from the door assigned in bigCaseDoor, not from the object looked at.
    if (tag == "casedoor") return big(25, open_state(anim_bool(bigCaseDoor.get(), "open")));
    if (tag == "carparts" || tag == "lever") return big(26, open_state(anim_bool(&t, "open")));
    if (tag == "well") {
        // Without the crank in hand the prompt is left as it was.
        if (playerRay && playerRay->movingObjName == "lever") return big(27, "Fit the lever");
        return std::nullopt;
    }
    // Tests a member instead of the tag, so its place in the order matters. While craft is set, a
    // target tagged "Door" gives row 28, but one tagged "drawer" has already returned row 20.
    if (craft) return big(28, "Craft");
    if (tag == "mask") return big(29, "Mask");
    // Two Animator parameters can mark a door as open, and either one is enough for "Close".
    if (tag == "Door")
        return big(30, anim_bool(&t, "open") || anim_bool(&t, "open1") ? "Close" : "Open");
    if (tag == "hide") return big(31, playerRay && playerRay->hide ? "Get Out" : "Hide");
    return Prompt{32, false, ""};
}

// The prompt rows that read a component of the looked-at object: its tag promises the component.
LD_CONTENT_RULE(prompt_tags_carry_their_component) {
    // Pairs a tag with a registered class name. Names are compared as text, so the crosshair needs
    // no header of these classes, but renaming a class means changing its entry here.
    static constexpr std::pair<const char*, const char*> kNeeds[] = {
        {"BigCross", "Obj"},
        {"watermelonmanager", "GuillotineWaterMelonManager"},
        {"drawer", "Drawer"},
        {"case", "CaseSafe"},
        {"gardenDoor", "GardenDoor"},
        {"trap", "Trap"},
    };
    for (const auto& o : ctx.world().objects())
        for (const auto& [tag, type] : kNeeds) {
            if (o->tag() != tag) continue;
            // Only an exact class name counts, and an object gets one report per missing component
            // however many others it carries.
            bool found = false;
            for (const auto& c : o->components()) found = found || c->type_name() == type;
            if (!found)
                ctx.report(o.get(), "tag",
                           std::string("tagged \"") + tag + "\" needs a " + type +
                               ": the crosshair reads it for the prompt");
        }
}

// The prompt rows that read the looked-at object's own animation controller.
LD_CONTENT_RULE(prompt_tags_carry_an_animator) {
    // The "casedoor" tag is not in this list because its row reads the Animator of bigCaseDoor
    // instead.
    for (const auto& o : ctx.world().objects())
        for (const char* tag : {"cabinet", "carparts", "lever", "Door"})
            if (o->tag() == tag && !o->get_component<Animator>())
                ctx.report(o.get(), "tag",
                           std::string("tagged \"") + tag +
                               "\" needs an Animator: the crosshair reads its \"open\"");
}

void Crosshair::show(Prompt prompt, const Object* target) {
    if (Image* image = crosshair.get()) {
        const Asset<Sprite>& sprite = prompt.big ? bigCross : normalCross;
        // Written only when it differs, as this runs every frame and the sprite seldom changes.
        if (image->sprite != sprite) image->sprite = sprite;
    }
    // Compares with the text on screen, not with shown_, so a line that something else has
    // overwritten is put back on the next call.
    if (Text* text = infoText.get(); text && text->text != prompt.text) text->set_text(prompt.text);
    // The target is not part of the comparison: looking from one shut drawer to another gives the
    // same row, size and text, and so no second event.
    if (prompt.row == shown_.row && prompt.big == shown_.big && prompt.text == shown_.text) return;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("prompt", {{"row", prompt.row},
                              {"big", prompt.big},
                              {"text", prompt.text},
                              {"object", target ? target->path() : std::string()}});
    // Updated even when tracing is off, so switching it on later does not report a prompt that was
    // already showing. The move comes last because the event above still reads the prompt.
    shown_ = std::move(prompt);
}

}  // namespace ld
