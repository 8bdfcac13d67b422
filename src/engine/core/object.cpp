#include "engine/core/object.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/lanes.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/reflect.hpp"

namespace fr {

namespace {
std::uint64_t g_next_instance_id = 1;

// A matrix as four columns of lanes: glm's operations, element for element, so the matrices keep glm's
// bits in far fewer instructions.
struct Columns {
    Lanes c[4];
};

Columns columns_of(const glm::mat4& m) {
    Columns out;
    std::memcpy(&out, &m, sizeof out);
    return out;
}

void store(const Columns& from, glm::mat4& to) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof from);
}

// glm's mat4 * mat4: each column is a0 * b[0] + a1 * b[1] + a2 * b[2] + a3 * b[3], summed left to right.
Columns times(const Columns& a, const Columns& b) {
    Columns out;
    for (int j = 0; j < 4; ++j) {
        const Lanes col = b.c[j];
        out.c[j] = a.c[0] * col[0] + a.c[1] * col[1] + a.c[2] * col[2] + a.c[3] * col[3];
    }
    return out;
}

// glm::translate(mat4(1), p) * mat4_cast(q) * glm::scale(mat4(1), s), operation for operation.
Columns local_matrix(glm::vec3 p, glm::quat q, glm::vec3 s) {
    const Lanes e0{1.0f, 0.0f, 0.0f, 0.0f}, e1{0.0f, 1.0f, 0.0f, 0.0f}, e2{0.0f, 0.0f, 1.0f, 0.0f},
        e3{0.0f, 0.0f, 0.0f, 1.0f};
    const Columns translation{{e0, e1, e2, e0 * p.x + e1 * p.y + e2 * p.z + e3}};
    const Columns scale{{e0 * s.x, e1 * s.y, e2 * s.z, e3}};
    return times(times(translation, columns_of(glm::mat4_cast(q))), scale);
}

float wrap_degrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;  // fmod of a tiny negative can round up to 360
    return a;
}
}  // namespace

Object::Object()
    : token_(std::allocate_shared<LifeToken>(block_pool::Allocator<LifeToken>{})), id_(g_next_instance_id++) {
    token_->target = this;
}

Object::~Object() { token_->target = nullptr; }

glm::quat euler_to_quat(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 quat_to_euler(glm::quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for R = Ry * Rx * Rz: R12 = -sin x, R02 = sin y cos x, R22 = cos y cos x,
    // R10 = cos x sin z, R11 = cos x cos z.
    const float r12 = m[2][1];
    const float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)), wrap_degrees(glm::degrees(z))};
}

// ---------------------------------------------------------------- Transform

void Transform::set_local_position(glm::vec3 p) {
    local_position_ = p;
    local_dirty_ = true;
    mark_moved();
}

void Transform::set_local_rotation(glm::quat q) {
    const float len = glm::length(q);
    local_rotation_ = (len > 1e-12f && std::isfinite(len)) ? q / len : glm::quat(1, 0, 0, 0);
    local_dirty_ = true;
    mark_dirty();
}

void Transform::set_local_scale(glm::vec3 s) {
    local_scale_ = s;
    local_dirty_ = true;
    mark_moved();
}

void Transform::mark_moved() {
    ++placement_;
    mark_dirty();
}

void Transform::mark_dirty() {
    // Nothing worked out since the last change: the children are dirty already (and queued, if watched).
    if (position_dirty_) return;
    dirty_ = true;
    position_dirty_ = true;
    if (watched_ && !queued_) {
        queued_ = true;
        owner_->engine().moved_.push_back(owner_);
    }
    for (auto* child : owner_->children_) child->transform_.mark_moved();  // a turn above moves them
}

