#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Text;

// The key counter: two keys on the very first start of the game, and the number of keys owned
// shown in two texts, read from the store every frame.
class KeyController : public Component {
public:
    static int32_t keyCount;  // the count last read

    Ref<Text> keyCount1Text;
    Ref<Text> keyCount2Text;

    void start() override;
    void update() override;
};

}  // namespace ld
