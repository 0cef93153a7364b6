#pragma once
#include <optional>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Image;
class PlayerRay;
class Sprite;
class Text;

// The crosshair in the middle of the screen and the prompt under it: big where something can be
// done, with a line that says what, chosen from what the player looks at. It only shows; the
// devices and the look component act.
class Crosshair : public Component {
public:
    Ref<Image> crosshair;
    Asset<Sprite> bigCross;
    Asset<Sprite> normalCross;
    Ref<Object> bigCaseDoor;   // its Animator's "open" words the "casedoor" prompt
    Ref<PlayerRay> playerRay;  // found at start
    Ref<Text> infoText;
    // Set by the crossbow blueprint while it is looked at with a crossbow part in hand.
    bool craft = false;

    // What the crosshair shows: the row of the prompt table that chose it (0 for nothing looked
    // at), the sprite and the line.
    struct Prompt {
        int row = 0;
        bool big = false;
        std::string text;
    };
    const Prompt& shown() const noexcept { return shown_; }

    void start() override;
    void update() override;

private:
    // The prompt for a look target; none where the crosshair keeps what it showed last frame.
    std::optional<Prompt> prompt_for(const Object& target) const;
    void show(Prompt prompt, const Object* target);

    Prompt shown_;
};

}  // namespace ld
