#pragma once
#include "devices/Device.h"

namespace ld {

class BoxCollider;

// The well head, onto which the player fits the crank (the item "lever"), which then winds it.
class ManivelaController : public Device {
public:
    Ref<Object> manivela;  // the fitted crank, tagged "manivela"
    Ref<BoxCollider> manivelaCollider;
    Ref<Object> putLeverBtn;  // the button "putlever"

    void start() override;
    void update() override;
};

}  // namespace ld
