#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class BoxCollider;

// The hit box of the bat in the hand: off except in the striking part of the swing, which the
// swing animation opens and closes with its events.
class BaseballBatController : public Component {
public:
    void boxEnable();
    void boxDisable();

    void start() override;
    // A bat put away mid-swing never comes back out with its box live.
    void on_disable() override;

private:
    void set_box(bool on);

    Ref<BoxCollider> myCollider;
};

}  // namespace ld
