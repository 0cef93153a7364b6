#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace ld {

// How hard the hunter hunts. Normal is the game as it stands; the others change only the hunter.
enum class Difficulty : int32_t { Normal = 0, Gentle = 1, Safe = 2 };

// The player's settings, kept in the persistent store under keys of their own ("settings.…" and
// "layout.…") beside the game's, applied the moment they change and read again at every start.
// Untouched settings have no key: every default is the game as it is. A stored value that is not
// one the setting can take (a damaged or hand-edited store) is reported, naming the store file and
// the key, and the default is used; nothing else is touched.
//
// The screen's brightness, the volume and the controller's dead zone and sticks are applied here;
// the game's own parts (the view, the hunter, the captions, the controls' layout) read the values
// they need and look again when `revision()` moves on. Each change kept is traced as "setting".
class Settings : public Service {
public:
    enum class Id : int {
        Brightness,   // the screen's gamma, 0.5 to 2.5
        LookSpeed,    // the look-speed slider's value, 0 to 2
        FieldOfView,  // degrees, 60 to 90
        HeadBob,
        Volume,       // 0 to 1
        Captions,
        LeftHanded,
        Difficulty,
        JumpScares,
        PadDeadZone,  // fraction of a stick's travel, 0.05 to 0.5
    };
    static constexpr int kCount = 10;
    struct Spec {
        const char* name;  // in the store after "settings.", in scene files and in the trace
        float fallback;
        float min, max;
        int scale;  // stored as value × scale, a whole number
        bool flag;  // 0 or 1
    };
    static const Spec& spec(Id id);
    // The setting a widget names, or none.
    static std::optional<Id> find(std::string_view name);

    // The jump scares' volume while they are turned off.
    static constexpr float kQuietScare = 0.3f;

    explicit Settings(World& world);

    float get(Id id) const { return values_[static_cast<size_t>(id)]; }
    // Within its range, at the resolution it is stored at, and applied at once. Kept in the store
    // too unless `keep` is false (a slider still under the finger); keep() then writes it.
    void set(Id id, float value, bool keep = true);
    void keep(Id id);
    // Whether the player ever chose this setting: set in this run, or kept from an earlier one.
    bool chosen(Id id) const;
    // The value `value` becomes when set.
    static float settle(Id id, float value);
    // Moves on with every change, kept or not.
    uint64_t revision() const noexcept { return revision_; }

    float brightness() const { return get(Id::Brightness); }
    float look_speed() const { return get(Id::LookSpeed); }
    float field_of_view() const { return get(Id::FieldOfView); }
    bool head_bob() const { return get(Id::HeadBob) != 0.0f; }
    float volume() const { return get(Id::Volume); }
    bool captions() const { return get(Id::Captions) != 0.0f; }
    bool left_handed() const { return get(Id::LeftHanded) != 0.0f; }
    ld::Difficulty difficulty() const { return static_cast<ld::Difficulty>(static_cast<int>(get(Id::Difficulty))); }
    bool jump_scares() const { return get(Id::JumpScares) != 0.0f; }
    float pad_dead_zone() const { return get(Id::PadDeadZone); }
    // The volume scale of a jump scare: 1, or kQuietScare while they are off.
    float scare_volume() const { return jump_scares() ? 1.0f : kQuietScare; }

    // Where the player put a cell of the on-screen controls (the buttons that share one place).
    // `at` is both the anchor and the pivot, as fractions of the controls' area, so the cell stays
    // whole inside it on any screen; `size` is its width in dp, at least 48.
    struct Placement {
        Vec2 at{0.0f};
        float size = 64.0f;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    static constexpr float kMinButtonDp = 48.0f, kMaxButtonDp = 160.0f;
    std::optional<Placement> placement(std::string_view cell) const;
    // All cells at once, in one write.
    void set_placements(const std::vector<std::pair<std::string, Placement>>& cells);
    // Every cell back where the controls have it.
    void reset_layout();

private:
    void load();
    void apply_platform();
    void trace(std::string_view name, float value) const;
    static std::string key(Id id);

    std::array<float, kCount> values_{};
    std::array<bool, kCount> set_{};
    uint64_t revision_ = 1;
};

}  // namespace ld
