#include "flow/EndSceneManager.h"

#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Store.h"

namespace ld {

LD_COMPONENT(EndSceneManager, c) {
    c.help("The end scene: a key with even chance, the panel, and back to the menu");
    c.field("deadCanvas", &EndSceneManager::deadCanvas, "The panel with the way back to the menu");
    c.method("Open_Dead_Canvas", &EndSceneManager::Open_Dead_Canvas);
    c.method("Main_Menu", &EndSceneManager::Main_Menu);
}

void EndSceneManager::start() {
    const bool award = world().random().value() > 0.5f;
    Trace& t = world().trace();
    if (t.on()) t.emit("award", {{"key", award}});
    if (!award) return;
    // A count at the top of the range stays there rather than wrapping to a negative one.
    world().store().add_int("key", 1);
}

void EndSceneManager::Open_Dead_Canvas() {
    if (Object* p = deadCanvas.get()) p->set_active(true);
}

void EndSceneManager::Main_Menu() { world().scenes().load("Menu"); }

}  // namespace ld
