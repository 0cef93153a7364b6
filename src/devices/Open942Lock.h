#pragma once
#include "devices/Device.h"

namespace ld {

class Door;

// The lock that keeps one door shut: the 942 key drops it and unlocks the door.
class Open942Lock : public Device {
public:
    Ref<Door> door;
    Ref<Object> btn942Key;  // the button "key942"

    void start() override;
    void update() override;

private:
    bool unlocked = false;
};

}  // namespace ld
