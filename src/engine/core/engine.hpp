// Engine: owns the scene, time, input, the log, the seeded random source, the preference store and the
// services (physics, tweens, ...), and runs one frame at a time in a fixed order:
//
//   input -> pending starts -> physics steps (0..n, fixed 0.02 s of scaled time; each: fixed_update,
//   then the services' fixed step: rigid bodies, triggers) -> pending starts -> update -> routines and
//   delayed calls -> services' late step (tweens) -> pending destroys -> scene load -> preference
//   store's end of frame (writes when due) -> render
//
// A frame's delta is capped at 1/3 s so a stall never causes a burst of catch-up steps. The engine never
// reads a wall clock: the caller passes each frame's duration (real or simulated); only the preference
// store reads one, to space its writes, which the game never sees.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/base/random.hpp"
#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/update_list.hpp"
#include "engine/input/input.hpp"

namespace fr {

class Engine;

// A subsystem the frame loop calls at its fixed points. Services are created on first use and live as
// long as the engine (they survive scene loads).
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void input_step() {}             // after input is applied (UI clicks are handled here)
    virtual void fixed_step(float /*dt*/) {} // once per physics step, after fixed_update
    virtual void late_step() {}              // after routines (tweens)
    virtual void before_scene_unload() {}
    virtual void after_scene_load() {}
};

using SceneBuilder = std::function<void(Engine&)>;

namespace detail {
int next_service_slot();
// A small number per service type, the same in every engine of the process: where an engine keeps
// its pointer to that service, so a look-up costs an index, not a scan comparing type names.
template <class T>
int service_slot() {
    static const int slot = next_service_slot();
    return slot;
}
}  // namespace detail

struct EngineConfig {
    std::uint64_t seed = 1;
    std::unique_ptr<PrefsBackend> prefs;  // memory-only when empty
    // Builds the backend once the engine's log exists (the file backend reports through it).
    std::function<std::unique_ptr<PrefsBackend>(Log&)> make_prefs;
};

class Engine {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;
    // Waits compare against accumulated frame times; this keeps 90 frames of 1/60 s from landing a hair
    // short of 1.5 s.
    static constexpr double kTimeEpsilon = 1e-6;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frame loop
    void frame(float unscaled_dt);
    void set_render_hook(std::function<void()> hook) { render_hook_ = std::move(hook); }
    void set_input_source(InputSource* source) { input_source_ = source; }
    InputSource* input_source() const { return input_source_; }
    // Every applied input event is also handed here (the recorder).
    void set_input_observer(std::function<void(const InputEvent&)> fn) { input_observer_ = std::move(fn); }
    // Events applied at the start of the next frame, after those of the input source.
    void queue_input(InputEvent e) { queued_input_.push_back(std::move(e)); }
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // Someone looks at the frames: work that only feeds a picture (a figure's pose, the camera's moments,
    // decoration's motion, burst pieces) runs. A headless host turns it off; what the game does next never
    // depends on it.
    bool presenting() const { return presenting_; }
    void set_presenting(bool on) { presenting_ = on; }

    // --- time
    double time() const { return time_; }               // scaled, since start, kept across scene loads
    double unscaled_time() const { return unscaled_time_; }
    float delta_time() const { return in_fixed_step_ ? fixed_step_ : delta_; }
    float unscaled_delta_time() const { return unscaled_delta_; }
    float fixed_delta_time() const { return fixed_step_; }
    // The physics step in scaled seconds, kFixedStep unless a slow motion shortens it so the world still
    // steps as often per real second and moves every frame. Kept within [kFixedStep / 8, kFixedStep].
    void set_fixed_step(float s);
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
    int frame_count() const { return frame_count_; }

    // Pointer coordinate space in pixels (origin top-left); the window or --screen sets it.
    glm::ivec2 screen_size() const { return screen_size_; }
    void set_screen_size(glm::ivec2 size) { screen_size_ = glm::max(size, glm::ivec2(1)); }

