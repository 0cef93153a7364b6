#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Text;

// The info line: one line of the player character's thoughts and hints, shown after a delay for
// a while. There is one line: a newer request replaces the older one's text when its delay ends,
// and closes are never cancelled or moved, so the first close to fall due hides whatever line is
// on screen then.
class GameText : public Component {
public:
    // The latest info line to start.
    static Ref<GameText> Instance;

    Ref<Text> infoText;

    void Infotext(std::string txt, float duration, float showDelay);
    Task _InfoText(std::string txt, float duration, float showDelay);
    void CloseInfoText();
    // The registered line's Infotext; nothing when there is none.
    static void Show(std::string txt, float duration, float showDelay);

    void start() override;
};

}  // namespace ld
