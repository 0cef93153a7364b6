/*
 * Holds a name and registers it as a field; it has no behaviour of its own.
 */
#include "devices/mask.h"

#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(mask, c) {
    c.help("Marks the gas mask lying in the house (tag \"mask\")");
    c.field("objName", &mask::objName, "The mask's name; the gas room looks for \"gasmask\"");
}

}  // namespace ld
