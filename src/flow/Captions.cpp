/*
 * Turns the list of sounding clips into caption lines on screen. Each frame, update looks the
 * clips up in the table, adds or refreshes entries in shown_, drops expired and surplus ones, and
 * calls show_lines only when something changed. shown_ runs from the oldest entry to the newest,
 * and both the trimming and the drawing rely on that order. Until start has fetched the settings,
 * update treats captions as off.
 */
#include "flow/Captions.h"

#include <cmath>

#include "flow/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Text.h"

namespace ld {

LD_COMPONENT(Captions, c) {
    c.help("Captions for the sounds that matter, with where they come from, while the player has them on");
    c.field("table", &Captions::table, "What each clip says: a text table by clip name (\"captions\")");
    c.field("lines", &Captions::lines, "The caption lines' texts, the bottom line first");
    c.field("linger", &Captions::linger, "Seconds a line stays after its sound has ended");
}

namespace {
// Sounds nearer the ears than this come from nowhere in particular.
constexpr float kNowhere = 0.5f;
}  // namespace

// Height is ignored: only x and z set the angle. An r of (-2, 0, 0) gives -90 degrees, so "left";
// (1, 0, 2) gives about 27, within 45 of straight ahead, so the empty string.
const char* Captions::direction_of(Vec3 r) {
    const float flat = std::sqrt(r.x * r.x + r.z * r.z);
    if (flat < kNowhere) return "";
    const float angle = glm::degrees(std::atan2(r.x, r.z));  // 0 ahead, +90 right
    if (std::fabs(angle) <= 45.0f) return "";
    if (std::fabs(angle) > 135.0f) return "behind";
    return angle > 0.0f ? "right" : "left";
}

std::string Captions::words(const Line& l) {
    const std::string said = "[" + l.text + (l.direction.empty() ? "" : ", " + l.direction) + "]";
    if (l.direction == "left") return "\u2190 " + said;
    if (l.direction == "right") return said + " \u2192";
    if (l.direction == "behind") return "\u2193 " + said;
    return said;
}

void Captions::start() {
    settings_ = &world().service<Settings>();
    if (!table)
        log_warn_once("captions-table:" + object().path(), "scene \"", world().scenes().active_name(), "\": object \"",
                      object().path(), "\": field \"Captions.table\": no caption table; no captions are shown");
    show_lines();
}

void Captions::trace(const char* event, const Line& l) const {
    Trace& t = world().trace();
    if (t.on())
        t.emit("caption", {{"event", event}, {"text", l.text}, {"clip", l.clip}, {"direction", l.direction}});
}

void Captions::hide(size_t i, const char* why) {
    // The trace reads the entry, so it has to come before the erase. The index must be below
    // shown_.size().
    trace(why, shown_[i]);
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Captions::update() {
    const double now = time().real_time();
    const bool on = settings_ && settings_->captions() && table;
    if (!on) {
        if (!shown_.empty()) {
            while (!shown_.empty()) hide(0, "hidden");
            show_lines();
        }
        return;
    }
    bool changed = false;
    Audio& audio = world().service<Audio>();
    const Audio::Ears ears = audio.ears();
    // Newest sounds last, so the newest voice of a line gives its direction.
    for (const Audio::Sounding& s : audio.sounding()) {
        if (!s.clip || !s.source) continue;
        const std::string* text = table->find(s.clip->name());
        if (!text) continue;
        std::string direction;
        // The conjugate of the ears' rotation turns the world offset into the listener's axes,
        // which direction_of expects. A source blended below 0.5 keeps an empty direction.
        if (s.source->spatial_blend >= 0.5f)
            direction = direction_of(glm::conjugate(ears.rotation) * (s.source->object().position() - ears.position));
        Line* line = nullptr;
        // The pointer stays valid because shown_ grows only on the path that found no entry.
        for (Line& l : shown_)
            if (l.text == *text) line = &l;
        if (!line) {
            shown_.push_back(Line{*text, s.clip->name(), direction, now});
            trace("shown", shown_.back());
            changed = true;
            continue;
        }
        line->heard = now;
        line->clip = s.clip->name();
        if (line->direction != direction) {
            line->direction = direction;
            trace("turned", *line);
            changed = true;
        }
    }
    // Going backwards keeps the indices still to be visited valid when hide erases one. A line
    // heard this frame has an age of 0, so it stays even with linger at 0.
    for (size_t i = shown_.size(); i-- > 0;)
        if (now - shown_[i].heard > static_cast<double>(linger)) {
            hide(i, "hidden");
            changed = true;
        }
    // Entry 0 is the one added earliest; hearing a line again does not move it.
    while (shown_.size() > lines.size() && !shown_.empty()) {
        hide(0, "hidden");
        changed = true;
    }
    if (changed) show_lines();
}

void Captions::show_lines() {
    // The newest line at the bottom, the older ones above it.
    for (size_t i = 0; i < lines.size(); ++i) {
        Text* t = lines[i].get();
        if (!t) continue;
        const bool used = i < shown_.size();
        // With three entries, widget 0 gets entry 2 and widget 2 gets entry 0.
        t->text = used ? words(shown_[shown_.size() - 1 - i]) : std::string();
        t->object().set_active(used);
    }
}

}  // namespace ld
