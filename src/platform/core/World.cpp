/*
 * Carries objects and components through their lives: made, awoken, enabled, started, updated and
 * destroyed. step() runs one frame in a fixed order, and the callbacks it makes may create, enable
 * or destroy things at any point. For that reason starts and destructions are queued, loops go by
 * index or over copied Refs, and dead components stay in the update lists as marked entries until
 * compact_lists takes them out and frees them.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"

namespace ld {

// Members are built in the order the header declares them, so the maker gets a world whose config,
// time, trace, scheduler and assets exist, but whose object and service lists do not yet. Without
// a maker io_ stays null.
World::World(WorldConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      trace_(time_),
      scheduler_(time_),
      assets_(config_.content_dir, config_.asset_dir),
      io_(WorldIo::maker() ? WorldIo::maker()(*this) : nullptr) {
    // The trace is built from the time, so the time can only learn of the trace afterwards.
    time_.set_trace(&trace_);
    trace_log_listener_ = log::add_listener([this](LogLevel level, std::string_view message) {
        if (trace_.on()) trace_.emit("log", {{"level", to_string(level)}, {"message", message}});
    });
}

World::~World() {
    // The listener holds `this`, so it goes before anything it could reach is torn down.
    log::remove_listener(trace_log_listener_);
    // Every object goes as in a scene unload, survivors included, while the services still exist.
    for (auto& o : objects_) o->persistent_ = false;
    destroy_scene_objects();
    scheduler_.clear();
    objects_.clear();
    // Services go in reverse order of their hooks, so later ones may use earlier ones.
    while (!services_.empty()) services_.pop_back();
}

Object& World::create_object(std::string name, Object* parent) {
    objects_.push_back(std::unique_ptr<Object>(new Object(*this, std::move(name))));
    Object& o = *objects_.back();
    // Serials only grow and objects are appended, so objects_ is itself in serial order; the
    // enabled lists rely on this.
    o.serial_ = next_serial_++;
    // During a build the object is marked, so components attached to it stay asleep until
    // end_build.
    if (build_depth_ > 0) {
        o.building_ = true;
        built_.push_back(&o);
    }
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.active_in_scene_ = parent->active_in_scene_ && o.active_self_;
        o.mark_world_dirty();
    }
    return o;
}

WorldIo& World::io() noexcept {
    assert(io_ && "a world without the file layer has no scenes, templates or store");
    return *io_;
}

Object* World::instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent) {
    return io().instantiate(t, parent, position, rotation);
}

Object* World::instantiate(const Template& t, Object* parent) { return io().instantiate(t, parent); }

void World::destroy(Object& object, double delay) {
    if (delay > 0.0) {
        // Due in game time: asked for at 10 with a delay of 2, it goes at the end of the first
        // frame that reaches 12. The Ref lets the object be destroyed earlier by other means.
        delayed_destroys_.push_back(Delayed{Ref<Object>(&object), time_.time() + delay});
        return;
    }
    if (object.destroy_pending_) return;
    // The flag keeps a second request out of the queue and hides the object from the finds at
    // once, though it lives until the flush.
    object.destroy_pending_ = true;
    destroy_queue_.push_back(Ref<Object>(&object));
}

void World::destroy(Component& component) {
    if (component.destroy_pending_) return;
    component.destroy_pending_ = true;
    component_destroy_queue_.push_back(Ref<Component>(&component));
}

// Marked on the root because a scene unload looks at roots alone and takes their children with
// them.
void World::keep_across_scene_loads(Object& object) { object.root().persistent_ = true; }

Object* World::find_with_tag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroy_pending_ && o->active_in_scene_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& o : objects_)
        if (!o->destroy_pending_ && o->active_in_scene_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

Object* World::find(std::string_view path) const {
    const size_t slash = path.find('/');
    // For "Player/Camera" the slash is at 6, so first is "Player" and find_child gets "Camera". If
    // that child is missing, the next root of the same name is tried.
    const std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent_ || o->destroy_pending_ || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Object* found = o->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// ---- Lists of enabled components ------------------------------------------------------------

// Scene order: objects as they were made, then components as they were added.
bool World::in_scene_order(const Component* a, const Component* b) {
    const Object& oa = a->object();
    const Object& ob = b->object();
    if (&oa != &ob) return oa.serial_ < ob.serial_;
    // On the same object, whichever of the two is met first comes first; a component compared with
    // itself is not before itself only because callers never insert one already listed.
    for (const auto& c : oa.components()) {
        if (c.get() == a) return true;
        if (c.get() == b) return false;
    }
    return false;
}

World::EnabledIndex& World::enabled_index(std::type_index type, bool (*matches)(Component&)) {
    for (auto& i : enabled_)
        if (i->type == type) return *i;
    // Held by pointer, so an index handed out stays at its address when a later type makes
    // enabled_ grow.
    enabled_.push_back(std::make_unique<EnabledIndex>(EnabledIndex{type, matches, {}}));
    EnabledIndex& index = *enabled_.back();
    // The first request for a type collects what is already enabled. Walking objects and their
    // components in stored order gives scene order without a sort.
    for (const auto& o : objects_)
        for (const auto& c : o->components_)
            if (c->enable_notified_ && c->alive() && matches(*c)) index.items.push_back(c.get());
    return index;
}

void World::index_enabled(Component& c) {
    for (auto& i : enabled_) {
        if (!i->matches(c)) continue;
        auto& items = i->items;
        // Inserted in place to keep the order: with objects of serials 2, 5 and 9 listed, a
        // component of serial 7 goes before 9.
        items.insert(std::upper_bound(items.begin(), items.end(), &c, in_scene_order), &c);
    }
}

void World::unindex_enabled(Component& c) {
    for (auto& i : enabled_) std::erase(i->items, &c);
}

// ---- Activation ---------------------------------------------------------------------------

void World::on_component_attached(Component& c) {
    // Listed by the hooks it has, whether active or not; step checks the state before each call.
    if (c.hooks_ & kHookUpdate) updaters_.push_back(&c);
    if (c.hooks_ & kHookFixedUpdate) fixed_updaters_.push_back(&c);
    if (c.hooks_ & kHookLateUpdate) late_updaters_.push_back(&c);
    Object& o = c.object();
    if (o.building_ || o.destroy_pending_) return;
    if (o.active_in_scene_) activate_component(c);
}

void World::activate_component(Component& c) {
    if (c.destroy_pending_ || !c.alive()) return;
    // Awake runs once, even for a disabled component, and the flag is set first so that a nested
    // activation cannot run it again.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Tested after awake, which may itself have disabled the component or switched its object off.
    if (c.enabled_ && !c.enable_notified_ && c.object().active_in_scene_) {
        c.enable_notified_ = true;
        index_enabled(c);
        c.on_enable();
        if (!c.started_) pending_start_.push_back(Ref<Component>(&c));
    }
}

void World::deactivate_component(Component& c) {
    if (!c.enable_notified_) return;
    // Cleared and unlisted before the callback, so on_disable already sees the lists without this
    // component and cannot be entered twice.
    c.enable_notified_ = false;
    unindex_enabled(c);
    c.on_disable();
}

void World::activate(Object& o) {
    // Callbacks may add components; index, do not iterate.
    for (size_t i = 0; i < o.components_.size(); ++i) activate_component(*o.components_[i]);
}

void World::deactivate(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        deactivate_component(c);
        // Stops what the scheduler runs for the component even if it was not enabled.
        scheduler_.stop_all(c);
    }
}

void World::begin_build() { ++build_depth_; }

void World::end_build() {
    // Builds may nest; only the outermost end wakes the objects.
    if (--build_depth_ > 0) return;
    std::vector<Object*> built = std::move(built_);
    built_.clear();
    std::vector<Ref<Object>> refs;
    refs.reserve(built.size());
    for (Object* o : built) {
        // Every object leaves the building state before the first is activated, so an awake may
        // add components to a later one. The Refs cover objects destroyed by an earlier callback.
        o->building_ = false;
        refs.emplace_back(o);
    }
    for (auto& r : refs)
        if (Object* o = r.get(); o && o->active_in_scene_ && !o->destroy_pending_) activate(*o);
}

void World::run_pending_starts() {
    // The queue is taken over whole, so components enabled by a start() wait for the next run.
    std::vector<Ref<Component>> pending = std::move(pending_start_);
    pending_start_.clear();
    for (auto& r : pending) {
        Component* c = r.get();
        if (!c || c->started_ || c->destroy_pending_) continue;
        // One that was switched off again is queued anew when it comes back.
        if (!c->active_and_enabled()) continue;
        c->started_ = true;
        c->start();
    }
}

// ---- The frame ----------------------------------------------------------------------------

template <class F>
void World::each_service(F&& f) {
    // By index, since a hook may add a service and so move the vector's storage.
    for (size_t i = 0; i < services_.size(); ++i) f(*services_[i].second.service);
}

void World::step(double real_dt) {
    time_.begin_frame(real_dt);
    each_service([](Service& s) { s.before_input(); });
    input_.begin_frame();
    // Behind a paused screen nothing the player presses reaches the game.
    input_.set_suspended(time_.stopped());
    run_pending_starts();

    while (time_.next_fixed_step()) {
        time_.set_in_fixed(true);
        // The count is fixed beforehand: components attached during the pass are appended and wait
        // for the next one.
        const size_t n = fixed_updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixed_updaters_[i];
            if (c && c->started_ && c->enabled_ && c->object_->active_in_scene_ && c->alive()) c->fixed_update();
        }
        each_service([](Service& s) { s.fixed_step(); });
        scheduler_.run_fixed_sequences();
        time_.set_in_fixed(false);
    }
    // Again, so that what the fixed steps enabled is started before the updates of this same
    // frame.
    run_pending_starts();

    {
        const size_t n = updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = updaters_[i];
            if (c && c->started_ && c->enabled_ && c->object_->active_in_scene_ && c->alive()) c->update();
        }
    }
    each_service([](Service& s) { s.after_update(); });
    {
        const size_t n = late_updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = late_updaters_[i];
            if (c && c->started_ && c->enabled_ && c->object_->active_in_scene_ && c->alive()) c->late_update();
        }
    }

    scheduler_.run_due_calls();
    scheduler_.run_due_sequences();
    each_service([](Service& s) { s.late_frame(); });

    // After the last game callbacks and before drawing, so objects destroyed this frame are not
    // drawn.
    flush_destroyed();
    if (io_) io_->end_frame();
    each_service([](Service& s) { s.render(); });
}

// ---- Destruction --------------------------------------------------------------------------

void World::flush_destroyed() {
    const double now = time_.time();
    // The small slack absorbs rounding in summed frame times: due at 2.0 counts as reached at
    // 1.9999995. The erase below uses the same test, so what was queued here is also dropped.
    for (auto& d : delayed_destroys_)
        if (d.due <= now + 1e-6)
            if (Object* o = d.object.get()) destroy(*o);
    std::erase_if(delayed_destroys_, [now](const Delayed& d) { return !d.object || d.due <= now + 1e-6; });

    bool any = false;
    // Callbacks may queue more destructions, so this repeats until both queues stay empty.
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        auto comps = std::move(component_destroy_queue_);
        component_destroy_queue_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) {
                destroy_component_now(*c);
                any = true;
            }
        auto objs = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& r : objs)
            if (Object* o = r.get()) {
                destroy_now(*o);
                any = true;
            }
    }
    if (any) compact_lists();
}

void World::destroy_component_now(Component& c) {
    c.destroy_pending_ = true;
    hierarchy_changed();
    // An enabled component hears on_disable before on_destroy; one that never awoke hears no
    // on_destroy.
    if (c.enable_notified_) {
        c.enable_notified_ = false;
        unindex_enabled(c);
        c.on_disable();
    }
    if (c.awoken_) c.on_destroy();
    scheduler_.stop_all(c);
    c.mark_destroyed();
}

void World::destroy_now(Object& o) {
    o.destroy_pending_ = true;
    hierarchy_changed();
    // A copy, because each child removes itself from children_ as it goes. Children go before
    // their parent's components, the last child first.
    const std::vector<Object*> kids = o.children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) destroy_now(**it);
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!c.alive()) continue;
        destroy_component_now(c);
    }
    // Parent and moved_ hold plain pointers, which must be gone before compact_lists frees the
    // object.
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    if (o.placement_noted_) std::erase(moved_, &o);
    o.placement_noted_ = false;
    o.mark_destroyed();
}

void World::compact_lists() {
    auto dead = [](Component* c) { return !c || !c->alive(); };
    // The update lists come first: their test reads the components, which the erasures below free.
    std::erase_if(updaters_, dead);
    std::erase_if(fixed_updaters_, dead);
    std::erase_if(late_updaters_, dead);
    for (auto& o : objects_)
        if (o->alive()) std::erase_if(o->components_, [](const auto& c) { return !c->alive(); });
    std::erase_if(objects_, [](const auto& o) { return !o->alive(); });
}

void World::take_moved(std::vector<Object*>& out) {
    out.clear();
    // The swap hands the caller's emptied storage to moved_ for reuse. Clearing the flags lets the
    // objects be noted again.
    out.swap(moved_);
    for (Object* o : out) o->placement_noted_ = false;
}

void World::destroy_scene_objects() {
    std::vector<Ref<Object>> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->persistent_) roots.emplace_back(o.get());
    // Destroyed directly, not queued. A callback may already have destroyed a later root, which
    // its Ref then shows.
    for (auto& r : roots)
        if (Object* o = r.get()) destroy_now(*o);
    // Whatever the callbacks queued goes too.
    flush_destroyed();
    // The flush compacts only if it destroyed something itself, so the roots destroyed above need
    // this call.
    compact_lists();
    std::erase_if(delayed_destroys_, [](const Delayed& d) { return !d.object; });
    each_service([](Service& s) { s.scene_unloaded(); });
}

void World::notify_application_pause(bool paused) {
    if (paused == app_paused_) return;
    app_paused_ = paused;
    if (trace_.on()) trace_.emit("app", {{"paused", paused}});
    // Listeners are gathered before any is called, since a callback may change the lists; each is
    // checked again just before its turn.
    std::vector<Ref<Component>> listeners;
    for (auto& o : objects_)
        if (o->active_in_scene_ && !o->destroy_pending_)
            for (auto& c : o->components_)
                if (c->alive() && c->started_ && c->enabled_) listeners.emplace_back(c.get());
    for (auto& r : listeners)
        if (Component* c = r.get(); c && c->active_and_enabled()) c->on_application_pause(paused);
}

void World::notify_scene_loaded() {
    each_service([](Service& s) { s.scene_loaded(); });
}

}  // namespace ld
