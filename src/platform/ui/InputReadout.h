#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Text;

// A developer's readout of the virtual input: writes the named axes and the names of the held
// buttons into a text every frame, to see the controls respond.
class InputReadout : public Component {
public:
    Ref<Text> text;
    std::vector<std::string> axes{"Horizontal", "Vertical", "MX", "MY"};
    std::vector<std::string> buttons;

    void update() override;
};

}  // namespace ld
