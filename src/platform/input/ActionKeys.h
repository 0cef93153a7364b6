#pragma once
// Which desktop key and which gamepad button stand for an on-screen action button. The button's
// virtual name decides, so one key serves whichever of a family of buttons is shown (F works
// every device button, C both crouch and get up):
//
//   take E / X          drop, dropgasmask Q / LB     crouch, getup C / B
//   bhit, chit, khit R / RB                          hide H / D-pad up
//   trap T / D-pad down                              Jump Space / A
//   any other name (the devices' buttons) F / Y      Escape / Start (for buttons bound to it)
#include <string_view>

namespace ld::action_keys {

// The key that presses an on-screen button carrying `virtual_name`.
std::string_view key_for(std::string_view virtual_name);
// The keyboard key a gamepad button acts as ("X" gives "E"), or "" when it acts as none.
std::string_view key_for_pad_button(std::string_view pad_button);
// The gamepad button that acts as `key` ("E" gives "X"), or "".
std::string_view pad_button_for_key(std::string_view key);

}  // namespace ld::action_keys