void Transform::refresh() const {
    if (!dirty_) return;
    // A parent's move leaves the local matrix as it was: only the product below is worked out again.
    if (local_dirty_) {
        store(local_matrix(local_position_, local_rotation_, local_scale_), local_);
        local_dirty_ = false;
    }
    const glm::mat4& local = local_;
    if (const GameObject* p = owner_->parent_) {
        const Transform& pt = p->transform_;
        pt.refresh();
        store(times(columns_of(pt.world_), columns_of(local)), world_);
        world_rotation_ = glm::normalize(pt.world_rotation_ * local_rotation_);
        world_scale_ = pt.world_scale_ * local_scale_;
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    world_position_ = glm::vec3(world_[3]);
    inverse_dirty_ = true;
    dirty_ = false;
    position_dirty_ = false;
}

// The last column of the local matrix is the position with -0 made +0 (the zeros the matrix products
// add to it), so the world position is the parent's matrix times that column, lane for lane as the full
// product works it out. A position or turn that is not finite takes the full way, which keeps its NaNs.
void Transform::refresh_position() const {
    if (!position_dirty_) return;
    const glm::vec3 p = local_position_;
    const glm::quat q = local_rotation_;
    if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(q.w + q.x + q.y + q.z)) {
        refresh();
        return;
    }
    const glm::vec3 column(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
    if (const GameObject* parent = owner_->parent_) {
        const Transform& pt = parent->transform_;
        pt.refresh();
        const Columns w = columns_of(pt.world_);
        const Lanes moved = w.c[0] * column.x + w.c[1] * column.y + w.c[2] * column.z + w.c[3] * 1.0f;
        world_position_ = glm::vec3(moved[0], moved[1], moved[2]);
    } else {
        world_position_ = column;
    }
    position_dirty_ = false;
}

const glm::mat4& Transform::inverse_world() const {
    refresh();
    if (inverse_dirty_) {
        inverse_ = glm::inverse(world_);
        inverse_dirty_ = false;
    }
    return inverse_;
}

glm::vec3 Transform::position() const {
    refresh_position();
    return world_position_;
}

glm::quat Transform::rotation() const {
    refresh();
    return world_rotation_;
}

glm::vec3 Transform::lossy_scale() const {
    refresh();
    return world_scale_;
}

const glm::mat4& Transform::local_to_world() const {
    refresh();
    return world_;
}

void Transform::set_position(glm::vec3 p) {
    if (const GameObject* parent = owner_->parent_) {
        set_local_position(glm::vec3(parent->transform_.inverse_world() * glm::vec4(p, 1)));
    } else {
        set_local_position(p);
    }
}

void Transform::set_rotation(glm::quat q) {
    if (const GameObject* parent = owner_->parent_) {
        set_local_rotation(glm::inverse(parent->transform_.rotation()) * glm::normalize(q));
    } else {
        set_local_rotation(q);
    }
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

void Transform::set_parent(Transform* new_parent, bool keep_world) {
    GameObject& self = *owner_;
    GameObject* target = new_parent ? &new_parent->game_object() : nullptr;
    if (target == self.parent_) return;
    for (GameObject* p = target; p; p = p->parent_) {
        if (p == &self) return;  // would make a cycle
    }
    const glm::vec3 world_pos = position();
    const glm::quat world_rot = rotation();
    const glm::vec3 world_scale = lossy_scale();

    Engine& engine = self.engine();
    const int counted = self.active_self_ ? 1 : 0;
    if (self.parent_) {
        auto& siblings = self.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &self));
        self.parent_->active_children_ -= counted;
    } else {
        engine.detach_root(self);
    }
    self.parent_ = target;
    ++engine.structure_generation_;
    if (target) {
        target->children_.push_back(&self);
        target->active_children_ += counted;
    } else {
        engine.attach_root(self);
    }
    dirty_ = false;  // force the walk below to reach every child
    position_dirty_ = false;
    mark_moved();
    if (keep_world) {
        set_position(world_pos);
        set_rotation(world_rot);
        if (target) {
            const glm::vec3 ps = target->transform_.lossy_scale();
            const glm::vec3 safe = glm::vec3(ps.x == 0 ? 1 : ps.x, ps.y == 0 ? 1 : ps.y, ps.z == 0 ? 1 : ps.z);
            set_local_scale(world_scale / safe);
        } else {
            set_local_scale(world_scale);
        }
    }
    engine.refresh_active(self, target ? target->active_in_hierarchy_ : true);
}

int Transform::child_count() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::child(int index) const {
    GameObject* c = owner_->child(index);
    return c ? &c->transform_ : nullptr;
}

Transform* Transform::find(std::string_view name) const {
    GameObject* c = owner_->find_child(name);
    return c ? &c->transform_ : nullptr;
}

int Transform::sibling_index() const {
    if (!owner_->parent_) return 0;
    const auto& s = owner_->parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), owner_) - s.begin());
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::reserve(std::size_t components, std::size_t children) {
    components_.reserve(components);
    children_.reserve(children);
}

void GameObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (parent_) parent_->active_children_ += active ? 1 : -1;
    engine_->on_active_changed(*this);
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

GameObject* GameObject::find_child(std::string_view name) const {
    for (auto* c : children_) {
        if (c->name_ == name && !c->destroy_pending_) return c;
    }
    return nullptr;
}

Component& GameObject::add_component(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    engine_->on_component_added(c);
    return c;
}

// ---------------------------------------------------------------- Component

int Component::look_up_order() const {
    order_ = component_type().order();
    order_known_ = true;
    return order_;
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine().on_enabled_changed(*this);
}

RoutineId Component::start_routine(Routine routine) { return engine().start_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { engine().stop_routine(id); }
void Component::stop_all_routines() { engine().stop_routines_of(*this); }
void Component::invoke(float delay, std::function<void()> call) { engine().invoke(*this, delay, std::move(call)); }

}  // namespace fr
