#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ld {

class Image;

// The collection panel: while it is shown, each of the ten card pictures is coloured as collected
// (its stored value above 5) or not.
class CollectionsPanel : public Component {
public:
    Color openColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color closeColor{0.25f, 0.25f, 0.25f, 0.6f};
    Ref<Image> card1, card2, card3, card4, card5, card6, card7, card8, card9, card10;

    void OpenPanel();
    void ClosePanel();

    void start() override;
    void update() override;

private:
    bool opened_ = false;  // opened before its start ran (authored hidden): start must not hide it
};

}  // namespace ld
