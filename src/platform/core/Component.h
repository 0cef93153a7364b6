#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace ld {

class Object;
class World;
class Time;
struct TypeInfo;

// What a component class overrides, so the world only steps components that have a step.
enum ComponentHooks : uint8_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
};

// A behaviour attached to a scene object. The world calls, for a component whose object is active
// in the scene and which is itself enabled:
//   awake()            once, when it is first active (after every field of its file is set);
//   on_enable()        each time it becomes active and enabled, on_disable() when it stops being so;
//   start()            once, before its first step, after every object of its scene exists;
//   fixed_update()     every fixed step (0.02 s of game time), before the physics step;
//   update()           every frame; late_update() after every update of the frame;
//   on_destroy()       once, when it is destroyed (also with its object or its scene);
//   on_application_pause(paused)  when the app goes to the background or the window loses focus
//                      (true), and when it comes back (false).
// Scheduled calls run whatever the component's state until it is destroyed; timed sequences stop
// when its object leaves the scene's active set or is destroyed.
class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override;

    Object& object() const noexcept { return *object_; }
    World& world() const noexcept;
    const Time& time() const noexcept;

    bool enabled() const noexcept { return enabled_; }
    void set_enabled(bool e);
    // Enabled and on an object that is active in the scene: steps and callbacks reach it.
    bool active_and_enabled() const noexcept;
    // Destroyed at the end of this frame.
    bool destroy_pending() const noexcept { return destroy_pending_; }

    // The registered class, or none for components defined only in code (tests).
    const TypeInfo* type_info() const noexcept { return type_; }
    std::string_view type_name() const noexcept;

    template <class T>
    T* get_component() const;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_application_pause(bool paused) { (void)paused; }

    // Scheduled calls: run `method` of this component once after `delay` seconds of game time.
    template <class C>
    void invoke(void (C::*method)(), double delay);
    // Cancel every pending call of `method` on this component.
    template <class C>
    void cancel_invoke(void (C::*method)());
    void cancel_all_invokes();
    template <class C>
    bool is_invoking(void (C::*method)()) const;
    // By the name registered for the method (animation events and authored buttons use names).
    bool invoke(std::string_view method_name, double delay);
    void cancel_invoke(std::string_view method_name);

    // Timed sequences owned by this component.
    SequenceId start_sequence(Task task, const char* name = "sequence");
    void stop_sequence(SequenceId id);
    void stop_all_sequences();
    size_t running_sequences() const;

    using Method = void (Component::*)();

private:
    friend class Object;
    friend class World;
    void invoke_method(Method m, double delay, const char* name);
    void cancel_method(Method m);
    bool is_invoking_method(Method m) const;
    static const char* method_name(const TypeInfo* type, Method m);

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_notified_ = false;  // on_enable ran and on_disable has not
    bool destroy_pending_ = false;
    uint8_t hooks_ = 0;
};

template <class T>
constexpr uint8_t hooks_of() {
    uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>) h |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>) h |= kHookLateUpdate;
    return h;
}

template <class C>
void Component::invoke(void (C::*method)(), double delay) {
    static_assert(std::is_base_of_v<Component, C>);
    const Method m = static_cast<Method>(method);
    invoke_method(m, delay, method_name(type_, m));
}

template <class C>
void Component::cancel_invoke(void (C::*method)()) {
    cancel_method(static_cast<Method>(method));
}

template <class C>
bool Component::is_invoking(void (C::*method)()) const {
    return is_invoking_method(static_cast<Method>(method));
}

}  // namespace ld
