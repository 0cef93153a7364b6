#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// The end scene: an even chance of one more key for escaping, a panel, and the way back.
class EndSceneManager : public Component {
public:
    Ref<Object> deadCanvas;

    void Open_Dead_Canvas();
    void Main_Menu();

    void start() override;
};

}  // namespace ld
