#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Text;

// Starts the game from the menu: a blinking "Loading..." for 3 seconds, then the game scene
// loads. One press starts one load.
class SceneLoader : public Component {
public:
    bool loadScene = false;  // the load was asked for
    int scene = 1;           // the game scene's build index
    Ref<Text> loadingText;

    void GoGame();
    Task LoadNewScene();

    void start() override;
    void update() override;
};

}  // namespace ld
