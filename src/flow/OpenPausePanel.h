#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// The pause panel: stops game time (and with it every sequence, scheduled call, physics step,
// animation and the game's input) and offers Resume, Restart and Main menu. It also pauses by
// itself when the player leaves the game (another window, the home screen) and stays paused until
// they resume.
class OpenPausePanel : public Component {
public:
    Ref<Object> pausePanel;

    void Open_Pause_Panel();
    void Close_Pause_Panel();
    // Loads the game scene again from its start (not the day cycle's restart of the same name).
    void Restart_Game();
    void Main_Menu();

    void start() override;
    void on_application_pause(bool paused) override;

private:
    void trace(const char* event) const;
};

}  // namespace ld
