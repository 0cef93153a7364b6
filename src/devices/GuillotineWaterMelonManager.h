#pragma once
#include "devices/Device.h"
#include "player/PromptState.h"

namespace ld {

class Animator;

// The place under the guillotine's blade: a watermelon laid there is cut the moment the blade's
// animation is seen in its state "start", and 0.9 s later the cut halves show the blue key.
class GuillotineWaterMelonManager : public Device, public PromptState {
public:
    Ref<Object> watermelon;       // the whole watermelon in place
    Ref<Object> watermelonHalf;   // the cut one
    Ref<Object> bluekey;          // revealed by the cut; the scene keeps it hidden until then
    Ref<Animator> anim;           // the guillotine's, whose state is watched
    bool watermelonBool = false;  // laid and waiting for the blade
    Ref<Object> putWaterBtn;      // the button "putwater"

    // Shows the cut watermelon and the key.
    void OpenHalfWatermelon();

    // While the watermelon waits for the blade the prompt is left as it was.
    std::string_view prompt_tag() const override { return "watermelonmanager"; }
    bool keeps_prompt() const override { return watermelonBool; }

    void start() override;
    void update() override;
};

}  // namespace ld
