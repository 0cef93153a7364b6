#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Animator;

// Switches the menu between its front and the shop through the menu's animator bool "shop":
// false for the shop, true for the front, as the menu's controller reads it.
class MenuAnimationSwitch : public Component {
public:
    Ref<Animator> anim;

    void GO_SHOP_PANEL();
    void GO_MENU_PANEL();

private:
    void set_shop(bool value);
};

}  // namespace ld
