#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Service.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/WorldIo.h"

namespace ld {

// The components of one type in a list the world keeps (World::enabled_components), read as that
// type. Enabling or disabling components while walking it is not allowed.
template <class T>
class ComponentRange {
public:
    using Items = std::vector<Component*>;
    explicit ComponentRange(const Items& items) : items_(&items) {}
    class iterator {
    public:
        explicit iterator(Items::const_iterator it) : it_(it) {}
        T* operator*() const { return static_cast<T*>(*it_); }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return it_ != other.it_; }

    private:
        Items::const_iterator it_;
    };
    iterator begin() const { return iterator(items_->begin()); }
    iterator end() const { return iterator(items_->end()); }
    size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }

private:
    const Items* items_;
};

struct WorldConfig {
    std::string content_dir = LD_DEFAULT_CONTENT_DIR;
    std::string asset_dir = LD_DEFAULT_ASSET_DIR;
    std::string store_dir;  // empty: nothing is kept on disk
    uint64_t seed = 1;
    bool headless = true;   // no window, no GL, no sound device
    int quality = -1;       // a quality level fixed from outside (0 the lowest); -1: the game's
};

// One running game: its objects, time, input, random numbers, calls and sequences, the trace,
// the assets and the engine services; the scenes, templates and the persistent store through the
// file layer (WorldIo). Everything on one thread.
class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldConfig& config() const noexcept { return config_; }
    Time& time() noexcept { return time_; }
    const Time& time() const noexcept { return time_; }
    Input& input() noexcept { return input_; }
    Random& random() noexcept { return random_; }
    Trace& trace() noexcept { return trace_; }
    Scheduler& scheduler() noexcept { return scheduler_; }
    Assets& assets() noexcept { return assets_; }
    Store& store() noexcept { return io().store(); }
    SceneManager& scenes() noexcept { return io().scenes(); }

    // Services: made on first use unless added before.
    template <class S>
    S& service();
    template <class S>
    S* find_service() const;
    template <class S, class... Args>
    S& add_service(Args&&... args);

    // Objects.
    Object& create_object(std::string name = "Object", Object* parent = nullptr);
    // A copy of a template's whole hierarchy, placed in the world (or under `parent`, locally).
    Object* instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent = nullptr);
    Object* instantiate(const Template& t, Object* parent = nullptr);
    // Destroyed at the end of this frame, or once `delay` seconds of game time have passed.
    void destroy(Object& object, double delay = 0.0);
    void destroy(Component& component);
    // The object's root survives scene loads from now on.
    void keep_across_scene_loads(Object& object);

    const std::vector<std::unique_ptr<Object>>& objects() const noexcept { return objects_; }
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const;
    // The components of type T that are enabled on objects active in the scene, in scene order (as
    // find_objects_of_type lists them). The world keeps the list as components are enabled,
    // disabled and destroyed, so what the frame asks for each time (the drawing camera, the ears)
    // is found without walking the objects. A type is kept from the first time it is asked for.
    // Components whose destruction is pending stay listed until the end of the frame.
    template <class T>
    ComponentRange<T> enabled_components();
    Object* find_with_tag(std::string_view tag) const;
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    // "Player/Camera": a path of names from a root object; a bare name finds the first such root.
    Object* find(std::string_view path) const;

    // One frame of `real_dt` seconds: input, fixed steps, frame steps, calls and sequences,
    // destruction, scene loads, drawing.
    void step(double real_dt);

    // Loaders build many objects before any of them is told anything: between begin_build and
    // end_build new objects get no awake, enable or start; end_build then wakes them in order.
    void begin_build();
    void end_build();
    bool building() const noexcept { return build_depth_ > 0; }

    // Every problem found loading files, in order; each was also logged.
    std::vector<LoadIssue>& load_issues() noexcept { return io().load_issues(); }

    // The platform says the app left the foreground or the window lost focus (true), or came
    // back (false): every active component hears it at once. Repeats of the same state are dropped.
    void notify_application_pause(bool paused);
    bool application_paused() const noexcept { return app_paused_; }

    // Counts changes of which objects and components are active in the scene and how they hang
    // together (activation, enabling, components added or destroyed, parents): engine caches of
    // "what is there" (the interface's layout, physics' listeners) stay valid while it holds.
    uint64_t hierarchy_version() const noexcept { return hierarchy_version_; }
    void hierarchy_changed() noexcept { ++hierarchy_version_; }

    // Engine side: objects stamped with the current local watch (Object::watch_local) count each
    // change of their own local placement here; a new watch forgets the old stamps. The interface
    // learns so that no widget moved without looking at each.
    uint64_t begin_local_watch() noexcept { return ++local_watch_; }
    uint64_t watched_local_changes() const noexcept { return watched_local_changes_; }

    // Engine side: the watched objects whose world placement changed since the last call, each
    // once (Object::add_placement_watch), into `out` (whose room the world keeps for the next ones).
    void take_moved(std::vector<Object*>& out);

    // Engine side: scene loads.
    void destroy_scene_objects();
    void notify_scene_loaded();

