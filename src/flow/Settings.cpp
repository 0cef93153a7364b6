/*
 * Holds the current settings in memory and keeps them in the store as whole numbers. The
 * constructor loads stored values over the defaults and applies the platform ones; after that
 * set() settles a value, applies it and normally hands it to keep() for writing. Layout placements
 * have no copy in memory: placement() reads the store at each call. Both kinds of change move
 * revision_ on, which tells readers to look again.
 */
#include "flow/Settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/Store.h"
#include "platform/render/Screen.h"

namespace ld {

namespace {

// In the order of Settings::Id. Each default is the game as it stands without settings.
constexpr Settings::Spec kSpecs[Settings::kCount] = {
    {"brightness", 1.0f, Screen::kMinGamma, Screen::kMaxGamma, 100, false},
    {"lookSpeed", 1.0f, 0.0f, 2.0f, 100, false},
    {"fieldOfView", 60.0f, 60.0f, 90.0f, 1, false},
    {"headBob", 1.0f, 0.0f, 1.0f, 1, true},
    {"volume", 1.0f, 0.0f, 1.0f, 100, false},
    {"captions", 0.0f, 0.0f, 1.0f, 1, true},
    {"leftHanded", 0.0f, 0.0f, 1.0f, 1, true},
    {"difficulty", 0.0f, 0.0f, 2.0f, 1, false},
    {"jumpScares", 1.0f, 0.0f, 1.0f, 1, true},
    {"padDeadZone", 0.15f, 0.05f, 0.5f, 100, false},
};

constexpr const char* kLayoutPrefix = "layout.";
constexpr int kFractionScale = 10000;

// A cell "run" with the part "x" gives "layout.run.x".
std::string layout_key(std::string_view cell, const char* part) {
    return std::string(kLayoutPrefix) + std::string(cell) + "." + part;
}

}  // namespace

// The index is unchecked: a new Id needs its row in kSpecs at the same position and kCount raised,
// or the lookup reads the wrong row or past the table.
const Settings::Spec& Settings::spec(Id id) {
    return kSpecs[static_cast<size_t>(id)];
}

std::optional<Settings::Id> Settings::find(std::string_view name) {
    for (int i = 0; i < kCount; ++i)
        if (name == kSpecs[i].name) return static_cast<Id>(i);
    return std::nullopt;
}

std::string Settings::key(Id id) {
    return std::string("settings.") + spec(id).name;
}

// Rounds to the stored resolution, so the value in use equals what a later start reads back. Look
// speed 0.337 at scale 100 becomes 33.7, rounds to 34 and gives 0.34; a look speed of 3 is clamped
// to 2.
float Settings::settle(Id id, float value) {
    const Spec& s = spec(id);
    // Comparisons with NaN are false, so the clamp below would let it through.
    if (!std::isfinite(value)) return s.fallback;
    if (s.flag) return value != 0.0f ? 1.0f : 0.0f;
    const float scaled = std::round(std::clamp(value, s.min, s.max) * static_cast<float>(s.scale));
    return scaled / static_cast<float>(s.scale);
}

Settings::Settings(World& world) : Service(world) {
    load();
    apply_platform();
}

void Settings::load() {
    const Store& store = world().store();
    for (int i = 0; i < kCount; ++i) {
        const Id id = static_cast<Id>(i);
        const Spec& s = spec(id);
        values_[static_cast<size_t>(i)] = s.fallback;
        const std::string k = key(id);
        if (!store.has_key(k)) continue;
        const int32_t raw = store.get_int(k);
        // A look speed stored as 150 reads as 1.5; 201 reads as 2.01, above its maximum of 2, and
        // is rejected.
        const float v = static_cast<float>(raw) / static_cast<float>(s.scale);
        const bool fits = s.flag ? (raw == 0 || raw == 1) : (v >= s.min && v <= s.max);
        if (!fits) {
            const auto stored = [&s](float x) { return std::to_string(std::lround(x * static_cast<float>(s.scale))); };
            log_warn("store ", store.on_disk() ? store.file() : std::string("(in memory)"), ": key \"", k, "\": ", raw,
                     " is not one of its values (", stored(s.min), " to ", stored(s.max), "); using the default (",
                     stored(s.fallback), ")");
            // The default set above stays in use, and the stored number is left as it is.
            continue;
        }
        values_[static_cast<size_t>(i)] = v;
    }
}

// Writes all of these on any change, so a volume or dead zone set elsewhere lasts only until the
// next change here.
void Settings::apply_platform() {
    world().service<Screen>().set_gamma(brightness());
    world().service<Audio>().master_volume = volume();
    DeviceInput::Settings& pad = world().service<DeviceInput>().settings;
    pad.pad_dead_zone = pad_dead_zone();
    pad.swap_sticks = left_handed();
}

void Settings::set(Id id, float value, bool keep_it) {
    const float v = settle(id, value);
    // The first set() of a run counts as a change even when the number stays the same: chosen()
    // can turn true by it, and readers must look again.
    const bool first = !set_[static_cast<size_t>(id)];
    set_[static_cast<size_t>(id)] = true;
    float& slot = values_[static_cast<size_t>(id)];
    if (slot != v || first) {
        slot = v;
        ++revision_;
        apply_platform();
    }
    if (keep_it) keep(id);
}

bool Settings::chosen(Id id) const {
    return set_[static_cast<size_t>(id)] || world().store().has_key(key(id));
}

// Writes the value now in values_, so it must follow the set() that changed it. Once a key exists,
// going back to the default writes the default's number and leaves the key in place.
void Settings::keep(Id id) {
    Store& store = world().store();
    const Spec& s = spec(id);
    const float v = get(id);
    const auto raw = static_cast<int32_t>(std::lround(v * static_cast<float>(s.scale)));
    const std::string k = key(id);
    // Nothing is written for a setting left as it was, so a default stays a missing key.
    if (store.has_key(k) ? store.get_int(k) == raw : v == s.fallback) return;
    store.set_int(k, raw);
    trace(s.name, v);
}

void Settings::trace(std::string_view name, float value) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("setting", {{"name", name}, {"value", value}});
}

