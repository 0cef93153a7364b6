#pragma once
// A state machine of clips driven by parameters: shared by every Animator that names it, each of
// which keeps its own parameter values and playing state. Files: content/animations/NAME.json.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"

namespace ld {

struct AnimatorParameter {
    enum class Type { Bool, Trigger, Float, Int };
    std::string name;
    Type type = Type::Bool;
    double default_value = 0.0;
};

struct AnimatorCondition {
    enum class Mode { IsTrue, IsFalse, Greater, Less, Equals, NotEquals };
    int parameter = 0;
    Mode mode = Mode::IsTrue;
    double threshold = 0.0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition>
        conditions;  // all must hold; triggers are used up by the transition
    // Normalised time of the state being left (1 = played through once) from which the transition
    // may happen; none: at any time.
    std::optional<float> exit_time;
    float duration = 0.0f;  // seconds of cross-fade
    bool to_self = false;   // from any state: may restart the state that is playing
};

struct AnimatorState {
    std::string name;
    Asset<AnimationClip> clip;  // none: a state that poses nothing and lasts 1 s
    float speed = 1.0f;
    std::vector<int> transitions;  // indices into the controller's, in file order

    float length() const { return clip && clip->length > 0.0f ? clip->length : 1.0f; }
};

class AnimatorController : public AssetBase {
public:
    static constexpr const char* kAssetKind = "animator controller";
    // "animations/door": content/animations/door.json.
    static std::shared_ptr<AnimatorController> load_asset(Assets& assets, std::string_view name,
                                                          std::string& error);
    static std::shared_ptr<AnimatorController> from_json(Assets& assets,
                                                         const nlohmann::ordered_json& json,
                                                         const std::string& where,
                                                         std::string& error);
    static std::shared_ptr<AnimatorController> parse(Assets& assets, std::string_view text,
                                                     const std::string& where, std::string& error);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> any_state_transitions;  // tried before the playing state's own
    int default_state = 0;

    int find_parameter(std::string_view name) const;
    int find_state(std::string_view name) const;
};

}  // namespace ld
