#pragma once

namespace ld {

// A trap the day restart re-arms: it frees a caught player and arms itself again (the trap's
// Restart_Trap). The restart collects every one in the scene at that moment, those laid during
// the day included, and resets them in scene order.
class TrapReset {
public:
    virtual ~TrapReset() = default;
    virtual void Restart_Trap() = 0;
};

}  // namespace ld
