#pragma once
#include "devices/Device.h"

namespace ld {

// One nailed board, ripped off with the hammer through the look component's plank button; it
// falls and stays where it lands.
class Planks : public Device {
public:
    bool isBreak = false;  // ripped off

    void start() override;
    void update() override;
};

}  // namespace ld
