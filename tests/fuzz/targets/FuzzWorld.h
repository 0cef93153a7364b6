#pragma once
// What the scene and animation targets share: a quiet world over the game's own content, so that
// an input can name the game's templates and clips as well as its own.
#include <memory>

#include "platform/core/World.h"

namespace ld::fuzz {

std::unique_ptr<World> make_world();

}  // namespace ld::fuzz
