#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Animator;

// A cabinet or fridge door swung open and shut with "take" through its Animator's "open".
class CabinetDoor : public Component {
public:
    Ref<Animator> anim;  // fetched at start

    void Cabinet();

    void start() override;
};

}  // namespace ld
