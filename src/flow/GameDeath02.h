#pragma once
#include "platform/core/Component.h"

namespace ld {

// The beating ending's sounds, all asked for when its object starts: a blow, a scream, a blow.
class GameDeath02 : public Component {
public:
    void start() override;
};

}  // namespace ld
