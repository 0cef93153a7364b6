#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;
class CableManager;
class OpenMainKey;
class PlankManager;
class ValveManager;

// The main exit lever: once the plank is sawn, the main padlock is off, both cables are cut and
// the valve is open, looking at it shows its button, and pulling it loads the end scene a second
// later. Only this lever's own object counts: other levers carry the same tag.
class EndGameManager : public Device {
public:
    Ref<Animator> anim;  // its own, bool "open"
    Ref<Object> mainleverBtn;
    Ref<PlankManager> plank;
    Ref<OpenMainKey> openMain;
    Ref<CableManager> cable;
    Ref<ValveManager> valve;
    bool endGame = false;

    // Every obstacle of the exit is cleared.
    bool cleared() const;
    void EndGame();

    void start() override;
    void update() override;
};

}  // namespace ld
