#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class AdService;
class Camera;
class FirstPersonController;
class PlayerRay;
class Text;

// The day cycle: opens day 1 behind a black panel and a banner, and ends a day when the player
// dies: the view fades out, the world is reset (the player at the spawn point, the hunter at its
// start, every trap re-armed), the next day's banner shows and the view fades back in. A death on
// the seventh day plays one of two endings, shows the game-over panel and loads the scene afresh.
//
// Every death passes one gate here: a capture or a collapse asks RequestDeath first and starts
// only when it is granted, so two deaths can never overlap and no death lands inside a restart.
class GameManager : public Component {
public:
    // The latest day cycle to start; every other part reaches it here.
    static Ref<GameManager> Instance;

    Ref<AdService> adService;
    Ref<Object> endScene1, endScene2;  // the endings, inactive until one is shown
    Ref<Object> gameOverPanel;
    Ref<Object> blacPanel;        // black over the view at the very start
    Ref<Text> dayText;            // the banner's text
    Ref<Object> dayTextPanel;     // the banner
    Ref<Object> playerSpawnPoint;  // where the player is put back each day (position only)
    Ref<Object> player;           // the player's body
    Ref<Object> faded;            // the full-view fade; its Animator's bool "open" covers the view
    Ref<Object> bloodScreen;      // the capture's blood overlay
    Ref<Object> game3blood;       // blood about the house on days 5 to 7
    Ref<Camera> normalCam, deadCam, fallCam;
    Ref<Object> playerControls;   // the on-screen controls, put away while an ending plays

    // True from the moment a death begins until the restart puts the player back.
    bool playerisDead = false;
    int day = 0;  // 1 to 7; 8 after a death on the seventh day

    Ref<FirstPersonController> playerMotor;  // found at start
    Ref<PlayerRay> playerRay;                // found at start
    std::vector<Ref<Component>> allTraps;     // every trap, collected anew at each restart

    // The end of a day, steps 0 to 12. Started a second time while it runs, it ends at once.
    Task RestartGame();
    void Restart_Game();
    // The opening of day 1.
    Task DayTextCloser();
    void DayTextCloser_();

    // The death gate. Granted (and playerisDead set at once) unless the player is already dying
    // or a restart runs; traced as "death" either way.
    bool RequestDeath(std::string_view cause);
    bool restarting() const noexcept { return restarting_; }
    // A death with nobody to blame, for scripts and tests: through the gate, then the capture's
    // steps (capture cameras, blood, the held item dropped) and 2.5 s later the day's end.
    void Die();

    void start() override;

private:
    Task Dying();
    void WorldReset(bool ending);
    void BannerActions();
    void Fade(bool open);
    void TraceStep(int step) const;

    bool restarting_ = false;
};

}  // namespace ld