std::optional<Settings::Placement> Settings::placement(std::string_view cell) const {
    const Store& store = world().store();
    const std::string kx = layout_key(cell, "x"), ky = layout_key(cell, "y"), ks = layout_key(cell, "size");
    // With no keys at all the player has not placed this cell, so nothing is reported; one or two
    // of the three fail the check below.
    if (!store.has_key(kx) && !store.has_key(ky) && !store.has_key(ks)) return std::nullopt;
    const int32_t x = store.get_int(kx), y = store.get_int(ky), size = store.get_int(ks);
    const bool fits = store.has_key(kx) && store.has_key(ky) && store.has_key(ks) && x >= 0 && x <= kFractionScale &&
                      y >= 0 && y <= kFractionScale && size >= kMinButtonDp && size <= kMaxButtonDp;
    if (!fits) {
        log_warn_once("settings-layout:" + std::string(cell), "store ",
                      store.on_disk() ? store.file() : std::string("(in memory)"), ": keys \"", kx, "\", \"", ky,
                      "\" and \"", ks, "\": not a place on the screen; the buttons keep their usual place");
        return std::nullopt;
    }
    // Positions are stored in ten-thousandths, so 2500 reads as 0.25; the size is in whole dp.
    return Placement{Vec2(static_cast<float>(x), static_cast<float>(y)) / static_cast<float>(kFractionScale),
                     static_cast<float>(size)};
}

void Settings::set_placements(const std::vector<std::pair<std::string, Placement>>& cells) {
    Store& store = world().store();
    {
        // This block ends the batch before revision_ moves on, so readers who look again find the
        // whole layout stored.
        Store::Transaction batch(store);
        for (const auto& [cell, p] : cells) {
            const Vec2 at = glm::clamp(p.at, Vec2(0.0f), Vec2(1.0f));
            store.set_int(layout_key(cell, "x"), static_cast<int32_t>(std::lround(at.x * kFractionScale)));
            store.set_int(layout_key(cell, "y"), static_cast<int32_t>(std::lround(at.y * kFractionScale)));
            store.set_int(layout_key(cell, "size"),
                          static_cast<int32_t>(std::lround(std::clamp(p.size, kMinButtonDp, kMaxButtonDp))));
        }
    }
    ++revision_;
    Trace& t = world().trace();
    if (t.on())
        for (const auto& [cell, p] : cells)
            t.emit("setting", {{"name", "layout"}, {"cell", cell}, {"x", p.at.x}, {"y", p.at.y}, {"size", p.size}});
}

void Settings::reset_layout() {
    Store& store = world().store();
    // The keys are listed before the first delete and found by prefix, so no list of cell names is
    // needed here.
    const std::vector<std::string> keys = store.keys(kLayoutPrefix);
    {
        Store::Transaction batch(store);
        for (const std::string& k : keys) store.delete_key(k);
    }
    ++revision_;
    Trace& t = world().trace();
    if (t.on()) t.emit("setting", {{"name", "layout"}, {"event", "reset"}});
}

}  // namespace ld
