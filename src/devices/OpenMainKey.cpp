/*
 * Releases the padlock when the button is pressed with the key in hand and keeps the result in
 * openMainKey, which other code can read. The button is up only while the look and the key both
 * match.
 */
#include "devices/OpenMainKey.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(OpenMainKey, c) {
    c.help("The exit's main padlock, released by the key \"mainkey\" looked at on \"maniPadLock\"");
    c.field("mainPadLock", &OpenMainKey::mainPadLock, "The padlock object that falls");
    c.field("mainLockKeyBtn", &OpenMainKey::mainLockKeyBtn,
            "The button object (virtual button \"mainLock\")");
}

void OpenMainKey::start() {
    Device::start();
    openMainKey = false;
    show(mainLockKeyBtn, false);
}

void OpenMainKey::update() {
    Object* target = look_target(EmptyLook::Hide, {&mainLockKeyBtn});
    // The tag is spelled "maniPadLock", unlike the field mainPadLock, and the scene's tag must
    // match it.
    if (!target || !looks(LookTest::by_tag("maniPadLock"), *target)) {
        show(mainLockKeyBtn, false);
        return;
    }
    if (holds("mainkey")) {
        show(mainLockKeyBtn, true);
        // Returning here leaves the button up while the press is awaited.
        if (!pressed("mainLock")) return;
        // Once only, and whether or not the padlock can fall: the exit counts it as open.
        if (!openMainKey) {
            openMainKey = true;
            release(mainPadLock.get());
            play(&AudioManager::unLock);
            trace_action("unlocked");
        }
    }
    // Reached without the key in hand and after a press.
    show(mainLockKeyBtn, false);
}

}  // namespace ld
