#include "flow/SceneLoader.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Text.h"

namespace ld {

LD_COMPONENT(SceneLoader, c) {
    c.help("Starts the game from the menu: \"Loading...\" blinks for 3 s, then the game scene loads");
    c.field("loadScene", &SceneLoader::loadScene, "The load was asked for");
    c.field("scene", &SceneLoader::scene, "The game scene's build index");
    c.field("loadingText", &SceneLoader::loadingText, "The text that says \"Loading...\"");
    c.method("GoGame", &SceneLoader::GoGame);
}

void SceneLoader::start() {
    if (Text* t = loadingText.get()) t->set_text("");
}

void SceneLoader::GoGame() {
    if (loadScene) return;
    loadScene = true;
    if (Text* t = loadingText.get()) t->set_text("Loading...");
    start_sequence(LoadNewScene(), "LoadNewScene");
}

Task SceneLoader::LoadNewScene() {
    co_await wait(3.0);
    auto load = world().scenes().load_async(scene);
    if (!load) {
        // A build index that names no scene: say so and let the player try again, rather than
        // blink "Loading..." for ever.
        log_warn("scene \"", world().scenes().active_name(), "\": object \"", object().path(),
                 "\": field \"SceneLoader.scene\": build index ", scene, " names no scene; the game cannot start");
        loadScene = false;
        if (Text* t = loadingText.get()) t->set_text("");
        co_return;
    }
    while (!load->is_done()) co_await next_frame();
}

void SceneLoader::update() {
    if (!loadScene) return;
    Text* t = loadingText.get();
    if (!t) return;
    // Fades in and out once every 2 s: 0 at even whole seconds, 1 at odd ones.
    const double r = std::fmod(time().time(), 2.0);
    t->set_alpha(static_cast<float>(1.0 - std::fabs(r - 1.0)));
}

}  // namespace ld
