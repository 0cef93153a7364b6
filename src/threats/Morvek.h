#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/io/Template.h"
#include "platform/physics/Contacts.h"
#include "platform/physics/Physics.h"
#include "threats/HunterReset.h"
#include "threats/KnifeTarget.h"
#include "threats/NoiseListener.h"

namespace ld {

class Animator;
class Collider;
class FirstPersonController;
class NavMeshAgent;
class PlayerRay;
class Rigidbody;

enum class MorvekEnum : int32_t { Idle = 0, Follow = 1, Empty = 2, Fall = 3 };

// The hunter: patrols between its points, walks to noises and lays traps there, sees the player
// in its view cone, taunts, chases, gives up, captures, and falls as a rag-doll when struck.
class Morvek : public Component,
               public NoiseListener,
               public KnifeTarget,
               public HunterReset,
               public CollisionHandler {
public:
    static constexpr float STOP_SPEED = 0.0f;
    static constexpr float WALK_SPEED = 1.5f;
    static constexpr float RUN_SPEED = 2.2f;

    Ref<Object> trapCircle;
    Ref<Object> blood2;
    std::vector<Ref<Object>> patrolsPoint;
    Ref<Object> player;
    Ref<Object> eyePoint;
    MorvekEnum myEnums = MorvekEnum::Idle;
    Ref<Object> normalCamera, deadCamera, fallCamera;
    Ref<Object> bloodScreen;
    Ref<Object> knifeMesh;
    Asset<Template> trap;
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Rigidbody>> rigidbodys;
    Ref<Collider> m_collider;
    Ref<Rigidbody> m_rigidbody;
    Ref<Object> startPos;
    Ref<FirstPersonController> playerMotor;
    Ref<NavMeshAgent> myAgent;
    Ref<Animator> anim;
    float speed = STOP_SPEED;
    float playerDist = 0.0f;
    const float fieldOfView = 60.0f;
    int randCount = 0;
    bool attackPlayer = false;
    bool canSeePlayer = false;
    RaycastHit myHit;
    Ref<PlayerRay> playerRay;
    float angle = 0.0f;
    bool callWakeUp = false;
    bool knifeCut = false;
    bool setTrapWait = false;
    Vec3 trapPos{0.0f};
    float trapDist = 0.0f;
    bool goTrap = false;

    // The day restart: back to the start point, patrolling, everything of the old day dropped.
    void Init() override;
    // A noise at `pos`'s position: the hunter walks there, unless it lies knocked down.
    void GoSoundPosition(Object* pos) override;
    void set_knife_cut(bool cut) override { knifeCut = cut; }

    // The sight test, from the line cast and the distance of the frame before.
    bool SeePlayer();
    Task NewDestination();
    Task SetFollowEnum();
    void GoIdleEnum();
    void GoIdleEnum2();
    Task AttackPlayer();
    void GoIdleWakeUp();
    void SetTrap();

    // Knocked down and lying as a rag-doll.
    bool down() const noexcept { return myEnums == MorvekEnum::Fall; }
    // The traps this hunter has laid, in order (destroyed ones read as none).
    const std::vector<Ref<Object>>& laid_traps() const noexcept { return laid_; }

    // A hit on the upright capsule, or (relayed by MorvekPart) on a fallen limb.
    void on_collision_enter(const Collision& collision) override;

    void start() override;
    void update() override;

private:
    void set_state(MorvekEnum state, const char* cause);
    void set_speed(float value, const char* cause);
    float draw_speed();
    void head_for_patrol_point(const char* cause);
    int draw_patrol_index(int other);
    // Stops at the noise: the trap 2 s later, the patrol again 6 s later.
    void stop_at_noise(const char* cause);
    void lay_trap(const char* cause);
    void knock_down(const Collision& collision);
    void fall_step();
    void upright();
    void wake_steps();
    void restore_rest_pose();
    bool at_path_end() const;

    struct Rest {
        Ref<Object> part;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Rest> rest_;
    std::vector<Ref<Object>> laid_;
    SequenceId newDestination_, followEnum_;
    Ref<Object> last_blow_;
    uint64_t last_blow_frame_ = 0;
};

}  // namespace ld
