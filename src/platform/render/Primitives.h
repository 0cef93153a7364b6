#pragma once
#include <memory>
#include <string_view>

#include "platform/render/Mesh.h"

namespace ld {

// Unit-sized shapes centred on the origin (the box spans -0.5..0.5): an object's scale sizes them.
// Names: box, plane, quad. Returns none for an unknown name.
std::shared_ptr<Mesh> make_primitive(std::string_view name);
std::shared_ptr<Mesh> make_box();

}  // namespace ld
