#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Aimable.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/CharacterController.h"
#include "platform/services/CurveControlledBob.h"
#include "platform/services/FovKick.h"
#include "platform/services/LerpControlledBob.h"
#include "player/MouseLook.h"

namespace ld {

class AudioSource;
class Camera;
class PlayerRay;

// Walks the player's capsule from the joystick, falls, jumps and lands, plays footsteps, bobs the
// camera and lowers it while crouching; its view part turns the body and the camera. Switched off
// (hiding, capture), none of that runs.
class FirstPersonController : public Component, public ControllerHitHandler, public Aimable {
public:
    bool m_IsWalking = true;
    float m_WalkSpeed = 0.0f;
    float m_RunSpeed = 0.0f;
    float m_RunstepLenghten = 0.0f;
    float m_JumpSpeed = 0.0f;
    float m_StickToGroundForce = 0.0f;
    float m_GravityMultiplier = 0.0f;
    MouseLook m_MouseLook;
    bool m_UseFovKick = false;
    FovKick m_FovKick;
    bool m_UseHeadBob = false;
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob;
    float m_StepInterval = 0.0f;
    std::vector<Asset<AudioClip>> m_FootstepSounds;
    Asset<AudioClip> m_JumpSound;
    Asset<AudioClip> m_LandSound;

    Ref<PlayerRay> playerRay;  // found at start
    Ref<Camera> m_Camera;      // the scene's main camera, found at start

    // The velocity given to the capsule, and a jump waiting for the ground.
    Vec3 move_direction() const noexcept { return m_MoveDir; }
    bool jump_pending() const noexcept { return m_Jump; }

    void aim_at(Vec3 world_point) override;
    void on_controller_collider_hit(const ControllerColliderHit& hit) override;

    void start() override;
    void update() override;
    void fixed_update() override;

private:
    float GetInput();
    void ProgressStepCycle(float speed);
    void PlayFootStepAudio();
    void UpdateCameraPosition(float speed);
    void PlayJumpSound();
    void PlayLandingSound();

    bool m_Jump = false;
    Vec2 m_Input{0.0f};
    Vec3 m_MoveDir{0.0f};
    Ref<CharacterController> m_CharacterController;
    CollisionFlags m_CollisionFlags = CollisionFlags::None;
    bool m_PreviouslyGrounded = false;
    Vec3 m_OriginalCameraPosition{0.0f};
    float m_StepCycle = 0.0f;
    float m_NextStep = 0.0f;
    bool m_Jumping = false;
    Ref<AudioSource> m_AudioSource;
};

}  // namespace ld
