/*
 * Keeps a scene object's active state, its place in the hierarchy and its transform consistent
 * with each other. Local placement is the stored truth; the world matrix is a cache that is marked
 * dirty down the whole subtree on a change and rebuilt on the next read. The effective active flag
 * is likewise pushed from parent to children. Changes are reported to the World, which runs
 * activation and collects moved objects.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() = default;

void Object::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (world_->trace().on()) world_->trace().emit("active", {{"object", path()}, {"active", active}});
    refresh_active(parent_ ? parent_->active_in_scene_ : true);
}

void Object::refresh_active(bool parent_active) {
    const bool now_active = parent_active && active_self_;
    // Children depend on their parent only through this flag, so an unchanged flag ends the walk
    // here.
    if (now_active == active_in_scene_) return;
    active_in_scene_ = now_active;
    world_->hierarchy_changed();
    // The flag is still updated while building or awaiting destruction; only the world's
    // activation step is left out.
    if (!building_ && !destroy_pending_) {
        if (now_active)
            world_->activate(*this);
        else
            world_->deactivate(*this);
    }
    // Callbacks may re-parent; walk a copy.
    const std::vector<Object*> kids = children_;
    // The flag is read afresh for each child, so a callback that switches this object again is
    // seen by the remaining ones.
    for (Object* child : kids) child->refresh_active(active_in_scene_);
}

void Object::set_parent(Object* parent, bool keep_world_placement) {
    if (parent == parent_) return;
    assert(parent != this && !(parent && parent->is_descendant_of(*this)) && "a parent cannot be its own child");
    if (parent && parent->is_descendant_of(*this)) return;
    // World placement goes through the parent chain, so it has to be read before parent_ changes.
    const Vec3 world_pos = position();
    const Quat world_rot = rotation();
    const Vec3 world_scale = lossy_scale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    world_->hierarchy_changed();
    if (keep_world_placement) {
        if (parent_) {
            local_position_ = parent_->inverse_transform_point(world_pos);
            local_rotation_ = glm::normalize(glm::inverse(parent_->rotation()) * world_rot);
            const Vec3 ps = parent_->lossy_scale();
            // World scale 6 under a parent scale of 2 becomes 3. On an axis where the parent is 0,
            // no local scale could restore the old one, so it becomes 0.
            local_scale_ = Vec3(ps.x != 0 ? world_scale.x / ps.x : 0, ps.y != 0 ? world_scale.y / ps.y : 0,
                                ps.z != 0 ? world_scale.z / ps.z : 0);
        } else {
            local_position_ = world_pos;
            local_rotation_ = world_rot;
            local_scale_ = world_scale;
        }
    }
    mark_world_dirty();
    // Comes last, so activation callbacks already see the new parent and placement.
    refresh_active(parent_ ? parent_->active_in_scene_ : true);
}

// Each part is matched against direct children, and the first one not awaiting destruction wins.
// An empty path gives this object, "a//b" equals "a/b", "../Lamp" finds a sibling, and climbing
// above the root gives null.
Object* Object::find_child(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const Object* next = nullptr;
        for (const Object* c : cur->children_)
            if (c->name_ == part && !c->destroy_pending_) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Object*>(cur);
}

bool Object::is_descendant_of(const Object& other) const noexcept {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

Object& Object::root() noexcept {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

std::string Object::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void Object::mark_world_dirty() {
    world_dirty_ = true;
    ++transform_version_;
    // placement_noted_ keeps an object from being listed twice, however often it moves.
    if (placement_watchers_ && !placement_noted_) {
        placement_noted_ = true;
        world_->moved_.push_back(this);
    }
    // The walk doesn't stop at children that are already dirty, because their versions and
    // watchers must register this move too.
    for (Object* c : children_) c->mark_world_dirty();
}

void Object::note_local_change() noexcept {
    // 0 means not watched, and a number left from an earlier watch no longer matches, so it counts
    // nothing.
    if (local_watch_ && local_watch_ == world_->local_watch_) ++world_->watched_local_changes_;
}

// Setting a placement it already has changes nothing, so nothing below it is told of a move.
void Object::set_local_position(Vec3 p) {
    if (p == local_position_) return;
    local_position_ = p;
    note_local_change();
    mark_world_dirty();
}

void Object::set_local_rotation(Quat q) {
    // Normalised before the comparison, so the same rotation at another length is no change; the
    // negated quaternion still counts as one.
    q = glm::normalize(q);
    if (q == local_rotation_) return;
    local_rotation_ = q;
    note_local_change();
    mark_world_dirty();
}

void Object::set_local_scale(Vec3 s) {
    if (s == local_scale_) return;
    local_scale_ = s;
    note_local_change();
    mark_world_dirty();
}

const Mat4& Object::local_to_world() const {
    if (world_dirty_) {
        // Scale applies first, then rotation, then translation. The parent's call refreshes its
        // own cache first, so a read cleans the chain upwards.
        Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                     glm::scale(Mat4(1.0f), local_scale_);
        world_matrix_ = parent_ ? parent_->local_to_world() * local : local;
        world_dirty_ = false;
    }
    return world_matrix_;
}

Vec3 Object::position() const { return Vec3(local_to_world()[3]); }

Quat Object::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

// Multiplies per axis and ignores rotation. Under a parent scaled (2,1,1), a child turned 90
// degrees about Z reports x = 2 although its y axis is the stretched one.
Vec3 Object::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

void Object::set_position(Vec3 p) {
    set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

void Object::set_rotation(Quat q) {
    set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Object::set_position_and_rotation(Vec3 p, Quat q) {
    const Vec3 lp = parent_ ? parent_->inverse_transform_point(p) : p;
    const Quat lq = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    // Both parts are compared and stored together, so a combined move raises the version once, not
    // twice.
    if (lp == local_position_ && lq == local_rotation_) return;
    local_position_ = lp;
    local_rotation_ = lq;
    note_local_change();
    mark_world_dirty();
}

// A target at the object's own position yields the identity rotation.
void Object::look_at(Vec3 target, Vec3 up) { set_rotation(look_rotation(target - position(), up)); }

Component& Object::add_component(const TypeInfo& type) {
    assert(type.create && "abstract component types cannot be added");
    return attach(type.create(), &type, type.hooks);
}

Component& Object::attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t hooks) {
    c->object_ = this;
    const Component& added = *c;
    // The templated add passes no type, so it is looked up by the component's dynamic class and
    // stays null when that class is not registered.
    c->type_ = type ? type : Registry::instance().find(typeid(added));
    c->hooks_ = hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->hierarchy_changed();
    // The component is linked, typed and owned by now, so the world can use it fully. `ref`
    // survives growth of the vector, which moves only the pointers.
    world_->on_component_attached(ref);
    return ref;
}

}  // namespace ld
