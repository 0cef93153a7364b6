/*
 * Moves the player in two halves that share m_MoveDir and m_Jump. The per-frame update turns the
 * view, latches a jump press and spots the moments of landing and of leaving the ground, where it
 * resets the vertical speed. The fixed step reads the input, rebuilds the horizontal velocity,
 * settles the vertical one from the ground, a jump or gravity, and moves the capsule; footsteps
 * and camera follow from the result. Collisions met by the capsule push bodies with the same
 * walking velocity. The references come from start, and without a CharacterController only the
 * view turns and jump presses are latched.
 */
#include "player/FirstPersonController.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/PlayerRay.h"

namespace ld {

namespace {
// Local height of the camera while crouching; it replaces the standing height and the landing dip
// altogether.
constexpr float kCrouchCameraHeight = 0.5f;
// Caps the impulse of one hit as a share of the walking speed: at 5 m/s a hit gives at most 0.5.
constexpr float kPushScale = 0.1f;
}  // namespace

// Only authored settings are registered here; the references found in start and the running state,
// such as m_MoveDir and the step cycle, are left out.
LD_COMPONENT(FirstPersonController, c) {
    c.help("Walks, turns, jumps and lands the player; footsteps and camera bob");
    c.field("m_IsWalking", &FirstPersonController::m_IsWalking,
            "Walking rather than running (recomputed each step)");
    c.field("m_WalkSpeed", &FirstPersonController::m_WalkSpeed, "Walking speed, m/s");
    c.field("m_RunSpeed", &FirstPersonController::m_RunSpeed,
            "Running speed (left Shift held), m/s");
    // Scales the speed term, not the measured velocity, in both the step cycle and the head bob.
    // At velocity 10, speed 10 and a value of 0.7 the cycle gains 17 per second instead of 20, so
    // running steps come further apart.
    c.field("m_RunstepLenghten", &FirstPersonController::m_RunstepLenghten,
            "Step-cycle multiplier while running");
    c.field("m_JumpSpeed", &FirstPersonController::m_JumpSpeed, "Upward speed of a jump, m/s");
    c.field("m_StickToGroundForce", &FirstPersonController::m_StickToGroundForce,
            "Downward speed kept while grounded");
    c.field("m_GravityMultiplier", &FirstPersonController::m_GravityMultiplier,
            "Multiplier of gravity in the air");
    c.field("m_MouseLook", &FirstPersonController::m_MouseLook, "The view part");
    c.field("m_UseFovKick", &FirstPersonController::m_UseFovKick,
            "Widen the view when running starts");
    c.field("m_FovKick", &FirstPersonController::m_FovKick, "Field-of-view kick settings");
    c.field("m_UseHeadBob", &FirstPersonController::m_UseHeadBob,
            "Place the camera: bob, landing dip, crouch height");
    c.field("m_HeadBob", &FirstPersonController::m_HeadBob, "Head-bob settings");
    c.field("m_JumpBob", &FirstPersonController::m_JumpBob, "Landing-dip settings");
    c.field("m_StepInterval", &FirstPersonController::m_StepInterval,
            "Step-cycle distance between footsteps");
    c.field("m_FootstepSounds", &FirstPersonController::m_FootstepSounds,
            "Footstep clips, at least two");
    c.field("m_JumpSound", &FirstPersonController::m_JumpSound, "Played when a jump starts");
    c.field("m_LandSound", &FirstPersonController::m_LandSound, "Played on landing");
}

void FirstPersonController::start() {
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
    m_CharacterController = Ref<CharacterController>(get_component<CharacterController>());
    m_AudioSource = Ref<AudioSource>(get_component<AudioSource>());
    m_Camera = Ref<Camera>(Camera::main(world()));
    if (Camera* cam = m_Camera.get()) {
        // The standing height that UpdateCameraPosition goes back to whenever the bob is not
        // placing the camera.
        m_OriginalCameraPosition = cam->object().local_position();
        m_FovKick.setup(*cam);
        m_HeadBob.setup(cam->object(), m_StepInterval);
    }
    m_StepCycle = 0.0f;
    m_NextStep = 0.0f;
    m_Jumping = false;
    // Takes the present rotations as the look targets; otherwise the first LookRotation would turn
    // the body and the camera to the default ones.
    if (Camera* cam = m_Camera.get()) m_MouseLook.Init(object(), cam->object());
    if (m_FootstepSounds.size() < 2)
        log_warn_once(
            "FirstPersonController.steps." + object().path(), object().path(),
            ": FirstPersonController.m_FootstepSounds needs at least two clips; no footsteps play");
}

void FirstPersonController::update() {
    CharacterController* cc = m_CharacterController.get();
    if (Camera* cam = m_Camera.get())
        m_MouseLook.LookRotation(world().input().controls(), time().delta(), object(),
                                 cam->object());
    // Latched rather than assigned, so a press lasts until a fixed step uses it up. One made in
    // the air therefore fires on the first grounded step.
    if (!m_Jump) m_Jump = world().input().cross_platform().button_down("Jump");
    if (!cc) return;

    const bool grounded = cc->is_grounded();
    // Landing is the change from air to ground between two frames. m_PreviouslyGrounded begins
    // false, so the first grounded frame after the start counts as a landing too.
    if (!m_PreviouslyGrounded && grounded) {
        start_sequence(m_JumpBob.do_bob_cycle(), "JumpBob");
        PlayLandingSound();
        m_MoveDir.y = 0.0f;
        m_Jumping = false;
        Trace& trace = world().trace();
        if (trace.on()) trace.emit("land", {{"position", object().position()}});
    }
    // Walked off an edge without jumping: the downward speed that held the capsule to the ground
    // is dropped, so the fall begins from rest. After a jump m_Jumping is set and the upward speed
    // is left alone.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0.0f;
    m_PreviouslyGrounded = grounded;
}

void FirstPersonController::fixed_update() {
    CharacterController* cc = m_CharacterController.get();
    if (!cc) return;
    const float speed = GetInput();
    Vec3 desiredMove = object().forward() * m_Input.y + object().right() * m_Input.x;

    // Along the ground under the capsule, so slopes and stairs do not slow the walk.
    const RaycastHit ground = world().service<Physics>().sphere_cast(
        object().position(), cc->radius, -kUp, cc->height / 2.0f, LayerMask::everything(),
        QueryTriggers::Ignore, &object());
    // Only the direction survives the normalizing, so a half-tilted stick, such as (0, 0.5), asks
    // for the full speed just as (0, 1) does.
    desiredMove =
        normalized_or_zero(project_on_plane(desiredMove, ground ? ground.normal : Vec3(0.0f)));

    // Only x and z are replaced on each step, on the ground and in the air alike; y carries over
    // so that a fall or a jump can build on it.
    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;

    const float dt = time().delta();
    if (cc->is_grounded()) {
        // Set afresh rather than added to, so no fall speed gathers while grounded; the small push
        // down keeps the capsule in contact. A waiting jump overrides it just below.
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        // Gravity adds up from step to step. At 9.81 m/s², a multiplier of 2 and a step of 0.02 s,
        // each step adds about 0.39 m/s downward.
        m_MoveDir += world().service<Physics>().gravity() * m_GravityMultiplier * dt;
    }
    // The velocity is in m/s and move takes a displacement, hence the step time. The calls after
    // it read the capsule's velocity, so they have to follow the move.
    m_CollisionFlags = cc->move(m_MoveDir * dt);

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
}

// Returns the speed for this step and leaves the stick in m_Input and the gait in m_IsWalking,
// which the step cycle and the camera read later in the same step.
float FirstPersonController::GetInput() {
    const VirtualInput& controls = world().input().controls();
    const float horizontal = controls.axis("Horizontal");
    const float vertical = controls.axis("Vertical");

    const bool waswalking = m_IsWalking;
    // Without a keyboard left Shift is never held: the player always walks.
    m_IsWalking = !world().input().keys().button("LeftShift");
    const float speed = m_IsWalking ? m_WalkSpeed : m_RunSpeed;

    m_Input = Vec2(horizontal, vertical);
    // A diagonal of (1, 1) becomes about (0.71, 0.71); shorter inputs stay as they are.
    if (glm::length(m_Input) > 1.0f) m_Input = glm::normalize(m_Input);

    const CharacterController* cc = m_CharacterController.get();
    // The kick starts only on a change of gait while the capsule moves. Earlier sequences are
    // stopped first, so an opposite kick still under way does not work against the new one.
    if (m_IsWalking != waswalking && m_UseFovKick && cc && glm::length(cc->velocity()) > 0.0f) {
        stop_all_sequences();
        start_sequence(!m_IsWalking ? m_FovKick.kick_up() : m_FovKick.kick_down(), "FovKick");
    }
    return speed;
}

// Measures out footsteps by a running distance instead of a timer. With velocity 5, walking speed
// 5 and an interval of 5, the cycle gains 10 per second, which gives a step every half second. The
// controller is not checked here because fixed_update returns early without one.
void FirstPersonController::ProgressStepCycle(float speed) {
    const CharacterController* cc = m_CharacterController.get();
    const float velocity = glm::length(cc->velocity());
    // Needs both motion and input: pushing against a wall without moving adds nothing, nor does
    // being carried along with the stick at rest.
    if (velocity > 0.0f && (m_Input.x != 0.0f || m_Input.y != 0.0f))
        m_StepCycle +=
            (velocity + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten)) * time().delta();
    if (!(m_StepCycle > m_NextStep)) return;
    // Counted from the present cycle, so an overshoot is not carried into the next step. It moves
    // on in the air as well, where PlayFootStepAudio stays silent.
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
    if (!m_CharacterController->is_grounded()) return;
    AudioSource* source = m_AudioSource.get();
    const int count = static_cast<int>(m_FootstepSounds.size());
    if (!source || count < 2) return;
    // Clip 0 is the one played last; the pick comes from the others, so no step repeats at once.
    const int n = world().random().range(1, count);
    const Asset<AudioClip> clip = m_FootstepSounds[static_cast<size_t>(n)];
    source->clip = clip;
    source->play_one_shot(clip);
    // Swaps the pick with slot 0. From A, B, C a pick of 2 plays C and leaves C, B, A, so the next
    // choice is between B and A.
    m_FootstepSounds[static_cast<size_t>(n)] = m_FootstepSounds[0];
    m_FootstepSounds[0] = clip;
}

