#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace ld {

class LayoutEditor;

// A stand-in for one cell of the on-screen controls while the player moves them: a touch chooses
// it and drags it along.
class LayoutGhost : public Component, public PointerHandler {
public:
    Ref<LayoutEditor> editor;
    int cell = -1;

    bool pointer_down(const PointerEvent& e) override;
    bool pointer_move(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e, bool cancelled) override;
};

}  // namespace ld