    // --- shared facilities
    Log& log() { return log_; }
    Random& random() { return random_; }
    PrefsStore& prefs() { return *prefs_; }
    InputState& input() { return input_; }
    TypeRegistry& types() { return types_; }

    template <class T>
    T& service();  // created on first use: T(Engine&)
    template <class T>
    T* find_service() const;

    // --- objects
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // Copies of object trees with every described field; references inside the tree point into the copy.
    GameObject& instantiate(const GameObject& original);  // same world pose, a root
    GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);  // world pose given
    GameObject& instantiate_local(const GameObject& original, Transform& parent);  // template's local pose
    void destroy(GameObject& object);  // at the end of the frame, with its children
    void destroy(Component& component);
    void keep_across_loads(GameObject& object);  // makes it a root first

    GameObject* find_object(std::string_view name) const;  // active objects only
    template <class T>
    T* find_object_of_type() const;  // active and enabled components only
    template <class T>
    std::vector<T*> find_objects_of_type() const;
    std::vector<GameObject*> roots() const;
    std::size_t object_count() const { return objects_.size(); }
    // Every live component in creation order, active or not (a renderer sorts them by type in one pass),
    // and a count that changes whenever a component joins or leaves that list. Inside the destroy hooks
    // of a batch of trees (a scene unload, a frame's destroys) it still holds the trees already gone
    // until the batch ends; the look-ups by type skip them.
    const std::vector<Component*>& components() const { return components_; }
    std::uint64_t components_generation() const { return components_generation_; }
    // Changes whenever what a walk up the parents could find may have changed: a component joined or
    // left, a destroy was asked for (look-ups skip those) or an object changed parents. Components that
    // cache what they found up there compare against it.
    std::uint64_t structure_generation() const { return structure_generation_; }

    // Move watching: a watched object is listed each time its world pose may have changed (its own or
    // a parent's transform was set, or it was re-parented), so a physics world re-checks only those
    // instead of every collider every step.
    void watch_moves(GameObject& object);
    void take_moved(std::vector<GameObject*>& out);  // the list since the last call; clears it

    // --- scenes
    int add_scene(SceneBuilder builder);
    void load_scene(int index);      // at the end of this frame
    bool scene_load_pending() const { return pending_scene_.has_value(); }
    void load_scene_now(int index);  // at once (start-up, tests)
    int scene_index() const { return scene_index_; }
    int scene_count() const { return static_cast<int>(scenes_.size()); }
    // While building, awake is held back until the whole batch exists (then all awakes run in order).
    void begin_batch() { ++batch_depth_; }
    void end_batch();

    // --- routines (normally through Component::start_routine)
    RoutineId start_routine(Component& owner, Routine routine);
    void stop_routine(RoutineId id);
    void stop_routines_of(const Component& owner);
    std::size_t routine_count() const { return routines_.size(); }
    void invoke(Component& owner, float delay, std::function<void()> call);

    // Internal hooks used by GameObject / Component.
    void on_component_added(Component& c);
    void on_active_changed(GameObject& o);
    void on_enabled_changed(Component& c);

