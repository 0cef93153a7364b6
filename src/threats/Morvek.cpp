/*
 * Runs the hunter as a four-state machine that update() steps once a frame: Idle patrols or walks
 * to a noise, Empty stands still, Follow chases and Fall lies as a rag-doll. Delayed calls and
 * sequences move it on between states, so a knock-down or a new day has to cancel those still
 * pending. Blows come in through on_collision_enter, noises through GoSoundPosition and the day
 * restart through Init. The flags attackPlayer, setTrapWait and callWakeUp are latches: the frame
 * step clears one as it starts an action, which keeps the next frame from starting it again, and
 * other methods set it anew.
 */
#include "threats/Morvek.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/GameText.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "threats/TrapReset.h"

// The names stand in the order of the enum's values, 0 to 3, so a new state has to be added here
// at its own place.
LD_ENUM_NAMES(ld::MorvekEnum, "Idle", "Follow", "Empty", "Fall");

namespace ld {

namespace {

constexpr float kSightReach = 10.5f;
// Farther out than sight begins, so that a chase does not flicker at the edge: a player seen at
// 10.4 m who backs off to 10.9 m is still followed.
constexpr float kGiveUp = 11.0f;
constexpr float kAttackReach = 2.0f;
// Measured along the agent's remaining path, while kAtNoise below is the straight distance to the
// noise.
constexpr float kArrived = 0.5f;
constexpr float kAtNoise = 1.6f;
// Counted from the same moment as kPatrolAfterNoise, the stop at the noise, so the trap comes
// first and the patrol resumes 4 s after it.
constexpr double kTrapAfterNoise = 2.0;
constexpr double kPatrolAfterNoise = 6.0;
constexpr double kIdleAfterLoss = 2.0;
constexpr float kWalkChance = 0.4f;  // a draw above this walks, else runs
// The hit's push was written against a frame at 60 fps; every frame rate pushes alike.
constexpr float kReferenceFrame = 1.0f / 60.0f;
constexpr float kHitPush = 100.0f;
constexpr float kTrapSpacing = 1.0f;
constexpr float kTrapCastHeight = 1.0f;

const char* state_name(MorvekEnum s) {
    switch (s) {
        case MorvekEnum::Idle: return "Idle";
        case MorvekEnum::Follow: return "Follow";
        case MorvekEnum::Empty: return "Empty";
        case MorvekEnum::Fall: return "Fall";
    }
    return "?";
}

void show(const Ref<Object>& o, bool shown) {
    PlayerRay::show(o, shown);
}

// Switches the Camera component alone and leaves its object active; a missing object or component
// is passed over.
void camera_on(const Ref<Object>& o, bool on) {
    if (Object* p = o.get())
        if (Camera* c = p->get_component<Camera>()) c->set_enabled(on);
}

}  // namespace

LD_COMPONENT(Morvek, c) {
    c.help("The hunter: patrol, noises, sight, taunt, chase, capture, knock-down and wake-up");
    c.field("trapCircle", &Morvek::trapCircle, "The trap escape circle shared by all traps");
    c.field("blood2", &Morvek::blood2, "The blood overlay of a trapped player");
    c.field("patrolsPoint", &Morvek::patrolsPoint, "Patrol points (at least two)");
    c.field("player", &Morvek::player, "The player: chase and sight target");
    c.field("eyePoint", &Morvek::eyePoint, "The hunter's eyes: origin and forward of its sight");
    c.field("myEnums", &Morvek::myEnums, "State: Idle, Follow, Empty or Fall");
    c.field("normalCamera", &Morvek::normalCamera, "The player's camera, switched off at a capture");
    c.field("deadCamera", &Morvek::deadCamera, "The first capture camera");
    c.field("fallCamera", &Morvek::fallCamera, "The second capture camera");
    c.field("bloodScreen", &Morvek::bloodScreen, "The blood overlay of a capture");
    c.field("knifeMesh", &Morvek::knifeMesh, "The knife stuck in the hunter after a knife hit");
    c.field("trap", &Morvek::trap, "The trap the hunter lays; none lays nothing");
    c.field("startPos", &Morvek::startPos, "Where the hunter starts each day and wakes up");
    c.field("speed", &Morvek::speed, "Current speed: 0, 1.5 or 2.2");
    c.method("Init", &Morvek::Init);
    c.method("GoIdleEnum", &Morvek::GoIdleEnum);
    c.method("GoIdleEnum2", &Morvek::GoIdleEnum2);
    c.method("GoIdleWakeUp", &Morvek::GoIdleWakeUp);
    c.method("SetTrap", &Morvek::SetTrap);
}

void Morvek::set_state(MorvekEnum state, const char* cause) {
    if (myEnums == state) return;
    myEnums = state;
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunter", {{"state", state_name(state)}, {"cause", cause}});
}

// Exact comparison of floats is enough here because the callers pass only the three named speed
// constants.
void Morvek::set_speed(float value, const char* cause) {
    if (speed == value) return;
    speed = value;
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunterSpeed", {{"speed", value}, {"cause", cause}});
}

float Morvek::draw_speed() {
    return world().random().value() > kWalkChance ? WALK_SPEED : RUN_SPEED;
}

// Draws again until the index differs from `other`: with three points and `other` 1 the result is
// 0 or 2. Passing -1 excludes nothing. The early return for fewer than two points is what keeps
// the loop from running forever, since a single point offers no different index.
int Morvek::draw_patrol_index(int other) {
    const int n = static_cast<int>(patrolsPoint.size());
    if (n < 2) return 0;  // one point is kept; none leaves the hunter standing
    int pick = other;
    while (pick == other) pick = world().random().range(0, n);
    return pick;
}

void Morvek::head_for_patrol_point(const char* cause) {
    // Besides having nowhere to go, an empty list would give the clamp below an upper bound of -1,
    // under its lower bound, which std::clamp does not allow.
    if (patrolsPoint.empty()) return;
    randCount = std::clamp(randCount, 0, static_cast<int>(patrolsPoint.size()) - 1);
    const Object* point = patrolsPoint[static_cast<size_t>(randCount)].get();
    if (NavMeshAgent* agent = myAgent.get(); agent && point) agent->set_destination(point->position());
    Trace& trace = world().trace();
    // update() passes a null cause because it repeats the destination in each patrolling frame;
    // only a real change of plan is traced.
    if (trace.on() && cause)
        trace.emit("hunterDestination", {{"patrol", randCount},
                                         {"cause", cause},
                                         {"position", point ? point->position() : Vec3(0.0f)}});
}

void Morvek::start() {
    attackPlayer = true;
    setTrapWait = true;
    show(knifeMesh, false);
    knifeCut = true;
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
    playerMotor = Ref<FirstPersonController>(world().find_object_of_type<FirstPersonController>());
    anim = Ref<Animator>(get_component<Animator>());
    myAgent = Ref<NavMeshAgent>(get_component<NavMeshAgent>());
    if (patrolsPoint.empty())
        log_warn_once("morvek-patrol:" + object().path(), object().path(),
                      ": Morvek.patrolsPoint is empty; the hunter stands where it is");
    randCount = patrolsPoint.empty() ? 0 : world().random().range(0, static_cast<int>(patrolsPoint.size()));
    head_for_patrol_point("start");
    myEnums = MorvekEnum::Idle;
    m_collider = Ref<Collider>(get_component<Collider>());
    m_rigidbody = Ref<Rigidbody>(get_component<Rigidbody>());
    callWakeUp = true;
    colliders.clear();
    rigidbodys.clear();
    rest_.clear();
    for (Collider* c : object().get_components_in_children<Collider>(true)) colliders.emplace_back(c);
    for (Rigidbody* b : object().get_components_in_children<Rigidbody>(true)) {
        rigidbodys.emplace_back(b);
        // The hunter's own body is left out: its local position is its place in the scene, and
        // restoring that on waking would undo the move to the start point.
        if (&b->object() != &object())
            rest_.push_back({Ref<Object>(&b->object()), b->object().local_position(), b->object().local_rotation()});
    }
    upright();
}

// Puts the hunter into its standing form: limbs neither collide nor obey the physics, and only the
// capsule takes hits. The lists may hold the hunter's own collider and body too, so the capsule
// has to be switched on after the loops, not before.
void Morvek::upright() {
    for (const Ref<Collider>& c : colliders)
        if (c) c->set_enabled(false);
    for (const Ref<Rigidbody>& b : rigidbodys)
        if (b) b->set_kinematic(true);
    if (m_collider) m_collider->set_enabled(true);
    if (m_rigidbody) m_rigidbody->set_kinematic(true);
}

bool Morvek::SeePlayer() {
    const Object* p = player.get();
    const Object* eye = eyePoint.get();
    if (!p || !eye) return false;
    const Vec3 d = p->position() - eye->position();
    const Vec3 f = eye->forward();
    // One root over both squared lengths gives the product of the lengths, so eye->forward() need
    // not be normalized. For d = (3, 0, 3) and f = (0, 0, 1) it is about 4.24, the cosine 3 / 4.24
    // = 0.707 and the angle 45 degrees, inside the cone.
    const float root = std::sqrt(glm::dot(d, d) * glm::dot(f, f));
    // A player exactly at the eye has no direction and counts as straight ahead. The clamp absorbs
    // rounding such as 1.0000001, for which acos would return NaN.
    angle = root < 1e-15f ? 0.0f : std::acos(std::clamp(glm::dot(d, f) / root, -1.0f, 1.0f)) * 57.29578f;
    const Object* seen = myHit.object.get();
    // fieldOfView is compared with the angle to one side of the forward axis, so 60 means a cone
    // 120 degrees wide. A wall in between is what the cast hits first, and it lacks the tag.
    // Before the first cast myHit is empty, so the initial playerDist of 0 does not pass for a
    // sighting.
    return seen && angle <= fieldOfView && seen->compare_tag("Player") && playerDist < kSightReach;
}

bool Morvek::at_path_end() const {
    const NavMeshAgent* agent = myAgent.get();
    // A path still being computed says nothing yet; judging it now could end the walk to a noise
    // in the frame it was asked for.
    if (!agent || agent->path_pending()) return false;
    // No way there at all, or the way's end (short of a noise it cannot reach) is reached.
    return !agent->has_path() || agent->remaining_distance() <= kArrived;
}

void Morvek::update() {
    // 1. Sight, from the previous frame's cast.
    const bool saw = canSeePlayer;
    canSeePlayer = SeePlayer();
    Trace& trace = world().trace();
    if (canSeePlayer != saw && trace.on())
        trace.emit("hunterSight", {{"sees", canSeePlayer}, {"distance", playerDist}, {"angle", angle}});
    // 2. Speed.
    if (NavMeshAgent* agent = myAgent.get()) agent->speed = speed;
    // 3, 4. Distance and the line of sight for the next frame.
    const Object* p = player.get();
    playerDist = p ? glm::distance(object().position(), p->position()) : 0.0f;
    if (const Object* eye = eyePoint.get(); eye && p)
        myHit = world().service<Physics>().linecast(eye->position(), p->position(), layers::default_raycast(),
                                                    QueryTriggers::Ignore, &object());
    else
        myHit = RaycastHit{};
    // 5. Animation.
    if (Animator* a = anim.get(); a && a->enabled()) {
        // The animation follows the speed, not the state. A speed other than the three constants
        // would match no branch and leave both flags as they were.
        if (speed == STOP_SPEED) {
            a->set_bool("run", false);
            a->set_bool("walk", false);
        } else if (speed == RUN_SPEED) {
            a->set_bool("run", true);
            a->set_bool("walk", false);
        } else if (speed == WALK_SPEED) {
            a->set_bool("run", false);
            a->set_bool("walk", true);
        }
    }
    // 6. Patrol and noises.
    if (myEnums == MorvekEnum::Idle) {
        // goTrap stays set from the noise until GoIdleEnum2, and setTrapWait only until the hunter
        // stops. Between the two neither branch moves it, which gives the pause at the noise.
        if (goTrap) {
            trapDist = glm::distance(object().position(), trapPos);
            if (setTrapWait) {
                if (trapDist < kAtNoise) {
                    log_info("trapDist <1.6f");
                    stop_at_noise("at the noise");
                } else if (at_path_end()) {
                    // A noise on a shelf, a bed or beyond the fence: as near as it can come.
                    stop_at_noise("end of the path");
                } else if (speed == STOP_SPEED) {
                    // The investigation's walk was given up for a chase: it ends where it is.
                    stop_at_noise("chase given up");
                }
            }
        } else if (!patrolsPoint.empty()) {
            // Set again each frame because a chase or a noise leaves the agent with another
            // destination; this alone brings it back to its patrol point.
            head_for_patrol_point(nullptr);
            const NavMeshAgent* agent = myAgent.get();
            const float remaining = agent ? agent->remaining_distance() : 0.0f;
            if (remaining > kArrived) {
                // Covers the first departure, the end of a pause and the return from a chase:
                // whenever the hunter stands with more than 0.5 m to go, it draws a new pace.
                if (speed == STOP_SPEED) set_speed(draw_speed(), "patrol");
            } else if (speed != STOP_SPEED) {
                // The stop doubles as the latch: with the speed at 0 this branch is not entered
                // again, so one arrival starts one NewDestination.
                set_speed(STOP_SPEED, "patrol point reached");
                newDestination_ = start_sequence(NewDestination(), "NewDestination");
            }
        }
    }
    // 7.
    if (myEnums == MorvekEnum::Empty) set_speed(STOP_SPEED, "standing");
    // 8.
    if (myEnums == MorvekEnum::Fall) fall_step();
    // 9. The chase.
    if (myEnums == MorvekEnum::Follow) {
        // Hiding alone does not end the chase: a player who goes in while still in view is
        // followed on.
        const bool hidden = playerRay && playerRay->hide;
        if (!canSeePlayer && hidden) {
            set_state(MorvekEnum::Empty, "player hidden");
            invoke(&Morvek::GoIdleEnum, kIdleAfterLoss);
        }
        if (playerDist > kGiveUp) {
            set_state(MorvekEnum::Empty, "player too far");
            invoke(&Morvek::GoIdleEnum, kIdleAfterLoss);
        } else if (playerDist > kAttackReach) {
            set_speed(RUN_SPEED, "chase");
            if (NavMeshAgent* agent = myAgent.get(); agent && p) agent->set_destination(p->position());
        } else if (attackPlayer) {
            // Cleared before the sequence starts, or each further frame within 2 m would start
            // another capture. AttackPlayer sets it again if the death is refused, otherwise Init
            // does on the new day.
            attackPlayer = false;
            set_speed(STOP_SPEED, "attack");
            start_sequence(AttackPlayer(), "AttackPlayer");
        }
    }
    // 10. A first sighting.
    if (myEnums == MorvekEnum::Idle && canSeePlayer && !(playerRay && playerRay->hide)) {
        // Leaving Idle at once keeps the next frame from starting a second taunt. The hunter
        // stands in Empty until SetFollowEnum turns it to Follow.
        set_state(MorvekEnum::Empty, "player seen");
        followEnum_ = start_sequence(SetFollowEnum(), "SetFollowEnum");
    }
}

void Morvek::stop_at_noise(const char* cause) {
    // Without this the test in update() would pass again in the next frame and schedule the trap
    // and the return to patrol once more.
    setTrapWait = false;
    invoke(&Morvek::SetTrap, kTrapAfterNoise);
    set_speed(STOP_SPEED, cause);
    invoke(&Morvek::GoIdleEnum2, kPatrolAfterNoise);
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("hunterNoise", {{"event", "stopped"}, {"cause", cause}, {"distance", trapDist}});
}

// The pause at a patrol point and the choice of the next. randCount may change only after the
// wait, because update() heads for that index each frame and would walk off at once. A knock-down
// or a new day stops the sequence through newDestination_.
Task Morvek::NewDestination() {
    const int was = randCount;
    if (world().random().value() > 0.5f) {
        co_await wait(8.0);
    } else {
        if (Animator* a = anim.get()) a->set_trigger("look2");
        co_await wait(3.8);
    }
    randCount = draw_patrol_index(was);
    if (!patrolsPoint.empty()) head_for_patrol_point("next patrol point");
    // The trap goes where the hunter is at this moment, not at the point it was just sent to.
    if (world().random().value() > 0.22f) lay_trap("patrol point");
}

Task Morvek::SetFollowEnum() {
    if (const Object* p = player.get()) {
        // The target is taken at the hunter's own height so that it turns without tilting. The
        // check below skips a player straight above or below, for whom no direction is left.
        const Vec3 at{p->position().x, object().position().y, p->position().z};
        if (glm::distance(at, object().position()) > 1e-4f) object().look_at(at);
    }
    // One draw picks the taunt and how long it holds the hunter: 0.2 gives the first for 2 s, 0.45
    // the second for 2 s and 0.8 the third for 3 s.
    const float v = world().random().value();
    int taunt = 3;
    double hold = 3.0;
    if (v < 0.3f) {
        taunt = 1;
        hold = 2.0;
        if (Animator* a = anim.get()) a->set_trigger("taunt1");
        AudioManager::Play(&AudioManager::taunt1);
    } else if (v < 0.6f) {
        taunt = 2;
        hold = 2.0;
        if (Animator* a = anim.get()) a->set_trigger("taunt2");
        AudioManager::Play(&AudioManager::scream);
    } else {
        if (Animator* a = anim.get()) a->set_trigger("taunt3");
        AudioManager::Play(&AudioManager::taunt3);
    }
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunterTaunt", {{"taunt", taunt}, {"seconds", hold}});
    co_await wait(hold);
    // The hunter may have been struck during the wait, and Follow would then set a rag-doll
    // chasing.
    if (myEnums != MorvekEnum::Fall) set_state(MorvekEnum::Follow, "taunt ended");
}

void Morvek::GoIdleEnum() {
    // Only the wake-up ends a knock-down.
    if (myEnums != MorvekEnum::Fall) set_state(MorvekEnum::Idle, "gave up");
    // A player both hidden and beyond 11 m passes two give-up tests in one frame, and each
    // schedules this call; one still waiting is dropped here.
    cancel_invoke(&Morvek::GoIdleEnum);
}

void Morvek::GoIdleEnum2() {
    if (myEnums == MorvekEnum::Fall) return;
    set_state(MorvekEnum::Idle, "investigation over");
    cancel_invoke(&Morvek::GoIdleEnum);
    // Clearing this returns Idle to its patrol branch. setTrapWait is left alone because the next
    // noise sets it.
    goTrap = false;
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunterNoise", {{"event", "over"}});
}

void Morvek::GoSoundPosition(Object* pos) {
    if (myEnums == MorvekEnum::Fall || !pos) return;
    set_state(MorvekEnum::Idle, "noise");
    setTrapWait = true;
    // The pause at an earlier noise is over: its trap and its return to patrol with it.
    cancel_invoke(&Morvek::GoIdleEnum2);
    cancel_invoke(&Morvek::SetTrap);
    // A hunter already on the move keeps its pace. One that stands must get a speed here, because
    // update() takes a speed of 0 on the way to a noise as the walk given up and would stop the
    // investigation where it is.
    if (speed == STOP_SPEED) set_speed(draw_speed(), "noise");
    const Vec3 at = pos->position();
    if (NavMeshAgent* agent = myAgent.get()) agent->set_destination(at);
    // The position is kept, not the object, so the goal stays put if the thing that made the noise
    // moves on.
    trapPos = at;
    goTrap = true;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("hunterDestination", {{"noise", pos->name()}, {"cause", "noise"}, {"position", at}});
}

void Morvek::SetTrap() {
    if (myEnums == MorvekEnum::Fall) return;
    if (world().random().value() > 0.4f) lay_trap("noise");
}

void Morvek::lay_trap(const char* cause) {
    Trace& trace = world().trace();
    const Template* t = trap.get();
    if (!t) {
        if (trace.on()) trace.emit("hunterTrap", {{"laid", false}, {"cause", cause}, {"reason", "no trap"}});
        return;
    }
    // On the floor under the hunter, never inside its own capsule.
    const Vec3 from = object().position() + kUp * kTrapCastHeight;
    // Starts 1 m above the hunter's position and reaches 3 m down, so a floor up to 2 m below it
    // is found. Without a hit the hunter's own position serves.
    const RaycastHit floor = world().service<Physics>().raycast(from, -kUp, kTrapCastHeight + 2.0f,
                                                                 layers::default_raycast(), QueryTriggers::Ignore,
                                                                 &object());
    const Vec3 at = floor ? floor.point : object().position();
    // Nor on another trap, or two would catch together: the scene's traps and those laid today.
    std::vector<const Object*> traps;
    // A trap may turn up both here and in laid_; that does no harm, as the list is used only for
    // the distance test.
    for (TrapReset* t : world().find_objects_of_type<TrapReset>())
        if (const auto* c = dynamic_cast<const Component*>(t)) traps.push_back(&c->object());
    for (const Ref<Object>& r : laid_)
        if (const Object* o = r.get(); o && o->active_in_scene()) traps.push_back(o);
    for (const Object* o : traps) {
        // A trap 0.6 m away refuses the new one, while one at exactly 1.0 m does not.
        if (glm::distance(o->position(), at) >= kTrapSpacing) continue;
        if (trace.on())
            trace.emit("hunterTrap", {{"laid", false}, {"cause", cause}, {"reason", "trap near"}, {"position", at}});
        return;
    }
    Object* laid = world().instantiate(*t, at, object().rotation());
    if (laid) laid_.emplace_back(laid);
    if (trace.on())
        trace.emit("hunterTrap", {{"laid", laid != nullptr}, {"cause", cause}, {"position", at}});
}

// The capture, in steps at 0, 1, 1.5 and 2.5 s after the death is granted. Objects are looked up
// through their Refs again after a wait, because one may have been destroyed meanwhile.
Task Morvek::AttackPlayer() {
    Trace& trace = world().trace();
    if (myEnums == MorvekEnum::Fall) {
        if (trace.on()) trace.emit("hunterCapture", {{"step", 0}, {"refused", "down"}});
        co_return;
    }
    // One death at a time: while the player already dies or a day restarts, the hunter keeps its
    // attack for later.
    GameManager* day = GameManager::Instance.get();
    // The request comes before anything visible happens, so a refusal leaves cameras and player
    // untouched. With attackPlayer set again, update() retries while the player stays within
    // reach. Without a GameManager the capture goes ahead unasked.
    if (day && !day->RequestDeath("hunter")) {
        attackPlayer = true;
        if (trace.on()) trace.emit("hunterCapture", {{"step", 0}, {"refused", "death gate"}});
        co_return;
    }
    if (trace.on()) trace.emit("hunterCapture", {{"step", 1}});
    AudioManager::Play(&AudioManager::chase);
    if (FirstPersonController* motor = playerMotor.get()) motor->set_enabled(false);
    camera_on(normalCamera, false);
    show(deadCamera, true);
    co_await wait(1.0);
    if (trace.on()) trace.emit("hunterCapture", {{"step", 2}});
    if (Animator* a = anim.get()) a->set_trigger("attack");
    camera_on(deadCamera, false);
    show(fallCamera, true);
    co_await wait(0.5);
    if (trace.on()) trace.emit("hunterCapture", {{"step", 3}});
    AudioManager::Play(&AudioManager::hit);
    show(bloodScreen, true);
    if (PlayerRay* ray = playerRay.get(); ray && !ray->movingObjName.empty()) ray->DropItem(false);
    co_await wait(1.0);
    if (trace.on()) trace.emit("hunterCapture", {{"step", 4}});
    // The day ends on the day cycle's own sequence, whatever becomes of the hunter.
    if (GameManager* d = GameManager::Instance.get()) d->Restart_Game();
}

void Morvek::on_collision_enter(const Collision& collision) {
    Object* other = collision.object;
    if (!other || !(other->compare_tag("bat") || other->compare_tag("bullet"))) return;
    // One blow that lands on two limbs at once is one hit.
    const uint64_t frame = world().time().frame();
    if (last_blow_ == other && last_blow_frame_ == frame) return;
    last_blow_ = Ref<Object>(other);
    last_blow_frame_ = frame;
    knock_down(collision);
}

// Turns the standing hunter into a rag-doll. It also runs for one already down: the limbs are
// pushed again, but the state stays Fall and callWakeUp, cleared by fall_step, keeps the countdown
// from starting anew.
void Morvek::knock_down(const Collision& collision) {
    Object& other = *collision.object;
    const bool bat = other.compare_tag("bat");
    const bool knife = !knifeCut;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("hunterHit", {{"tag", other.tag()}, {"object", other.path()}, {"knife", knife},
                                 {"down", myEnums == MorvekEnum::Fall}});
    // Taken before the object may be destroyed, since the push is worked out from it afterwards.
    const Vec3 q = other.position();
    // Within a knife's 3 s any blow counts as the knife's; what flew in goes, but a bat swung then
    // is the player's own hand, which must stay (the bat is used up below all the same).
    if (knife && !bat) world().destroy(other);
    // A running animator would keep posing the limbs against the physics.
    if (Animator* a = anim.get()) a->set_enabled(false);
    const Vec3 p = collision.contacts.empty() ? q : collision.contacts.front().point;
    for (const Ref<Collider>& c : colliders)
        if (c) c->set_enabled(true);
    for (const Ref<Rigidbody>& b : rigidbodys) {
        if (!b) continue;
        // Has to come before the force, which a kinematic body ignores.
        b->set_kinematic(false);
        // The push runs from the striking object's centre to the contact point and grows with that
        // offset: 0.3 m gives 0.3 * 100 / 60 = 0.5. With no contact p equals q and the push is
        // zero.
        b->add_force((p - q) * kHitPush * kReferenceFrame);
    }
    // Follows the loops because they may have switched the capsule on as well; left on, it would
    // stand among the limbs.
    if (m_collider) m_collider->set_enabled(false);
    if (m_rigidbody) m_rigidbody->set_kinematic(true);
    // Down is down: nothing of the standing hunter's plans may lift it or lay a trap from it.
    cancel_invoke(&Morvek::GoIdleEnum);
    cancel_invoke(&Morvek::GoIdleEnum2);
    cancel_invoke(&Morvek::SetTrap);
    stop_sequence(newDestination_);
    goTrap = false;
    // The body lies where it fell: the agent would drag it along.
    if (NavMeshAgent* agent = myAgent.get()) agent->set_enabled(false);
    set_state(MorvekEnum::Fall, bat ? "bat" : knife ? "knife" : "projectile");
    AudioManager::Play(&AudioManager::monsterDie);
    if (bat) {
        if (PlayerRay* ray = playerRay.get()) ray->DeleteItem();
        AudioManager::Play(&AudioManager::hitBat);
    }
}

void Morvek::fall_step() {
    double down_for = 30.0;
    // update() calls this each frame of the fall; the latch lets only the first one through, and
    // wake_steps sets it again.
    if (!callWakeUp) return;
    if (!knifeCut) {
        down_for = 60.0;
        show(knifeMesh, true);
        // Ends the knife's window, so that one throw gives one 60 s fall; a later fall without a
        // new throw lasts 30 s.
        knifeCut = true;
    }
    GameText::Show("Vazar will be unconscious for " + std::to_string(static_cast<int>(down_for)) + " seconds.", 6.0f,
                   2.0f);
    callWakeUp = false;
    set_speed(STOP_SPEED, "knocked down");
    invoke(&Morvek::GoIdleWakeUp, down_for);
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunterDown", {{"seconds", down_for}});
}

void Morvek::wake_steps() {
    if (NavMeshAgent* agent = myAgent.get()) {
        // knock_down switched the agent off, and it has to be on again before the warp and the new
        // destination below.
        agent->set_enabled(true);
        if (const Object* s = startPos.get()) agent->warp(s->position());
    } else if (const Object* s = startPos.get()) {
        object().set_position(s->position());
    }
    randCount = draw_patrol_index(-1);
    head_for_patrol_point("woke up");
    set_state(MorvekEnum::Idle, "woke up");
    // The bodies become kinematic before the limbs are put back, so the physics cannot pull them
    // away, and the animator takes over only once the pose is restored.
    upright();
    restore_rest_pose();
    if (Animator* a = anim.get()) a->set_enabled(true);
    callWakeUp = true;
    cancel_invoke(&Morvek::GoIdleEnum);
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("hunterWakeUp", {{"position", object().position()}});
}

void Morvek::GoIdleWakeUp() {
    wake_steps();
}

// The poses are local to each part's parent, so they hold wherever the hunter now stands.
void Morvek::restore_rest_pose() {
    for (const Rest& r : rest_)
        if (Object* o = r.part.get()) {
            o->set_local_position(r.position);
            o->set_local_rotation(r.rotation);
        }
}

void Morvek::Init() {
    attackPlayer = true;
    // A new day never opens with the hunter lying where it fell, nor with yesterday's plans.
    if (myEnums == MorvekEnum::Fall) {
        // Left pending, the wake-up of the old day would warp the hunter back to its start in the
        // middle of the new one.
        cancel_invoke(&Morvek::GoIdleWakeUp);
        wake_steps();
    }
    stop_sequence(newDestination_);
    stop_sequence(followEnum_);
    cancel_invoke(&Morvek::SetTrap);
    cancel_invoke(&Morvek::GoIdleEnum);
    cancel_invoke(&Morvek::GoIdleEnum2);
    randCount = draw_patrol_index(-1);
    head_for_patrol_point("new day");
    set_state(MorvekEnum::Idle, "new day");
    // Comes after wake_steps, which switches a fallen hunter's agent on. The destination was set
    // before the warp, but update() sets it again in the next patrolling frame.
    if (NavMeshAgent* agent = myAgent.get(); agent && startPos) agent->warp(startPos->position());
    show(knifeMesh, false);
    knifeCut = true;
    show(blood2, false);
    show(trapCircle, false);
    goTrap = false;
}

// The rules the hunter's content must keep.
LD_CONTENT_RULE(hunter_has_patrol_points) {
    for (const Morvek* m : ctx.world().find_objects_of_type<Morvek>(true)) {
        // The scene fills in a template's points; a hunter switched off (a costume display) hunts nothing.
        if (ctx.checking_template || !m->enabled()) continue;
        size_t live = 0;
        // Counts the references that resolve, not the entries: three entries with one dead make 2.
        // Two are needed because draw_patrol_index has no other point to offer with fewer.
        for (const Ref<Object>& p : m->patrolsPoint) live += p ? 1 : 0;
        if (live < 2)
            ctx.report(&m->object(), "Morvek.patrolsPoint",
                       "needs at least two patrol points (has " + std::to_string(live) + ")");
        if (!m->startPos) ctx.report(&m->object(), "Morvek.startPos", "needs a start point");
        if (!m->eyePoint) ctx.report(&m->object(), "Morvek.eyePoint", "needs an eye point");
        if (!m->player) ctx.report(&m->object(), "Morvek.player", "needs the player");
    }
}

}  // namespace ld
