#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/io/TextTable.h"

namespace ld {

class Settings;
class Text;

// Captions for the sounds the player should know about, while the player has them on: a line at
// the bottom of the screen while a sound plays (and `linger` seconds after), "[heavy steps, left]",
// with a small arrow towards where it comes from when its source is placed in the world: left,
// right or behind the view (nothing for ahead). What each clip says is data: a table of one line
// per clip ("sfx/hunterStep1": "heavy steps"), so a translator edits one file. Clips that sound
// together with the same line share it; the newest line is at the bottom and the oldest gives way
// when there are more than lines. Each caption shown, turned and hidden is traced as "caption".
class Captions : public Component {
public:
    Asset<TextTable> table;
    std::vector<Ref<Text>> lines;  // the bottom line first
    float linger = 1.0f;           // seconds a line stays after its sound has ended

    struct Line {
        std::string text;       // from the table
        std::string clip;       // the newest clip heard with it
        std::string direction;  // "", "left", "right" or "behind"
        double heard = 0.0;     // real seconds when it was last heard
    };
    const std::vector<Line>& shown() const noexcept { return shown_; }
    // Where a sound at `relative` (in the listener's axes: +X right, +Z ahead) comes from.
    static const char* direction_of(Vec3 relative);
    // What a line says on screen.
    static std::string words(const Line& line);

    void start() override;
    void update() override;

private:
    void hide(size_t index, const char* why);
    void show_lines();
    void trace(const char* event, const Line& line) const;
    const Settings* settings_ = nullptr;
    std::vector<Line> shown_;
};

}  // namespace ld
