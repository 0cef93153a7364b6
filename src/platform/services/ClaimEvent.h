#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Ref.h"

namespace ld {

class Component;
class World;

// A reward service's class-wide claim event: handlers subscribe with the component that owns
// them and hear every claim made in that component's world, with the claimed day or index. A
// destroyed owner is skipped and forgotten.
class ClaimEvent {
public:
    using Handler = std::function<void(int32_t)>;

    // Returns the subscription, for unsubscribe.
    int subscribe(Component& owner, Handler handler);
    void unsubscribe(int id);
    // Live handlers in `world`.
    int listeners(const World& world);
    // Calls each live handler of `world`, in the order they subscribed; returns how many.
    int raise(const World& world, int32_t value);

private:
    struct Entry {
        int id;
        Ref<Component> owner;
        Handler handler;
    };
    void forget_dead();
    std::vector<Entry> entries_;
    int next_ = 1;
};

// A claim asked of a reward service, traced as "claim" {service, day or index, ok, reason}.
void trace_claim(World& world, const char* service, const char* what, int value, bool ok, const char* reason);

}  // namespace ld
