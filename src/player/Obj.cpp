/*
 * Registers an item's two text fields by name; objName must exactly match an item table row, case
 * included, for the hand to show it.
 */
#include "player/Obj.h"

#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(Obj, c) {
    c.help("A pickable item lying in the house");
    c.field("objName", &Obj::objName,
            "Item name, one of the 24 the hand knows (\"hammer\", \"942key\", ...)");
    c.field("coolName", &Obj::coolName, "Name the crosshair shows for it");
}

}  // namespace ld