private:
    struct RoutineEntry {
        RoutineId id;
        Routine::Handle handle;
        Component* owner;
        std::shared_ptr<LifeToken> owner_token;
        WaitKind kind = WaitKind::None;
        double target = 0;
        std::uint64_t start_frame = 0;
        std::function<bool()> predicate;
        bool dead = false;
    };
    struct DelayedCall {
        std::shared_ptr<LifeToken> owner;
        double target;
        std::uint64_t start_frame;
        std::function<void()> call;
    };

    template <class Fn>
    void for_each_service(Fn fn);
    template <class T>
    T& add_service();
    template <class T>
    T* look_up_service(std::size_t slot) const;
    void apply_input();
    void flush_starts();
    void run_fixed_steps();
    void run_updates();
    void run_routines();
    void run_delayed_calls();
    void flush_destroys();
    void do_scene_load(int index);

    void refresh_active(GameObject& o, bool parent_active);
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void unlist(Component& c);  // switched off: out of the update walks until switched on again
    void awake_component(Component& c);
    void destroy_now(GameObject& o);
    // Destroys the trees in order (a scene unload: the kept ones stay when asked), each tree's hooks
    // exactly as destroy_now runs them, but the engine's lists are purged and the memory freed once for
    // all of them: per tree that purge would cost the whole scene again. A frame's destroys go the same way.
    void destroy_trees_now(std::vector<GameObject*> roots, bool keep_kept);
    // The hooks and the cut of one tree: afterwards it is out of the scene, its handles are dead and
    // its components are skipped by look-ups; its objects join `freed`, leaves first.
    void retire_tree(GameObject& root, std::vector<GameObject*>& freed);
    void sweep_retired(const std::vector<GameObject*>& freed);  // purges the lists, frees `freed`
    void collect_subtree(GameObject& o, std::vector<GameObject*>& out);
    void destroy_component_now(Component& c);
    void unlist_component(Component& c);  // out of components_
    void attach_root(GameObject& o);
    void detach_root(GameObject& o);
    bool resume(RoutineEntry& r);
    void accept_wait(RoutineEntry& r);
    // The per-type list of the current component list, read from it only as far as a look-up needed.
    struct TypedComponents;
    template <class T>
    TypedComponents& typed_cache() const;
    // Reads on through the component list, adding those of type T; with to_first_live it stops after
    // the first active and enabled one (true when it found one).
    template <class T>
    bool scan_more(TypedComponents& cache, bool to_first_live) const;
    // What a copy made: each original next to its copy, and the copied components.
    struct CopyMap {
        std::vector<std::pair<const Object*, Object*>> copies;
        std::vector<Component*> components;
    };
    void remap_into_copy(CopyMap& map);
    GameObject& copy_tree(const GameObject& original, GameObject* parent, CopyMap& map);

    friend class Transform;
    friend class GameObject;

    Log log_;
    Random random_;
    std::unique_ptr<PrefsStore> prefs_;
    InputState input_;
    InputSource* input_source_ = nullptr;
    std::function<void(const InputEvent&)> input_observer_;
    std::vector<InputEvent> queued_input_;
    TypeRegistry types_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // every object, owner of all
    std::vector<GameObject*> root_list_;
    std::vector<Component*> components_;  // every live component, creation order
    bool components_by_id_ = true;        // components_ is in id order too (each joined after its creation)
    // Per-type lists for find_object(s)_of_type, started again when the component list changes and
    // filled as far as the look-ups read, so cameras and managers can be looked up every frame without
    // walking the whole scene, and a manager found early in a fresh scene costs no walk to its end.
    struct TypedComponents {
        std::uint64_t generation = ~std::uint64_t{0};
        std::vector<Component*> list;  // those of the type among components_[0, scanned)
        std::size_t scanned = 0;
    };
    mutable std::unordered_map<std::type_index, TypedComponents> typed_components_;
    std::uint64_t components_generation_ = 0;
    std::uint64_t structure_generation_ = 0;
    std::vector<GameObject*> moved_;  // watched objects whose world pose may have changed
    // The switched-on components that update / fixed-update.
    UpdateList updaters_{0};
    UpdateList fixed_updaters_{1};
    std::vector<Component*> pending_awake_;
    std::vector<Component*> pending_start_;
    std::vector<std::shared_ptr<LifeToken>> pending_destroy_;
    int batch_depth_ = 0;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId next_routine_id_ = 1;
    std::vector<DelayedCall> delayed_;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;  // creation order
    mutable std::vector<EngineService*> service_by_slot_;  // see detail::service_slot
    // The services whose type has a per-frame or per-step hook of its own, one list per hook in creation
    // order, filled as services are made: a frame calls only these, not every service's empty base hook.
    std::vector<EngineService*> input_steppers_;
    std::vector<EngineService*> fixed_steppers_;
    std::vector<EngineService*> late_steppers_;

    std::vector<SceneBuilder> scenes_;
    int scene_index_ = -1;
    std::optional<int> pending_scene_;

    std::function<void()> render_hook_;
    bool quit_requested_ = false;
    bool presenting_ = true;

    double time_ = 0, unscaled_time_ = 0, fixed_accumulator_ = 0;
    float fixed_step_ = kFixedStep;
    float delta_ = 0, unscaled_delta_ = 0, time_scale_ = 1;
    int frame_count_ = 0;
    glm::ivec2 screen_size_{720, 1280};
    // Counts frames begun; a wait started during or before frame N is first checked in frame N+1.
    std::uint64_t frame_serial_ = 0;
    bool in_fixed_step_ = false;
};

