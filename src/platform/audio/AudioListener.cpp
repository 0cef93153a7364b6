/*
 * Registers the listener component with its help text and no fields.
 */
#include "platform/audio/AudioListener.h"

#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(AudioListener, c) {
    c.help("Sounds are heard from here; without one, from the drawing camera");
}

}  // namespace ld
