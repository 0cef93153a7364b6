#pragma once
// Small components the engine tests place in fixture scenes.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace ld::test {

// Records every callback it receives, with the frame.
class Recorder : public Component {
public:
    std::string label;
    Ref<Object> other;
    Ref<Recorder> peer;
    std::vector<Ref<Object>> list;
    int count = 0;
    float weight = 0.0f;
    int updates = 0, fixed_updates = 0, starts = 0, awakes = 0, enables = 0, disables = 0, destroys = 0;
    int calls = 0;
    // What find-by-type saw at start: the whole scene must exist by then.
    int recorders_seen_at_start = -1;
    static inline std::vector<std::string>* log = nullptr;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override { ++updates; }
    void fixed_update() override { ++fixed_updates; }
    void on_disable() override;
    void on_destroy() override;
    void Ping() { ++calls; }
    void Pong() { calls += 100; }
    void Add(int n) { calls += n; }
    void Weigh(float w) { weight = w; }

private:
    void note(const char* what);
};

}  // namespace ld::test
