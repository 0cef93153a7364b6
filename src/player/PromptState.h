#pragma once
#include <string_view>

namespace ld {

// What a device on the looked-at object tells the crosshair about itself, so the prompt can word
// it without the crosshair knowing the device. Each device words the row of one tag.
class PromptState {
public:
    virtual ~PromptState() = default;
    virtual std::string_view prompt_tag() const = 0;
    // It stands open: the prompt offers "Close" (drawers, cases, the garden door).
    virtual bool stands_open() const { return false; }
    // It waits on what the player put in: the prompt keeps what it showed (the watermelon stand).
    virtual bool keeps_prompt() const { return false; }
};

}  // namespace ld
