#include "devices/Drawer.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

namespace {
constexpr float kTravel = 0.3f;
constexpr float kSpeed = 1.0f;
}  // namespace

LD_COMPONENT(Drawer, c) {
    c.help("A drawer sliding 0.3 m out along its local x; worked with \"take\"");
    c.field("open", &Drawer::open, "Moves to, or stays at, the open position");
    c.field("close", &Drawer::close, "Moves to, or stays at, the closed position");
    c.field("locked", &Drawer::locked, "Never moves while set");
}

void Drawer::on_take() {
    const bool wasOpen = open;
    close = wasOpen;
    open = !wasOpen;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("drawer", {{"object", object().path()}, {"open", open}, {"locked", locked}});
    AudioManager::Play(&AudioManager::drawer);
}

void Drawer::start() {
    oldPos = object().local_position();
    openVector = oldPos + Vec3(kTravel, 0.0f, 0.0f);
}

void Drawer::update() {
    if (locked) return;
    const Vec3 before = object().local_position();
    const float step = time().delta() * kSpeed;
    if (close) object().set_local_position(move_towards(object().local_position(), oldPos, step));
    if (open)
        object().set_local_position(move_towards(object().local_position(), openVector, step));
    const Vec3 now = object().local_position();
    Trace& trace = world().trace();
    if (now != before && (now == oldPos || now == openVector) && trace.on())
        trace.emit("drawer", {{"object", object().path()},
                              {"arrived", now == openVector ? "open" : "closed"}});
}

}  // namespace ld
