/*
 * Runs two kinds of deferred work on the game clock: method calls with a delay, and coroutine
 * sequences. A call waits in calls_ until it is due, then moves to batch_ and runs from there. A
 * sequence is an entry holding its root frame and its leaf, the frame to resume next; an awaiter
 * writes into the entry what the leaf waits for, and the frame or fixed pass compares that with
 * the clocks and resumes it. While iterating_ is above zero, starting or stopping a sequence
 * removes no entries, and the outermost pass sweeps them afterwards.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace ld {

namespace {
// Sums of frame times drift in their last bits; a call due this close to now is due.
constexpr double kDueSlack = 1e-6;
}

// --- Task plumbing -------------------------------------------------------------------------

// Going into an awaited Task and back out to the one that awaited it hands the sequence over to
// the scheduler's resume, which goes on with the new leaf: the stack stays flat however deep
// Tasks nest, and no tail calls are needed (the web build's WebAssembly has none to rely on).
void Task::promise_type::FinalAwaiter::await_suspend(co::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (!p.entry) return;
    // An inner Task makes its awaiting Task the leaf again, and the loop in resume() goes on with
    // it. Without a continuation this is the root, so the entry is finished and sweep() may
    // destroy it.
    if (p.continuation) {
        p.entry->leaf = p.continuation;
        p.entry->hand_over = true;
        return;
    }
    p.entry->finished = true;
}

void Task::await_suspend(co::coroutine_handle<promise_type> parent) noexcept {
    auto& p = handle_.promise();
    // The inner Task joins the entry of its parent, so its own waits are recorded where the
    // scheduler looks.
    p.entry = parent.promise().entry;
    p.continuation = parent;
    p.entry->leaf = handle_;
    p.entry->hand_over = true;
}

void WaitAwaiter::await_suspend(Task::Handle h) const noexcept {
    SequenceEntry* e = h.promise().entry;
    e->leaf = h;
    e->wake = SequenceEntry::Wake::Time;
    e->wake_time = e->scheduler->now() + seconds;
    // The frame is kept besides the time so that wait(0) made in frame 10 is not due until frame
    // 11, though its time has already come.
    e->wake_frame = e->scheduler->frame();
}

void NextFrameAwaiter::await_suspend(Task::Handle h) const noexcept {
    SequenceEntry* e = h.promise().entry;
    e->leaf = h;
    e->wake = SequenceEntry::Wake::NextFrame;
    e->wake_frame = e->scheduler->frame();
}

void FixedStepAwaiter::await_suspend(Task::Handle h) const noexcept {
    SequenceEntry* e = h.promise().entry;
    e->leaf = h;
    e->wake = SequenceEntry::Wake::FixedStep;
    // Holds the fixed time of the wait itself, not a target: made at 0.40, it ends at the first
    // step whose clock is past 0.40.
    e->wake_time = e->scheduler->fixed_now();
}

// --- Scheduler -----------------------------------------------------------------------------

Scheduler::~Scheduler() { clear(); }

double Scheduler::now() const { return time_.time(); }
double Scheduler::fixed_now() const { return time_.fixed_time(); }
uint64_t Scheduler::frame() const { return time_.frame(); }

void Scheduler::invoke(Component& target, Component::Method method, double delay, const char* name) {
    // A negative delay counts as 0. The sequence number settles the order of calls with equal due
    // times.
    calls_.push_back(Call{Ref<Component>(&target), &target, method, name, now() + std::max(0.0, delay),
                          next_call_seq_++, false});
}

void Scheduler::cancel_invoke(const Component& target, Component::Method method) {
    std::erase_if(calls_, [&](const Call& c) { return c.key == &target && c.method == method; });
    // Batch entries are only marked, because run_due_calls() may be walking the batch by index and
    // an erase would shift it.
    for (Call& c : batch_)
        if (c.key == &target && c.method == method) c.cancelled = true;
}

void Scheduler::cancel_all_invokes(const Component& target) {
    std::erase_if(calls_, [&](const Call& c) { return c.key == &target; });
    for (Call& c : batch_)
        if (c.key == &target) c.cancelled = true;
}

bool Scheduler::is_invoking(const Component& target, Component::Method method) const {
    // Looks at waiting calls only: one already moved into the batch no longer counts, even while
    // it runs.
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.key == &target && c.method == method && c.target;
    });
}

void Scheduler::run_due_calls() {
    const double t = now();
    std::erase_if(calls_, [](const Call& c) { return !c.target; });
    // Calls still in the future stay in front and the due ones form the tail, which is then moved
    // out whole.
    auto due = std::stable_partition(calls_.begin(), calls_.end(),
                                     [t](const Call& c) { return c.due > t + kDueSlack; });
    batch_.assign(std::make_move_iterator(due), std::make_move_iterator(calls_.end()));
    calls_.erase(due, calls_.end());
    // Due time first, then order of making: with two calls due at 1.5, number 4 runs before number
    // 7.
    std::sort(batch_.begin(), batch_.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // Calls made while the batch runs wait for a later frame, so a call cannot starve the frame.
    for (size_t i = 0; i < batch_.size(); ++i) {
        // An earlier call of this batch may have cancelled this one or destroyed its target, so
        // both are checked just before the call.
        if (batch_[i].cancelled) continue;
        Component* c = batch_[i].target.get();
        if (!c) continue;
        const Component::Method m = batch_[i].method;
        (c->*m)();
    }
    batch_.clear();
}

SequenceId Scheduler::start(Component& owner, Task task, const char* name) {
    if (!task.valid()) return {};
    auto entry = std::make_unique<SequenceEntry>();
    entry->id = next_sequence_id_++;
    entry->scheduler = this;
    entry->owner = Ref<Component>(&owner);
    entry->owner_key = &owner;
    entry->name = name;
    // The entry now owns the coroutine frame, and sweep() destroys it.
    entry->root = task.release();
    entry->root.promise().entry = entry.get();
    entry->leaf = entry->root;
    SequenceEntry& e = *entry;
    entries_.push_back(std::move(entry));
    // Copied before the resume, since a sequence that ends without waiting is swept before the
    // return.
    const SequenceId id{e.id};
    // A sequence runs at once up to its first wait, as a plain call would.
    resume(e);
    if (!iterating_) sweep();
    return id;
}

void Scheduler::resume(SequenceEntry& e) {
    e.running = true;
    // An awaiter overwrites this during the resume; left as it is, the sequence is due in the next
    // frame pass.
    e.wake = SequenceEntry::Wake::Now;
    ++iterating_;
    // If A awaits B, A suspends with B as leaf and the loop resumes B; when B ends, A is the leaf
    // and is resumed in turn. A timed wait leaves hand_over false and ends the loop.
    do {
        e.hand_over = false;
        e.leaf.resume();
    } while (e.hand_over);
    --iterating_;
    e.running = false;
}

void Scheduler::stop(SequenceId id) {
    // Only marks the entry, so a sequence that stops itself still runs on to its next suspension.
    // Ids start at 1, so an empty id matches nothing.
    for (auto& e : entries_)
        if (e->id == id.value) e->stop_requested = true;
    if (!iterating_) sweep();
}

void Scheduler::stop_all(const Component& owner) {
    for (auto& e : entries_)
        if (e->owner_key == &owner) e->stop_requested = true;
    if (!iterating_) sweep();
}

size_t Scheduler::running(const Component& owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner_key == &owner && !e->finished && !e->stop_requested;
    }));
}

void Scheduler::run_due_sequences() {
    const double t = now();
    const uint64_t f = frame();
    ++iterating_;
    // Sequences started during the pass are appended past n; they have already run up to their
    // first wait.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceEntry& e = *entries_[i];
        if (e.finished || e.stop_requested || e.running) continue;
        if (!e.owner) {
            e.stop_requested = true;
            continue;
        }
        bool due = false;
        // A wait of 1 second made at 5.0 is due in the first later frame whose clock reaches 6.0,
        // less the slack. Frames are counted even while game time stands still, so NextFrame still
        // comes due then.
        switch (e.wake) {
            case SequenceEntry::Wake::Now: due = true; break;
            case SequenceEntry::Wake::NextFrame: due = f > e.wake_frame; break;
            case SequenceEntry::Wake::Time: due = f > e.wake_frame && t + kDueSlack >= e.wake_time; break;
            case SequenceEntry::Wake::FixedStep: break;
        }
        if (due) resume(e);
    }
    --iterating_;
    sweep();
}

void Scheduler::run_fixed_sequences() {
    const double t = time_.fixed_time();
    ++iterating_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceEntry& e = *entries_[i];
        if (e.finished || e.stop_requested || e.running || e.wake != SequenceEntry::Wake::FixedStep) continue;
        if (!e.owner) {
            e.stop_requested = true;
            continue;
        }
        // Must be past the recorded step, so a sequence that waits again during this pass runs
        // once per step.
        if (t > e.wake_time + kDueSlack) resume(e);
    }
    --iterating_;
    sweep();
}

void Scheduler::sweep() {
    // Destroying a frame runs the destructors of its locals, which may stop or start sequences.
    for (;;) {
        // The search restarts from the front each time, because destructors may have changed
        // entries_. A running entry is passed over: only a suspended coroutine may be destroyed.
        auto it = std::find_if(entries_.begin(), entries_.end(), [](const auto& e) {
            return !e->running && (e->finished || e->stop_requested || !e->owner);
        });
        if (it == entries_.end()) return;
        // Taken out of the list before its frame is destroyed, so code run by the destructors
        // cannot find it there.
        std::unique_ptr<SequenceEntry> dead = std::move(*it);
        entries_.erase(it);
        ++iterating_;
        dead->root.destroy();
        --iterating_;
    }
}

void Scheduler::clear() {
    calls_.clear();
    batch_.clear();
    // Marks every entry so that sweep() takes them regardless of owner or wait.
    for (auto& e : entries_) e->stop_requested = true;
    sweep();
}

}  // namespace ld
