#include "devices/Open942Lock.h"

#include "devices/Door.h"
#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(Open942Lock, c) {
    c.help(
        "The lock of one door, released by the key \"942key\"; sits on the lock the player looks "
        "at");
    c.field("door", &Open942Lock::door, "The Door this lock keeps shut");
    c.field("btn942Key", &Open942Lock::btn942Key, "The button object (virtual button \"key942\")");
}

void Open942Lock::start() {
    Device::start();
    show(btn942Key, false);
}

void Open942Lock::update() {
    if (Object* target = look_target(EmptyLook::Hide, {&btn942Key});
        target && looks(LookTest::own_name(), *target)) {
        // Dropping the key while the button is up leaves it up; the press then finds no key.
        if (!holds("942key")) return;
        show(btn942Key, true);
        if (!pressed("key942")) return;
        // Once only, and whether or not the lock can fall: one that content gave a body of its
        // own stays where it is, but the door is unlocked all the same.
        if (!unlocked) {
            unlocked = true;
            if (Door* d = door.get()) d->locked = false;
            release(&object());
            play(&AudioManager::unLock);
            object().set_tag("Finish");
            trace_action("unlocked");
        }
    }
    show(btn942Key, false);
}

}  // namespace ld
