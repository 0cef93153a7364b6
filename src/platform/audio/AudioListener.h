#pragma once
#include "platform/core/Component.h"

namespace ld {

// The ears of the scene. Without one, sounds are heard from the camera that draws.
class AudioListener : public Component {};

}  // namespace ld
