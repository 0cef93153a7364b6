#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace ld {

class Time;
class Scheduler;

struct SequenceEntry {
    enum class Wake { Now, Time, NextFrame, FixedStep };
    uint64_t id = 0;
    Scheduler* scheduler = nullptr;
    Ref<Component> owner;
    const Component* owner_key = nullptr;
    const char* name = "";
    Task::Handle root;
    co::coroutine_handle<> leaf;
    bool hand_over = false;  // the leaf became another Task of this sequence, to resume at once
    Wake wake = Wake::Now;
    double wake_time = 0.0;
    uint64_t wake_frame = 0;
    bool running = false;
    bool finished = false;
    bool stop_requested = false;
};

// Scheduled calls and timed sequences of one world, run once a frame on game time.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    void invoke(Component& target, Component::Method method, double delay, const char* name);
    void cancel_invoke(const Component& target, Component::Method method);
    void cancel_all_invokes(const Component& target);
    bool is_invoking(const Component& target, Component::Method method) const;
    size_t pending_calls() const { return calls_.size(); }

    SequenceId start(Component& owner, Task task, const char* name);
    void stop(SequenceId id);
    void stop_all(const Component& owner);
    size_t running(const Component& owner) const;
    size_t running_total() const { return entries_.size(); }

    // The frame's two passes: due calls in order of due time, then due sequences.
    void run_due_calls();
    void run_due_sequences();
    // After each physics step: the sequences waiting for one.
    void run_fixed_sequences();
    // Drops everything (world teardown).
    void clear();

    // For the awaiters.
    double now() const;
    double fixed_now() const;
    uint64_t frame() const;

private:
    struct Call {
        Ref<Component> target;
        const Component* key = nullptr;
        Component::Method method = nullptr;
        const char* name = "";
        double due = 0.0;
        uint64_t seq = 0;
        bool cancelled = false;
    };
    void resume(SequenceEntry& e);
    void sweep();

    const Time& time_;
    std::vector<Call> calls_;
    std::vector<Call> batch_;
    uint64_t next_call_seq_ = 1;
    std::vector<std::unique_ptr<SequenceEntry>> entries_;
    uint64_t next_sequence_id_ = 1;
    int iterating_ = 0;
};

}  // namespace ld
