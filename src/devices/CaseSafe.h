#pragma once
#include "devices/Device.h"
#include "player/PromptState.h"

namespace ld {

class Animator;

// A case held shut by a blue padlock: the blue key drops the padlock, then the case door opens and
// closes freely. Sits on the case door, which the prompt reads through it.
class CaseSafe : public Device, public PromptState {
public:
    Ref<Animator> anim;  // the case door, bool "open"
    bool locked = true;
    Ref<Object> padlock;     // the blue padlock, looked at by its tag "bluepadlock"
    Ref<Object> caseBtn;     // the button "case"
    Ref<Object> bluekeyBtn;  // the button "bluekey"

    std::string_view prompt_tag() const override { return "case"; }
    bool stands_open() const override;

    void start() override;
    void update() override;
};

}  // namespace ld
