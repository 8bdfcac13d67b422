// Scene objects: the common Object base, GameObject and its Transform.
//
// A GameObject has a name, one tag, a layer (0-31), an active flag, a transform, components and ordered
// children. Objects are owned by the Engine; game code holds Ref<> handles to them, never raw pointers
// across frames. Rotations are quaternions with y up; Euler angles are degrees applied about z, then x,
// then y, and read back in [0, 360).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/block_pool.hpp"
#include "engine/core/ref.hpp"

namespace fr {

class Engine;
class Component;
class GameObject;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components come and go by the thousand with every level: their memory is recycled.
    static void* operator new(std::size_t size) { return block_pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { block_pool::release(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);
    }

    const std::shared_ptr<LifeToken>& life_token() const { return token_; }
    // Unique, increasing creation number; deterministic for the same run.
    std::uint64_t instance_id() const { return id_; }
    bool alive() const { return token_->target != nullptr; }

protected:
    void kill() { token_->target = nullptr; }

private:
    friend class Engine;
    std::shared_ptr<LifeToken> token_;
    std::uint64_t id_;
};

template <class T>
Ref<T>::Ref(T* target) {
    if (target) token_ = static_cast<Object*>(target)->life_token();
}

glm::quat euler_to_quat(glm::vec3 degrees);
glm::vec3 quat_to_euler(glm::quat q);  // each angle in [0, 360)

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& game_object() const { return *owner_; }

    glm::vec3 local_position() const { return local_position_; }
    glm::quat local_rotation() const { return local_rotation_; }
    glm::vec3 local_scale() const { return local_scale_; }
    void set_local_position(glm::vec3 p);
    void set_local_rotation(glm::quat q);  // normalised on the way in
    void set_local_scale(glm::vec3 s);
    glm::vec3 local_euler_angles() const { return quat_to_euler(local_rotation_); }
    void set_local_euler_angles(glm::vec3 degrees) { set_local_rotation(euler_to_quat(degrees)); }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossy_scale() const;
    void set_position(glm::vec3 p);
    void set_rotation(glm::quat q);
    glm::vec3 euler_angles() const { return quat_to_euler(rotation()); }
    void set_euler_angles(glm::vec3 degrees) { set_rotation(euler_to_quat(degrees)); }

    const glm::mat4& local_to_world() const;
    // Changes whenever the world position or scale may have changed: not when only this transform turns.
    // Lets a shape that a turn cannot change (a sphere about its centre) skip the matrix altogether.
    std::uint32_t placement() const { return placement_; }
    glm::mat4 world_to_local() const { return inverse_world(); }
    glm::vec3 transform_point(glm::vec3 p) const { return glm::vec3(local_to_world() * glm::vec4(p, 1)); }
    glm::vec3 inverse_transform_point(glm::vec3 p) const { return glm::vec3(world_to_local() * glm::vec4(p, 1)); }
    glm::vec3 transform_direction(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    Transform* parent() const;
    // Re-parents; with keep_world the world pose stays, otherwise the local pose does.
    void set_parent(Transform* parent, bool keep_world = true);
    int child_count() const;
    Transform* child(int index) const;  // nullptr when out of range
    Transform* find(std::string_view name) const;  // direct child by exact name
    int sibling_index() const;

private:
    friend class GameObject;
    friend class Engine;
    void mark_dirty();
    void mark_moved();  // mark_dirty, with the world position or scale possibly changed
    void refresh() const;
    // Only the world position, when it alone is asked for: the local and world matrices wait until
    // someone needs them. The same bits as refresh() gives.
    void refresh_position() const;
    const glm::mat4& inverse_world() const;  // inverted once per change of the world matrix

    GameObject* owner_;
    bool watched_ = false;  // someone wants to hear when this transform moves (see Engine::watch_moves)
    bool queued_ = false;   // listed in the engine's moved list
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1, 0, 0, 0};
    glm::vec3 local_scale_{1.0f};
    std::uint32_t placement_ = 0;

    mutable bool dirty_ = true;           // the world matrix, rotation and scale need working out again
    mutable bool position_dirty_ = true;  // so does the world position (never clean while a parent is dirty)
    mutable bool local_dirty_ = true;  // local_ no longer matches the local pose
    mutable glm::mat4 local_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool inverse_dirty_ = true;  // inverse_ no longer matches world_
    mutable glm::mat4 inverse_{1.0f};
    mutable glm::vec3 world_position_{0.0f};
    mutable glm::quat world_rotation_{1, 0, 0, 0};
    mutable glm::vec3 world_scale_{1.0f};
};

class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);  // clamped to 0..31

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // How many children have their own active flag on (whatever this object's state), kept as children
    // come, go and switch: a pool's holder tells how many are out without a walk.
    int active_child_count() const { return active_children_; }
    GameObject* child(int index) const;
    GameObject* find_child(std::string_view name) const;  // direct child by exact name

    // Room for this many components and children in all, when the builder knows them beforehand.
    void reserve(std::size_t components, std::size_t children);

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args>
    T& add_component(Args&&... args);
    Component& add_component(std::unique_ptr<Component> component);
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    template <class T>
    T* get_component_in_parent() const;  // itself first, then up the parents
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;  // itself first, depth first

    bool destroy_pending() const { return destroy_pending_; }
    bool kept_across_loads() const { return kept_; }

private:
    friend class Engine;
    friend class Transform;

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // the engine sets it once the object joins the scene
    bool destroy_pending_ = false;
    bool kept_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    int active_children_ = 0;  // see active_child_count
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    std::size_t slot_ = 0;  // index in the engine's object list
};

}  // namespace fr
