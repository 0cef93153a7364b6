/*
 * Drives the pause menu through two things changed together: the world's time scale and the
 * panel's active state. Opening sets the scale to 0 and shows the panel; closing sets it back to 1
 * and hides it. The two ways out to a scene put the scale back to 1 before they ask for the load,
 * and start() does the same for a fresh scene.
 */
#include "flow/OpenPausePanel.h"

#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"

namespace ld {

LD_COMPONENT(OpenPausePanel, c) {
    c.help("The pause panel: stops game time; Resume, Restart and Main menu");
    c.field("pausePanel", &OpenPausePanel::pausePanel, "The panel shown while paused");
    c.method("Open_Pause_Panel", &OpenPausePanel::Open_Pause_Panel);
    c.method("Close_Pause_Panel", &OpenPausePanel::Close_Pause_Panel);
    c.method("Restart_Game", &OpenPausePanel::Restart_Game);
    c.method("Main_Menu", &OpenPausePanel::Main_Menu);
}

void OpenPausePanel::start() {
    world().time().set_time_scale(1.0f);
    if (Object* p = pausePanel.get()) p->set_active(false);
}

void OpenPausePanel::Open_Pause_Panel() {
    world().time().set_time_scale(0.0f);
    if (Object* p = pausePanel.get()) p->set_active(true);
    trace("open");
}

void OpenPausePanel::Close_Pause_Panel() {
    world().time().set_time_scale(1.0f);
    if (Object* p = pausePanel.get()) p->set_active(false);
    trace("close");
}

void OpenPausePanel::Restart_Game() {
    world().time().set_time_scale(1.0f);
    trace("restart");
    world().scenes().load_active();
}

void OpenPausePanel::Main_Menu() {
    world().time().set_time_scale(1.0f);
    trace("menu");
    world().scenes().load("Menu");
}

// Only leaving the game acts; coming back (paused false) changes nothing, so the panel waits for
// the player. A panel already showing is not opened again, which avoids a second "open" trace.
void OpenPausePanel::on_application_pause(bool paused) {
    const Object* p = pausePanel.get();
    if (paused && !(p && p->active_self())) Open_Pause_Panel();
}

void OpenPausePanel::trace(const char* event) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("pause", {{"event", event}});
}

}  // namespace ld
