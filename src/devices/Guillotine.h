#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The guillotine: its holder drops the blade, then rests 2.3 s before it can be used again.
class Guillotine : public Device {
public:
    Ref<Animator> anim;     // fetched at start; trigger "start" drops the blade
    Ref<Object> holderBtn;  // the button "holderb"

    // Ends the holder's rest.
    void Holder_Open();

    void start() override;
    void update() override;

private:
    bool holderTrue = true;
};

}  // namespace ld
