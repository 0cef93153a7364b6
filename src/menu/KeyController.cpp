/*
 * Seeds the store with two keys on a first start, then copies the stored count into the shared
 * keyCount and the texts on each update. The store holds the real count; a value written to
 * keyCount is overwritten by the next update.
 */
#include "menu/KeyController.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/ui/Text.h"

namespace ld {

int32_t KeyController::keyCount = 0;

LD_COMPONENT(KeyController, c) {
    c.help("Two keys on the very first start; shows the keys owned in two texts");
    c.field("keyCount1Text", &KeyController::keyCount1Text, "A text that shows the key count");
    c.field("keyCount2Text", &KeyController::keyCount2Text, "Another text that shows the key count");
}

void KeyController::start() {
    Store& store = world().store();
    // Once the grant is made gameStart is 10, so a later start returns here, even when the keys
    // have been spent down to 0.
    if (store.get_int("gameStart") >= 5) return;
    // Both or neither: a kill in between must not leave the grant to be made again later.
    Store::Transaction first_start(store);
    store.set_int("key", 2);
    store.set_int("gameStart", 10);
}

void KeyController::update() {
    keyCount = world().store().get_int("key");
    const std::string text = std::to_string(keyCount);
    if (Text* t = keyCount1Text.get()) t->set_text(text);
    if (Text* t = keyCount2Text.get()) t->set_text(text);
}

}  // namespace ld
