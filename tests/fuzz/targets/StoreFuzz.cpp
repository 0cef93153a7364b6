// The store file as the game reads it at start.
#include "fuzz/FuzzTarget.h"
#include "platform/io/Store.h"

LD_FUZZ_TARGET(store) {
    ld::Store::Values values;
    std::string why;
    ld::Store::parse(ld::fuzz::text(data, size), values, why);
}
