#pragma once
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace ld {

// The menu's panels say when they are shown or hidden: "panel" {panel, shown}.
inline void trace_panel(const Component& c, const Object& panel, bool shown) {
    Trace& t = c.world().trace();
    if (t.on()) t.emit("panel", {{"panel", panel.path()}, {"shown", shown}});
}

}  // namespace ld
