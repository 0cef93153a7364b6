/*
 * Keeps a list of animators and advances each one that is active and enabled by the frame's delta
 * time; removal only empties an entry, which is erased after the walk.
 */
#include "platform/anim/AnimationService.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace ld {

void AnimationService::add(Animator& animator) {
    for (const Ref<Animator>& r : animators_)
        if (r.get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationService::remove(Animator& animator) {
    // Emptied in place: an event may switch an animator off while the list is being walked.
    for (Ref<Animator>& r : animators_)
        if (r.get() == &animator) r.reset();
}

size_t AnimationService::size() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(),
                      [](const Ref<Animator>& r) { return static_cast<bool>(r); }));
}

void AnimationService::after_update() {
    const float dt = world().time().delta();
    // The count is taken first and entries are indexed, since an event may add animators and move
    // the list's storage; those start next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].get();
        if (a && a->active_and_enabled()) a->advance(dt);
    }
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace ld
