#pragma once
#include "platform/core/Component.h"

namespace ld {

// The opening thought of every fresh start of the game scene.
class SendMessage : public Component {
public:
    void ShowMessage();
    void start() override;
};

}  // namespace ld
