#pragma once
#include <string>

#include "platform/core/Component.h"

namespace ld {

// What a pickable thing in the house is: its item name, which the hand and the devices compare,
// and the name the crosshair shows.
class Obj : public Component {
public:
    std::string objName;
    std::string coolName;
};

}  // namespace ld
