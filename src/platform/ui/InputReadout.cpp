/*
 * Builds one string from the world's input and hands it to a text in two lines, the axes first,
 * then the held buttons and the touch count.
 */
#include "platform/ui/InputReadout.h"

#include <cstdio>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace ld {

void InputReadout::update() {
    Text* t = text.get();
    // Without a text to write to, no input is read.
    if (!t) return;
    const Input& in = world().input();
    std::string s;
    for (const std::string& a : axes) {
        char v[32];
        // The sign is kept for positive values too, so 0.5 shows as +0.50.
        std::snprintf(v, sizeof v, " %+.2f", static_cast<double>(in.controls().axis(a)));
        s += (s.empty() ? "" : "   ") + a + v;
    }
    std::string held;
    for (const std::string& b : buttons) {
        const bool on =
            Input::is_cross_platform_button(b) ? in.cross_platform().button(b) : in.controls().button(b);
        if (on) held += " " + b;
    }
    // Read from the keys directly, so it shows even when the buttons list doesn't name it.
    if (in.keys().button("LeftShift")) held += " LeftShift";
    t->set_text(s + "\nheld:" + (held.empty() ? " -" : held) +
                "   touches: " + std::to_string(in.touches().size()));
}

LD_COMPONENT(InputReadout, c) {
    c.help("Writes the virtual axes and held buttons into a text, for trying out the controls");
    c.field("text", &InputReadout::text, "The text to write");
    c.field("axes", &InputReadout::axes, "Axes to show");
    c.field("buttons", &InputReadout::buttons, "Buttons to show while held");
}

}  // namespace ld