// Game code asks for its services every frame: the look-up of a known one is an index and a test, the
// rest (the first look-up, the creation) stays out of line.
template <class T>
T& Engine::service() {
    if (auto* s = find_service<T>()) return *s;
    return add_service<T>();
}

template <class T>
T& Engine::add_service() {
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    services_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    // A hook the type does not declare itself (or inherit from a class that does) is the empty base one.
    if constexpr (!std::is_same_v<decltype(&T::input_step), void (EngineService::*)()>)
        input_steppers_.push_back(&ref);
    if constexpr (!std::is_same_v<decltype(&T::fixed_step), void (EngineService::*)(float)>)
        fixed_steppers_.push_back(&ref);
    if constexpr (!std::is_same_v<decltype(&T::late_step), void (EngineService::*)()>)
        late_steppers_.push_back(&ref);
    return ref;
}

template <class T>
T* Engine::find_service() const {
    const auto slot = static_cast<std::size_t>(detail::service_slot<T>());
    if (slot < service_by_slot_.size()) {
        if (EngineService* s = service_by_slot_[slot]) return static_cast<T*>(s);
    }
    return look_up_service<T>(slot);
}

template <class T>
T* Engine::look_up_service(std::size_t slot) const {
    for (auto& [type, s] : services_) {
        if (type != std::type_index(typeid(T))) continue;
        if (slot >= service_by_slot_.size()) service_by_slot_.resize(slot + 1, nullptr);
        service_by_slot_[slot] = s.get();
        return static_cast<T*>(s.get());
    }
    return nullptr;
}

template <class T>
Engine::TypedComponents& Engine::typed_cache() const {
    TypedComponents& cache = typed_components_[std::type_index(typeid(T))];
    if (cache.generation != components_generation_) {
        cache.list.clear();
        cache.scanned = 0;
        cache.generation = components_generation_;
    }
    return cache;
}

template <class T>
bool Engine::scan_more(TypedComponents& cache, bool to_first_live) const {
    while (cache.scanned < components_.size()) {
        Component* c = components_[cache.scanned++];
        if (c->retired_ || !dynamic_cast<T*>(c)) continue;
        cache.list.push_back(c);
        if (to_first_live && c->is_active_and_enabled()) return true;
    }
    return false;
}

template <class T>
T* Engine::find_object_of_type() const {
    TypedComponents& cache = typed_cache<T>();
    for (auto* c : cache.list) {
        if (c->is_active_and_enabled()) return dynamic_cast<T*>(c);
    }
    // The list so far holds no live one: read on only as far as the first.
    if (scan_more<T>(cache, true)) return dynamic_cast<T*>(cache.list.back());
    return nullptr;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
    TypedComponents& cache = typed_cache<T>();
    scan_more<T>(cache, false);
    std::vector<T*> out;
    for (auto* c : cache.list) {
        if (c->is_active_and_enabled()) out.push_back(dynamic_cast<T*>(c));
    }
    return out;
}

}  // namespace fr
