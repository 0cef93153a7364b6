#pragma once
#include <string>

#include "platform/core/Component.h"

namespace ld {

// Marks the gas mask lying in the house; the gas room knows it by its name "gasmask".
class mask : public Component {
public:
    std::string objName;
};

}  // namespace ld
