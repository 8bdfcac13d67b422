// Component: a piece of behaviour or data attached to a GameObject.
//
// Hooks, called by the Engine: awake (at creation, or at first activation if created inactive),
// on_enable / on_disable, start (once, before the first update; on a scene load every awake runs before
// any start), update (each frame), fixed_update (each physics step), the trigger hooks, on_destroy.
// Ties between components are broken by the per-type execution order, then by creation order.
//
// Every concrete component declares FR_COMPONENT(Type) in its class and describes its fields in a
// static describe(TypeBuilder<Type>&); see reflect.hpp. The description drives the scene loader and copies.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace fr {

class Collider;
class ComponentType;
template <class T>
class TypeBuilder;

class Component : public Object {
public:
    Component() = default;
    bool destroy_pending() const { return destroy_pending_; }
    // False once the base on_trigger_stay ran: the type does nothing on a stay.
    bool hears_trigger_stay() const { return !no_trigger_stay_; }
    // The type's order, cached on first use (every sort and update-list insert asks).
    int execution_order() const { return order_known_ ? order_ : look_up_order(); }
    ~Component() override = default;

    virtual const ComponentType& component_type() const = 0;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Engine& engine() const { return owner_->engine(); }
    const std::string& tag() const { return owner_->tag(); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const { return enabled_ && owner_->active_in_hierarchy(); }

    template <class T>
    T* get_component() const { return owner_->get_component<T>(); }
    template <class T>
    T* get_component_in_parent() const { return owner_->get_component_in_parent<T>(); }

    // Starts a routine owned by this component and runs it up to its first wait.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();
    // A one-shot call after a delay of scaled time, dropped if this component dies first.
    void invoke(float delay, std::function<void()> call);

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    // The base versions of these (a stay comes every step) only note that the type has no per-frame work,
    // so the engine stops calling them.
    virtual void update() { no_update_ = true; }
    virtual void fixed_update() { no_fixed_update_ = true; }
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) { no_trigger_stay_ = true; }
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_destroy() {}

private:
    friend class Engine;
    friend class GameObject;
    friend class UpdateList;
    int look_up_order() const;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_called_ = false;  // on_enable ran and on_disable has not yet
    bool start_queued_ = false;
    bool destroy_pending_ = false;
    bool dying_ = false;  // being removed right now
    bool retired_ = false;  // destroyed with its tree in a sweep that has not yet freed it
    mutable int order_ = 0;
    mutable bool order_known_ = false;
    bool no_update_ = false;
    bool no_fixed_update_ = false;
    bool no_trigger_stay_ = false;
    std::uint8_t list_marks_[2] = {0, 0};  // in the engine's update lists (see UpdateList)
};

#define FR_COMPONENT(Type)                                                             \
public:                                                                                \
    static const ::fr::ComponentType& static_type();                                   \
    const ::fr::ComponentType& component_type() const override { return static_type(); } \
    static void describe(::fr::TypeBuilder<Type>& type);                               \
                                                                                       \
private:

// In the .cpp of a component: FR_DEFINE_COMPONENT(Type) followed by the body of describe().
#define FR_DEFINE_COMPONENT(Type)                                              \
    const ::fr::ComponentType& Type::static_type() {                           \
        static const ::fr::ComponentType type = ::fr::ComponentType::make<Type>(); \
        return type;                                                           \
    }                                                                          \
    void Type::describe(::fr::TypeBuilder<Type>& type)

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    add_component(std::move(component));
    return ref;
}

template <class T>
T* GameObject::get_component() const {
    for (auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (auto* t = o->get_component<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto* child : children_) {
        if (auto* t = child->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
}

}  // namespace fr
