#pragma once
#include <string>

#include "platform/core/Component.h"

namespace ld {

// A carrot or a thrown knife in flight: the trace hears when it is made, loses its sting and is
// gone.
class Projectile : public Component {
public:
    std::string kind = "carrot";

    void trace(const char* event) const;

    void on_destroy() override;
};

}  // namespace ld
