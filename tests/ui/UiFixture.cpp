/*
 * Registers CallTarget as a component and gives its operations the names by which test buttons in
 * a scene reach them.
 */
#include "UiFixture.h"

#include "platform/core/Registry.h"

namespace ld::test {

LD_COMPONENT(CallTarget, c) {
    c.method("Bump", &CallTarget::Bump);
    c.method("SetNumber", &CallTarget::SetNumber);
    c.method("SetAmount", &CallTarget::SetAmount);
    c.method("Say", &CallTarget::Say);
    c.method("SetFlag", &CallTarget::SetFlag);
    c.method("Give", &CallTarget::Give);
}

}  // namespace ld::test
