#pragma once
// Keyframed motion of an object and its children, with events that call methods by name.
// Clips live in content/animations/NAME.json (see content/animations/README.md) or inline in a
// controller file.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

namespace ld {

// Alpha: the opacity of the object's interface graphics (images, texts), 0 to 1: fades.
enum class AnimProperty { Position, Rotation, Scale, Active, Alpha };
enum class Interpolation { Linear, Smooth, Step };

// One animated property of one object, given by its path below the animated object ("" for it).
struct AnimationTrack {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    Interpolation interpolation = Interpolation::Smooth;
    // Rotation keys are Euler degrees in xyz, or quaternions in xyzw when `quaternion` is set;
    // active keys are 0 or 1 in x; alpha keys are numbers in x.
    bool quaternion = false;
    // Keys add to the object's placement at rest (position, rotation after it, scale times it), so
    // a door placed at any angle swings from where it was put.
    bool relative = false;
    std::vector<float> times;
    std::vector<Vec4> values;
    std::vector<Vec4> tangents;  // per key, for smooth interpolation

    Vec3 sample_vector(float t) const;
    Quat sample_rotation(float t) const;
    bool sample_active(float t) const;
};

using AnimationEventArg = std::variant<std::monostate, int, float, std::string>;

// At `time` the animator calls `method` on every component of its object that registers it.
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    AnimationEventArg arg;
};

class AnimationClip : public AssetBase {
public:
    static constexpr const char* kAssetKind = "animation clip";
    // "animations/door_open": content/animations/door_open.json.
    static std::shared_ptr<AnimationClip> load_asset(Assets& assets, std::string_view name,
                                                     std::string& error);
    // `where` names the file (and the place in it) in error messages.
    static std::shared_ptr<AnimationClip> from_json(const nlohmann::ordered_json& json,
                                                    const std::string& where, std::string& error);
    static std::shared_ptr<AnimationClip> parse(std::string_view text, const std::string& where,
                                                std::string& error);

    // Clips shorter than this (but for 0) are refused: looping, they would fire an event
    // millions of times a frame.
    static constexpr float kMinLength = 0.001f;

    float length = 0.0f;  // seconds; a looping clip of length 0 plays its pose once
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time

    bool loops() const noexcept { return loop && length > 0.0f; }
};

}  // namespace ld
