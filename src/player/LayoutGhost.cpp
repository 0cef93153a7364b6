#include "player/LayoutGhost.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "player/LayoutEditor.h"

namespace ld {

LD_COMPONENT(LayoutGhost, c) {
    c.help("A stand-in for a cell of the controls in the layout editor; made by the editor");
}

bool LayoutGhost::pointer_down(const PointerEvent&) {
    LayoutEditor* e = editor.get();
    if (!e) return false;
    e->choose(cell);
    return true;
}

bool LayoutGhost::pointer_move(const PointerEvent& e) {
    LayoutEditor* ed = editor.get();
    if (!ed) return false;
    // Dividing by the scale gives dp: a delta of 30 at scale 3 drags by 10.
    if (e.delta != Vec2(0.0f)) ed->drag(cell, e.delta / std::max(e.scale, 1e-6f));
    return true;
}

void LayoutGhost::pointer_up(const PointerEvent&, bool) {}

}  // namespace ld
