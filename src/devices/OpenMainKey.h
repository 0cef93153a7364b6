#pragma once
#include "devices/Device.h"

namespace ld {

// The main padlock of the exit: the main key drops it. One of the five obstacles of the escape.
class OpenMainKey : public Device {
public:
    bool openMainKey = false;    // the padlock is off; read by the exit lever
    Ref<Object> mainPadLock;     // falls when released
    Ref<Object> mainLockKeyBtn;  // the button "mainLock"

    void start() override;
    void update() override;
};

}  // namespace ld
