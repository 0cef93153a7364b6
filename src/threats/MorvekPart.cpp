/*
 * Forwards a limb's collision to the hunter, searched for from the limb's parent upwards; with no
 * parent or no hunter there, the blow is dropped.
 */
#include "threats/MorvekPart.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "threats/Morvek.h"

namespace ld {

LD_COMPONENT(MorvekPart, c) {
    c.help("A limb of the hunter's rag-doll: passes the blows it takes on to the hunter");
}

void MorvekPart::on_collision_enter(const Collision& collision) {
    if (Object* parent = object().parent())
        if (Morvek* hunter = parent->get_component_in_parent<Morvek>()) hunter->on_collision_enter(collision);
}

}  // namespace ld