void FirstPersonController::UpdateCameraPosition(float speed) {
    if (!m_UseHeadBob) return;
    Camera* cam = m_Camera.get();
    if (!cam) return;
    Object& camera = cam->object();
    const CharacterController* cc = m_CharacterController.get();
    const float velocity = glm::length(cc->velocity());
    Vec3 position;
    // Walking on the ground, the bob sets the whole position and the landing dip is taken off its
    // height. Otherwise x and z stay where they were and only the height is set.
    if (velocity > 0.0f && cc->is_grounded()) {
        camera.set_local_position(
            m_HeadBob.do_head_bob(velocity + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten)));
        position = camera.local_position();
        position.y = camera.local_position().y - m_JumpBob.offset();
    } else {
        position = camera.local_position();
        const bool crouching = playerRay && playerRay->crouch;
        position.y =
            crouching ? kCrouchCameraHeight : m_OriginalCameraPosition.y - m_JumpBob.offset();
    }
    camera.set_local_position(position);
}

void FirstPersonController::PlayJumpSound() {
    if (AudioSource* source = m_AudioSource.get()) {
        source->clip = m_JumpSound;
        source->play();
    }
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("jump", {{"position", object().position()}});
}

void FirstPersonController::PlayLandingSound() {
    if (AudioSource* source = m_AudioSource.get()) {
        source->clip = m_LandSound;
        source->play();
    }
    // Holds the next footstep back by half a unit of step cycle, so that it does not sound
    // together with the landing. This happens even without an audio source.
    m_NextStep = m_StepCycle + 0.5f;
}

