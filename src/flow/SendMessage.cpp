/*
 * Schedules one info line when the scene starts: 2 s for the invoke plus the line's own 2 s delay.
 */
#include "flow/SendMessage.h"

#include "flow/GameText.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(SendMessage, c) {
    c.help("Shows the opening thought, 4 s after the scene starts, for 2.7 s");
    c.method("ShowMessage", &SendMessage::ShowMessage);
}

void SendMessage::start() { invoke(&SendMessage::ShowMessage, 2.0); }

void SendMessage::ShowMessage() { GameText::Show("I Have to get out of here", 2.7f, 2.0f); }

}  // namespace ld
