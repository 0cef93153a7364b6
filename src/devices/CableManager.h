#pragma once
#include "devices/Device.h"

namespace ld {

// The two cables of the exit, each cut with the pliers. Two of the five obstacles of the escape.
class CableManager : public Device {
public:
    bool cable1 = false;  // cut; read by the exit lever
    bool cable2 = false;
    Ref<Object> cableBtn1, cableBtn2;  // the buttons "cable1", "cable2"
    Ref<Object> cutable1, cutable2;    // the cables, tagged "cutable1" and "cutable2"
    Ref<Object> white1, white2;        // shown until their cable is cut
    Ref<Object> green1, green2;        // shown once it is

    void start() override;
    void update() override;

private:
    struct Cable {
        const char* tag;
        const char* press;
        bool CableManager::*cut;
        Ref<Object> CableManager::*button;
        Ref<Object> CableManager::*cable;
        Ref<Object> CableManager::*white;
        Ref<Object> CableManager::*green;
    };
    void step(const Cable& cable, const Object& target);
};

}  // namespace ld
