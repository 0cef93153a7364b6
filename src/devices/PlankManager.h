#pragma once
#include "devices/Device.h"

namespace ld {

// The plank across the exit, sawn through with the saw. One of the five obstacles of the escape.
class PlankManager : public Device {
public:
    Ref<Object> plank;       // the intact plank
    Ref<Object> breakPlank;  // the sawn one
    Ref<Object> plankBtn;    // the button "plankM"
    bool plankBool = false;  // sawn; read by the exit lever

    void start() override;
    void update() override;
};

}  // namespace ld
