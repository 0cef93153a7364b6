/*
 * Switches the worn mask with two buttons. Taking destroys the mask object under the look ray and
 * dropping makes a new one from a template, so in between the mask exists only as maskOn. Each
 * frame update() handles taking first, then dropping, then the lens view. GasManager reads maskOn
 * to decide whether the dose grows.
 */
#include "threats/GasMask.h"

#include <nlohmann/json.hpp>

#include "devices/mask.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "player/PlayerRay.h"

namespace ld {

LD_COMPONENT(GasMask, c) {
    c.help("The gas mask the player wears: taken where it lies (\"takeMask\"), laid down again (\"dropgasmask\")");
    c.field("maskOn", &GasMask::maskOn, "The player wears the mask");
    c.field("handPoint", &GasMask::handPoint, "Where a dropped mask appears, and how it is turned");
    c.field("mask", &GasMask::mask, "The template of a dropped mask (a mask component named \"gasmask\")");
    c.field("maskImage", &GasMask::maskImage, "The view through the mask, shown while it is worn");
    c.field("gasMaskBtn", &GasMask::gasMaskBtn, "The button \"takeMask\"");
    c.field("gasMaskDropBTN", &GasMask::gasMaskDropBTN, "The button \"dropgasmask\"");
}

void GasMask::start() {
    Device::start();
    show(maskImage, false);
    show(gasMaskBtn, false);
    show(gasMaskDropBTN, false);
}

void GasMask::update() {
    Object* target = playerRay ? playerRay->hit.object.get() : nullptr;
    // The ld:: is needed because the member named mask hides the component type of the same name
    // here.
    const ld::mask* lying = target ? target->get_component<ld::mask>() : nullptr;
    if (lying && lying->objName == "gasmask") {
        show(gasMaskBtn, true);
        // While a mask is worn, a second one keeps its button but cannot be taken, as one flag
        // cannot stand for two masks.
        if (pressed("takeMask") && !maskOn) {
            maskOn = true;
            Trace& t = world().trace();
            if (t.on()) t.emit("gasMask", {{"event", "taken"}, {"object", target->path()}});
            // Comes after the trace, which still needs the target's path.
            world().destroy(*target);
        }
    } else {
        show(gasMaskBtn, false);
    }

    if (maskOn) {
        show(gasMaskDropBTN, true);
        if (pressed("dropgasmask")) drop();
    } else {
        show(gasMaskDropBTN, false);
    }
    // Set last, so that a mask taken or dropped above changes the view in the same frame.
    show(maskImage, maskOn);
}

void GasMask::drop() {
    const Template* t = mask.get();
    if (!t) {
        // Taking it off with nothing to lay down would lose the only mask of the house.
        log_warn_once("GasMask.mask." + object().path(), object().path(),
                      ": GasMask.mask is none; the mask cannot be taken off");
        return;
    }
    // Falls back from the hand point to the player's look object, and then to this object, so
    // there is a place to lay the mask down even with references unset.
    const Object* at = handPoint ? handPoint.get() : playerRay ? &playerRay->object() : &object();
    maskOn = false;
    Object* laid = world().instantiate(*t, at->position(), at->rotation());
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("gasMask", {{"event", "dropped"},
                               {"object", laid ? laid->path() : std::string()},
                               {"position", at->position()}});
}

// A dropped mask must be one that can be taken again.
LD_CONTENT_RULE(gas_mask_can_be_laid_down) {
    for (const GasMask* g : ctx.world().find_objects_of_type<GasMask>(true)) {
        const Template* t = g->mask.get();
        if (!t) {
            ctx.report(&g->object(), "GasMask.mask", "needs the template of a dropped mask");
            continue;
        }
        bool named = false;
        // Searches the template's own component list, without making an object. A missing type or
        // objName reads as an empty string and so does not match.
        const auto& desc = t->description();
        if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array())
            for (const auto& c : *comps)
                named = named || (c.value("type", std::string()) == "mask" &&
                                  c.value("objName", std::string()) == "gasmask");
        if (!named)
            ctx.report(&g->object(), "GasMask.mask",
                       "template \"" + t->name() + "\" needs a mask component named \"gasmask\"");
    }
}

}  // namespace ld
