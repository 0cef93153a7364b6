#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ld {

class World;

// A scene object: name, tag, layer, active flag, place in the hierarchy, transform and components.
// Objects are made and destroyed through the World; the world owns them.
class Object final : public Lifetime {
public:
    ~Object() override;

    World& world() const noexcept { return *world_; }

    const std::string& name() const noexcept { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const noexcept { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const noexcept { return tag_ == tag; }
    int layer() const noexcept { return layer_; }
    void set_layer(int layer) noexcept { layer_ = layer; }

    bool active_self() const noexcept { return active_self_; }
    // The object and all of its parents are active.
    bool active_in_scene() const noexcept { return active_in_scene_; }
    void set_active(bool active);

    Object* parent() const noexcept { return parent_; }
    const std::vector<Object*>& children() const noexcept { return children_; }
    // Re-parent; by default the world placement is kept and the local one recomputed.
    void set_parent(Object* parent, bool keep_world_placement = true);
    // A descendant by a path of names separated by '/'; ".." climbs to the parent.
    Object* find_child(std::string_view path) const;
    bool is_descendant_of(const Object& other) const noexcept;
    Object& root() noexcept;
    // Names from the root, separated by '/': how files and logs name this object.
    std::string path() const;

    // Transform.
    Vec3 local_position() const noexcept { return local_position_; }
    Quat local_rotation() const noexcept { return local_rotation_; }
    Vec3 local_scale() const noexcept { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_scale(Vec3 s);
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    void set_position_and_rotation(Vec3 p, Quat q);
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    const Mat4& local_to_world() const;
    Mat4 world_to_local() const { return glm::inverse(local_to_world()); }
    Vec3 transform_point(Vec3 p) const { return Vec3(local_to_world() * Vec4(p, 1.0f)); }
    Vec3 inverse_transform_point(Vec3 p) const { return Vec3(world_to_local() * Vec4(p, 1.0f)); }
    Vec3 transform_direction(Vec3 d) const { return rotation() * d; }
    void look_at(Vec3 target, Vec3 up = kUp);
    void translate(Vec3 world_delta) { set_position(position() + world_delta); }
    // Counts changes of the world placement (this object's or a parent's); physics syncs on it.
    uint64_t transform_version() const noexcept { return transform_version_; }
    // Engine side: while anyone watches it, a change of its world placement puts it once on the
    // world's list of moved objects (World::take_moved), so the physics world never has to look
    // at what stands still.
    void add_placement_watch() noexcept { ++placement_watchers_; }
    void remove_placement_watch() noexcept { --placement_watchers_; }
    // Engine side: while `watch` is the world's current local watch, changes of this object's own
    // local placement are counted (World::watched_local_changes).
    void watch_local(uint64_t watch) noexcept { local_watch_ = watch; }

    // Components.
    template <class T, class... Args>
    T& add_component(Args&&... args);
    Component& add_component(const TypeInfo& type);
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    // This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent() const;
    const std::vector<std::unique_ptr<Component>>& components() const noexcept { return components_; }

    // Marked static in its file: it never moves (the navigation bake and batching rely on it).
    bool is_static() const noexcept { return static_; }
    void set_static(bool s) noexcept { static_ = s; }

    bool destroy_pending() const noexcept { return destroy_pending_; }
    bool survives_scene_loads() const noexcept { return persistent_; }
    // Counts up in the order objects are made: the world keeps them in this order.
    uint64_t serial() const noexcept { return serial_; }

private:
    friend class World;
    friend class Component;
    explicit Object(World& world, std::string name);
    Component& attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t hooks);
    void mark_world_dirty();
    void refresh_active(bool parent_active);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_scene_ = true;
    bool destroy_pending_ = false;
    bool persistent_ = false;
    bool static_ = false;
    bool building_ = false;  // being built from a file: no callbacks until it is complete
    bool placement_noted_ = false;  // on the world's list of moved objects
    void note_local_change() noexcept;
    uint64_t local_watch_ = 0;
    uint16_t placement_watchers_ = 0;
    uint64_t serial_ = 0;    // order of creation: scene order
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};
    mutable Mat4 world_matrix_{1.0f};
    mutable bool world_dirty_ = true;
    uint64_t transform_version_ = 1;
};

template <class T, class... Args>
T& Object::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c), nullptr, hooks_of<T>());
    return ref;
}

template <class T>
T* Object::get_component() const {
    for (const auto& c : components_) {
        if (c->destroy_pending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroy_pending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* Object::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_scene_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (Object* child : children_)
        if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_in_scene_) return out;
    for (T* t : get_components<T>()) out.push_back(t);
    for (Object* child : children_)
        for (T* t : child->get_components_in_children<T>(include_inactive)) out.push_back(t);
    return out;
}

template <class T>
T* Object::get_component_in_parent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::get_component() const {
    return object_->get_component<T>();
}

}  // namespace ld
