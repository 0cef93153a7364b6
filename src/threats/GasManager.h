#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Contacts.h"
#include "threats/ExposureReset.h"

namespace ld {

class BlurEffect;
class BoxCollider;
class FirstPersonController;
class GasMask;
class PlayerRay;

// The gas room: while the player stands in its volumes without the mask, the view blurs more and
// more, one unit of dose a second; past 7 the player collapses as at a capture and the day ends.
// Out of the gas, or behind the mask, the dose falls back by one a second.
class GasManager : public Component, public TriggerHandler, public ExposureReset {
public:
    Ref<GasMask> gasMask;  // found at start
    std::vector<Ref<BoxCollider>> myColliders;  // the gas volumes, made triggers at start
    bool dead = false;  // a collapse is under way, or was asked for, within the last 7 s
    Ref<BlurEffect> blur;  // on the player's camera; its iteration count is the dose
    Ref<Object> normalCamera, deadCamera, fallCamera;  // as for the hunter's capture
    Ref<Object> bloodScreen;
    bool blurBool = false;    // in the gas without the mask: the dose grows
    bool sendMessage = true;  // the warning may be shown: once per stay
    Ref<FirstPersonController> playerMotor;  // found at start
    Ref<PlayerRay> playerRay;                // found at start
    bool isCough = false;     // the cough of this stay has been heard

    void isCoughFalser();
    void DeadOpener();
    Task deadNumerator();
    // The day restart: no dose is carried into the new day.
    void ClearExposure() override;

    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
    void start() override;
    void update() override;

private:
    void trace_event(const char* event) const;
    void trace_dose();

    int inside_ = 0;   // the player's overlaps with the volumes: leaving one of two is no exit
    int traced_dose_ = 0;
};

}  // namespace ld
