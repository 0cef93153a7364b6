/*
 * Both menu operations go through set_shop, which writes one animator bool and traces the panel
 * that is now shown; the movement itself is left to the animator.
 */
#include "menu/MenuAnimationSwitch.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(MenuAnimationSwitch, c) {
    c.help("Switches the menu between its front and the shop through the animator bool \"shop\"");
    c.field("anim", &MenuAnimationSwitch::anim, "The menu's Animator, with a bool \"shop\"");
    c.method("GO_SHOP_PANEL", &MenuAnimationSwitch::GO_SHOP_PANEL);
    c.method("GO_MENU_PANEL", &MenuAnimationSwitch::GO_MENU_PANEL);
}

void MenuAnimationSwitch::set_shop(bool value) {
    // With no animator set the bool is not written, but the trace below still reports the switch.
    if (Animator* a = anim.get()) a->set_bool("shop", value);
    Trace& t = world().trace();
    if (t.on()) t.emit("panel", {{"panel", value ? "menu" : "shop"}, {"shown", true}, {"shop", value}});
}

void MenuAnimationSwitch::GO_SHOP_PANEL() { set_shop(false); }

void MenuAnimationSwitch::GO_MENU_PANEL() { set_shop(true); }

}  // namespace ld
