#pragma once
#include <cstdint>

#include "platform/physics/Collider.h"

namespace ld {

class Object;
class Rigidbody;
class CharacterController;

// Where the last move touched something.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
// True when `flags` has any of `which`.
constexpr bool any_of(CollisionFlags flags, CollisionFlags which) {
    return (flags & which) != CollisionFlags::None;
}

// A shape the capsule touched during a move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;  // the touched collider's body, or none
    Object* object = nullptr;   // the touched collider's object
    Vec3 point{0.0f};
    Vec3 normal{0.0f};          // of the touched surface, towards the capsule
    Vec3 move_direction{0.0f};  // of the whole move, length 1
    float move_length = 0.0f;   // of the whole move
};

// Components on the controller's object that implement this hear of every shape a move touched,
// once per shape and move, before the move returns.
class ControllerHitHandler {
public:
    virtual ~ControllerHitHandler() = default;
    virtual void on_controller_collider_hit(const ControllerColliderHit& hit) = 0;
};

// The walking capsule: upright, `height` from end to end, moved only by move(), which slides it
// along what it meets, climbs steps up to `step_offset`, treats slopes steeper than `slope_limit`
// as walls and keeps `skin_width` from surfaces. It blocks bodies but is moved by nothing else;
// triggers see it enter and leave. While disabled it neither moves nor collides.
class CharacterController : public Collider {
public:
    float height = 2.0f;
    float radius = 0.5f;
    float step_offset = 0.3f;
    float slope_limit = 45.0f;  // degrees
    float skin_width = 0.08f;
    // Held by the leg (a trap's jaws): moves keep only their downward part, so the capsule settles
    // on the floor but cannot walk or jump. Unlike a disabled one it stays solid, in sight of casts
    // and inside the triggers it stands in.
    bool held = false;

    // Moves by `motion` (world metres) and says where it touched something.
    CollisionFlags move(Vec3 motion);
    // The last move touched the ground.
    bool is_grounded() const noexcept { return any_of(flags_, CollisionFlags::Below); }
    CollisionFlags collision_flags() const noexcept { return flags_; }
    // What the last move achieved, per second of the time it was made in.
    Vec3 velocity() const noexcept { return velocity_; }

    Shape shape() const override;

protected:
    bool joins_bodies() const override { return false; }

private:
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0.0f};
};

}  // namespace ld
