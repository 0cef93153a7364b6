#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;
class AudioSource;

// The fitted crank, which winds the well's rope while its button is held, 5 s of winding in all;
// letting go or looking away pauses it where it is.
class Well : public Device {
public:
    static constexpr float kWindingTime = 5.0f;

    Ref<Animator> manivelaAnim;
    Ref<Animator> ropeAnim;
    Ref<AudioSource> mySource;  // the winding sound
    Ref<Object> leverTurnBtn;   // the button "leverturn", read as held

    void start() override;
    void update() override;

private:
    void wind(bool on);

    float timer = 0.0f;
    bool winding = false;
};

}  // namespace ld
