/*
 * Keeps one maker function for the whole process, null until set_maker stores one; a later call
 * replaces it.
 */
#include "platform/core/WorldIo.h"

namespace ld {

namespace {
WorldIo::Maker& maker_slot() {
    static WorldIo::Maker maker = nullptr;
    return maker;
}
}  // namespace

int WorldIo::set_maker(Maker maker) {
    maker_slot() = maker;
    return 0;
}

WorldIo::Maker WorldIo::maker() { return maker_slot(); }

}  // namespace ld