private:
    friend class Object;
    friend class Component;
    void on_component_attached(Component& c);
    void activate(Object& o);
    void deactivate(Object& o);
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void run_pending_starts();
    void flush_destroyed();
    void destroy_now(Object& o);
    void destroy_component_now(Component& c);
    void compact_lists();
    template <class F>
    void each_service(F&& f);
    WorldIo& io() noexcept;

    struct EnabledIndex {
        std::type_index type;
        bool (*matches)(Component&);
        std::vector<Component*> items;  // scene order
    };
    EnabledIndex& enabled_index(std::type_index type, bool (*matches)(Component&));
    static bool in_scene_order(const Component* a, const Component* b);
    void index_enabled(Component& c);
    void unindex_enabled(Component& c);

    WorldConfig config_;
    Time time_;
    Input input_;
    Random random_;
    Trace trace_;
    Scheduler scheduler_;
    Assets assets_;
    std::unique_ptr<WorldIo> io_;
    int trace_log_listener_ = 0;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> updaters_, fixed_updaters_, late_updaters_;
    std::vector<Ref<Component>> pending_start_;
    std::vector<Ref<Object>> destroy_queue_;
    std::vector<Ref<Component>> component_destroy_queue_;
    struct Delayed {
        Ref<Object> object;
        double due;
    };
    std::vector<Delayed> delayed_destroys_;
    std::vector<Object*> built_;
    int build_depth_ = 0;
    uint64_t next_serial_ = 1;
    uint64_t hierarchy_version_ = 1;
    uint64_t local_watch_ = 0;
    uint64_t watched_local_changes_ = 0;
    std::vector<Object*> moved_;
    std::vector<std::unique_ptr<EnabledIndex>> enabled_;
    bool app_paused_ = false;

    struct ServiceSlot {
        const std::type_info* info;
        std::unique_ptr<Service> service;
    };
    std::vector<std::pair<std::type_index, ServiceSlot>> services_;
};

template <class S>
S* World::find_service() const {
    // The same type's record is one object in one program: comparing its address first spares the
    // name comparisons type_index makes between different types.
    const std::type_info& want = typeid(S);
    for (const auto& [type, s] : services_)
        if (s.info == &want) return static_cast<S*>(s.service.get());
    for (const auto& [type, s] : services_)
        if (type == std::type_index(want)) return static_cast<S*>(s.service.get());
    return nullptr;
}

template <class S, class... Args>
S& World::add_service(Args&&... args) {
    auto s = std::make_unique<S>(*this, std::forward<Args>(args)...);
    S& ref = *s;
    auto it = services_.begin();
    while (it != services_.end() && it->second.service->order() <= ref.order()) ++it;
    services_.emplace(it, std::type_index(typeid(S)), ServiceSlot{&typeid(S), std::move(s)});
    return ref;
}

template <class S>
S& World::service() {
    if (S* s = find_service<S>()) return *s;
    return add_service<S>();
}

template <class T>
ComponentRange<T> World::enabled_components() {
    static_assert(std::is_base_of_v<Component, T>);
    return ComponentRange<T>(
        enabled_index(std::type_index(typeid(T)), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; })
            .items);
}

template <class T>
T* World::find_object_of_type(bool include_inactive) const {
    for (const auto& o : objects_) {
        if (o->destroy_pending_ || (!include_inactive && !o->active_in_scene_)) continue;
        if (T* t = o->get_component<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::find_objects_of_type(bool include_inactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (o->destroy_pending_ || (!include_inactive && !o->active_in_scene_)) continue;
        for (T* t : o->get_components<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace ld
