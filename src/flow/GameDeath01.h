#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Animator;

// The cues of the guillotine ending: its own animation (or a control) calls the two operations.
class GameDeath01 : public Component {
public:
    Ref<Animator> giottine;    // the blade, trigger "start"
    Ref<Animator> buttonPush;  // the button, trigger "start"

    void giottineWork();
    void buttonPushWork();
};

}  // namespace ld
