#pragma once
#include "devices/Device.h"
#include "platform/io/Template.h"

namespace ld {

// The gas mask: looked at where it lies, "takeMask" puts it on (the view through its lenses) and
// "dropgasmask" lays it down again at the hand. Worn, the gas does the player no harm. It is
// neither the held item nor taken off by a new day.
class GasMask : public Device {
public:
    bool maskOn = false;
    Ref<Object> handPoint;   // where a dropped mask appears
    Asset<Template> mask;    // what is laid down
    Ref<Object> maskImage;   // the view through the mask, shown while it is worn
    Ref<Object> gasMaskBtn;  // "takeMask", while looking at a mask
    Ref<Object> gasMaskDropBTN;  // "dropgasmask", while it is worn

    void start() override;
    void update() override;

private:
    void drop();
};

}  // namespace ld