void FirstPersonController::on_controller_collider_hit(const ControllerColliderHit& hit) {
    // Standing on a body does not shove it; walking into one does, with the speed the player asks
    // for: the capsule itself is held up by what it pushes, so its own speed would fade to nothing
    // against anything heavier than a shoe box. Only the walk pushes, not the hold on the ground,
    // and never past the walking speed, so a light body goes along instead of being flung.
    if (hit.controller->collision_flags() == CollisionFlags::Below) return;
    Rigidbody* body = hit.body;
    // No body means something that cannot be pushed, and kinematic bodies are not driven by
    // impulses.
    if (!body || body->is_kinematic) return;
    const Vec3 walk(m_MoveDir.x, 0.0f, m_MoveDir.z);
    const float speed = glm::length(walk);
    // Guards the division below; a capsule that falls or stands with no walking speed pushes
    // nothing.
    if (speed <= 0.0f) return;
    const Vec3 along = walk / speed;
    // The momentum the body lacks to match the walk along its direction. At 5 m/s a 0.1 kg body
    // moving at 2 m/s lacks 0.3, below the cap of 0.5, and gets just that. A 10 kg body at rest
    // lacks 50 and gets 0.5, or 0.05 m/s a hit. A body already faster gives a negative value and
    // is not slowed.
    const float short_of_walk = (speed - glm::dot(body->velocity(), along)) * body->mass;
    const float impulse = std::min(speed * kPushScale, short_of_walk);
    if (impulse > 0.0f) body->add_impulse_at(along * impulse, hit.point);
}

void FirstPersonController::aim_at(Vec3 world_point) {
    // Goes through the view part so that its targets change too; turning the objects alone would
    // be undone by the next LookRotation.
    if (Camera* cam = m_Camera.get()) m_MouseLook.AimAt(world_point, object(), cam->object());
}

// The footstep pick needs a clip besides the one played last.
LD_CONTENT_RULE(footsteps_have_two_clips) {
    // The same minimum as in start and PlayFootStepAudio; the three have to change together.
    for (const FirstPersonController* c :
         ctx.world().find_objects_of_type<FirstPersonController>(true))
        if (c->m_FootstepSounds.size() < 2)
            ctx.report(&c->object(), "FirstPersonController.m_FootstepSounds",
                       "needs at least two clips");
}

}  // namespace ld
