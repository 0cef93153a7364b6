/*
 * Carries out a component's enabled switch and hands its delayed calls and sequences to the
 * world's scheduler. The world is reached through object_, so that must be set before these
 * methods are used. Calls by name are looked up in the registered type and then go on as a method
 * pointer, the same way as calls made by pointer.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

Component::~Component() = default;

World& Component::world() const noexcept { return object_->world(); }
const Time& Component::time() const noexcept { return object_->world().time(); }

std::string_view Component::type_name() const noexcept { return type_ ? std::string_view(type_->name) : "Component"; }

bool Component::active_and_enabled() const noexcept { return enabled_ && object_->active_in_scene(); }

void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    World& w = world();
    w.hierarchy_changed();
    if (w.trace().on())
        w.trace().emit("enabled", {{"object", object_->path()}, {"component", type_name()}, {"enabled", e}});
    // The new flag is already stored, so an object still being built, or not active in the scene,
    // changes state here without being activated or deactivated.
    if (object_->building_ || destroy_pending_ || !object_->active_in_scene()) return;
    if (e)
        w.activate_component(*this);
    else
        w.deactivate_component(*this);
}

void Component::invoke_method(Method m, double delay, const char* name) {
    world().scheduler().invoke(*this, m, delay, name);
}

void Component::cancel_method(Method m) { world().scheduler().cancel_invoke(*this, m); }

bool Component::is_invoking_method(Method m) const { return world().scheduler().is_invoking(*this, m); }

void Component::cancel_all_invokes() { world().scheduler().cancel_all_invokes(*this); }

// The result points into the type's own MethodInfo, so it is valid only as long as that entry is;
// a method that isn't registered is labelled "call".
const char* Component::method_name(const TypeInfo* type, Method m) {
    if (type)
        if (const MethodInfo* mi = type->find_method(m)) return mi->name.c_str();
    return "call";
}

bool Component::invoke(std::string_view method_name, double delay) {
    const MethodInfo* mi = type_ ? type_->find_method(method_name) : nullptr;
    // A method registered without a plain pointer counts as missing. The warning's key is type and
    // method, so two objects of one type failing on the same name give one warning.
    if (!mi || !mi->plain) {
        log_warn_once(std::string(type_name()) + "." + std::string(method_name), type_name(), " on ",
                      object_->path(), " has no method \"", method_name, "\" to call");
        return false;
    }
    invoke_method(mi->plain, delay, mi->name.c_str());
    return true;
}

void Component::cancel_invoke(std::string_view method_name) {
    if (const MethodInfo* mi = type_ ? type_->find_method(method_name) : nullptr)
        if (mi->plain) cancel_method(mi->plain);
}

SequenceId Component::start_sequence(Task task, const char* name) {
    // Only the object's state is checked: a disabled component on an active object can still start
    // a sequence. When refused, the task is dropped and the caller gets a default id.
    if (!object_->active_in_scene()) {
        log_warn_once(std::string("seq-inactive:") + object_->path() + name, "sequence ", name, " of ",
                      type_name(), " on ", object_->path(), " not started: the object is not active");
        return {};
    }
    return world().scheduler().start(*this, std::move(task), name);
}

void Component::stop_sequence(SequenceId id) { world().scheduler().stop(id); }

void Component::stop_all_sequences() { world().scheduler().stop_all(*this); }

size_t Component::running_sequences() const { return world().scheduler().running(*this); }

}  // namespace ld
