#include "devices/BaseballBatController.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace ld {

LD_COMPONENT(BaseballBatController, c) {
    c.help(
        "The bat's hit box (its own BoxCollider), live only between the swing's boxEnable and "
        "boxDisable");
    c.method("boxEnable", &BaseballBatController::boxEnable);
    c.method("boxDisable", &BaseballBatController::boxDisable);
}

void BaseballBatController::start() {
    myCollider = Ref<BoxCollider>(get_component<BoxCollider>());
    set_box(false);
}

void BaseballBatController::boxEnable() {
    set_box(true);
}

void BaseballBatController::boxDisable() {
    set_box(false);
}

void BaseballBatController::set_box(bool on) {
    BoxCollider* box = myCollider.get();
    if (!box) return;
    box->set_enabled(on);
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("batBox", {{"object", object().path()}, {"enabled", on}});
}

}  // namespace ld
