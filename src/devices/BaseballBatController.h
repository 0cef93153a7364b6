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

private:
    void set_box(bool on);

    Ref<BoxCollider> myCollider;
};

}  // namespace ld
