#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace ld {

class Animator;

// Advances every switched-on Animator once a frame, after the components' frame steps, so a
// trigger set in a frame step changes the state in the same frame.
class AnimationService : public Service {
public:
    using Service::Service;
    int order() const override { return 10; }
    void after_update() override;

    void add(Animator& animator);
    void remove(Animator& animator);
    size_t size() const;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace ld
