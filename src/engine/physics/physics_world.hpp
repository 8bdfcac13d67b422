// PhysicsWorld: the engine service that simulates colliders and rigid bodies once per physics step and
// answers ray casts.
//
// One step, after every fixed_update:
//   1. colliders whose transform or settings changed since the last step take their new shape;
//   2. bodies that are not kinematic gain gravity, move, and are pushed out of static colliders
//      (non-trigger colliders without a body), parents before children;
//   3. trigger contacts: two colliders form a pair when they overlap, at least one is a trigger, at least
//      one has a body, they do not share a body and their layers collide. A new pair gets
//      on_trigger_enter, a continuing one on_trigger_stay every step, a pair that stopped overlapping
//      on_trigger_exit. Each hook runs on the enabled components of the collider's object and, when the
//      body sits on another object, of the body's object, and receives the other collider. Pairs run in
//      the order of their colliders' creation ids (lower first), the lower id's side first.
//   A pair one of whose colliders is disabled, deactivated or destroyed (destroy pending included) is
//   dropped without any hook, also in the middle of a step's hooks.
//
// Choices:
// - Layers: every layer collides with every layer until set_layer_collision says otherwise; the matrix
//   applies to pushes and trigger pairs. Ray casts filter by their own layer mask only.
// - Ray casts hit triggers unless asked not to, and a ray that starts inside a collider hits it at
//   distance 0 (see shapes.hpp). Equal distances go to the collider created first.
// - A body leaves its deepest contact first; of equally deep ones, the one against the static collider
//   created first. No result depends on the broad phase's tree order.
// - Every step starts by re-checking the colliders whose objects moved; a collider whose own fields
//   (centre, size) code changed takes its new shape when its object next moves or at the once-a-second
//   check of every collider's settings. Ray casts (with auto sync, the default) first re-check only the
//   colliders they could hit that moved within the last second of steps, so a scan of a thousand still
//   colliders is never paid per ray: a moving bridge or body is seen where it is now, while a collider that
//   stood still for a second and then moved is seen at its new place from the next step on (or after
//   sync_transforms()). With auto sync off, ray casts see the shapes of the last step or sync. A
//   collider whose new shape has the same bits as its last (a sphere spinning about its centre, as the
//   pickups do) has not moved; one that only its own turn touched (Transform::placement unchanged) and
//   that such a turn cannot change is not even re-worked.
// - Objects waiting for destruction are invisible to pairs and ray casts from the moment destroy is asked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/broad_phase.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace fr {

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the end of the frame at most
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld : public EngineService {
public:
    static inline const glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
    static constexpr float kDefaultFriction = 0.6f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    void fixed_step(float dt) override;

    // Nearest hit on the layers in `mask` within max_distance (infinity allowed). The direction need not be
    // unit length; a zero or non-finite direction hits nothing and logs a warning.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                      float max_distance = physics::kInfinity,
                                      LayerMask mask = LayerMask::all(), bool hit_triggers = true);
    // Whether raycast() with the same arguments would hit anything; stops at the first hit it meets.
    bool ray_hits(glm::vec3 origin, glm::vec3 direction, float max_distance = physics::kInfinity,
                  LayerMask mask = LayerMask::all(), bool hit_triggers = true);

    glm::vec3 gravity() const { return gravity_; }
    void set_gravity(glm::vec3 g) { gravity_ = g; }
    // Share of the speed lost into a surface that is also taken off the speed along it (Coulomb-like).
    float friction() const { return friction_; }
    void set_friction(float f) { friction_ = f < 0 ? 0 : f; }

    bool layers_collide(int a, int b) const;
    void set_layer_collision(int a, int b, bool collide);  // symmetric; bad layers are reported and ignored

    bool auto_sync() const { return auto_sync_; }
    void set_auto_sync(bool on) { auto_sync_ = on; }
    void sync_transforms();

    std::size_t collider_count() const { return live_entries_; }
    std::size_t body_count() const { return bodies_.size(); }
    std::size_t pair_count() const { return pairs_.size(); }

    // Called by Collider and Rigidbody as they are enabled and disabled.
    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);

private:
    // The collider's class, worked out once, so that its settings are compared without a virtual call.
    enum class Kind : std::uint8_t { Other, Box, Sphere, Capsule };
    struct Entry {
        Collider* collider = nullptr;  // nullptr: free slot
        Kind kind = Kind::Other;
        int proxy = -1;
        physics::Shape shape;
        physics::Aabb bounds;  // of `shape`, kept with it
        glm::mat4 matrix{0.0f};
        Collider::Params params{};
        std::uint32_t placement = 0;  // the transform's placement() when the shape was last worked out
        bool moving = false;          // listed in moving_
        int quiet_steps = 0;          // steps since its shape last changed, while moving
        // A body's collider only: the proxies whose fat boxes met `nearby_box` at the tree's revision
        // `nearby_revision` (0: none). While the revision holds and its box stays inside, its pairs are
        // looked for among these instead of in the whole tree.
        physics::Aabb nearby_box;
        std::uint64_t nearby_revision = 0;
        std::vector<int> nearby;
    };
    struct Pair {
        std::uint64_t first_id, second_id;  // creation ids, first < second
        Ref<Collider> first, second;
    };
    enum class Event { Enter, Stay, Exit };

    bool usable(const Collider* c) const;
    void refresh_structure();
    Rigidbody* find_body(const Collider& c) const;
    bool sync_entry(Entry& e);
    static Kind kind_of(const Collider& c);
    // Layer a's row of the collision matrix (none for a layer out of range), and whether it holds b.
    std::uint32_t layer_row(int a) const;
    static bool row_has(std::uint32_t row, int b);
    bool settings_or_place_changed(const Entry& e) const;
    void sync_and_track(int index);
    void sync_moving(LayerMask mask, bool hit_triggers);
    void move_bodies(float dt);
    void resolve_contacts(Rigidbody& body, const std::vector<int>& colliders);
    void update_pairs();
    std::optional<physics::Ray> prepare_ray(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                            LayerMask mask, bool hit_triggers);
    bool ray_target(const Collider* c, LayerMask mask, bool hit_triggers) const;
    void dispatch(Event kind, const Pair& pair);
    void warn_once(bool& flag, std::string_view text);

    Engine& engine_;
    physics::AabbTree tree_;
    std::vector<Entry> entries_;
    std::vector<int> free_entries_;
    std::size_t live_entries_ = 0;
    std::vector<int> moving_;  // entries whose shape changed lately
    // Per object, its registered colliders' entries in the order of its components: what a moved object
    // re-checks, without looking through its components.
    std::unordered_map<const GameObject*, std::vector<int>> object_entries_;
    std::vector<GameObject*> moved_objects_;  // scratch: the engine's moved list of this step
    static constexpr int kSweepSteps = 50;    // the settings check: once a second
    int steps_since_sweep_ = 0;

    std::vector<Rigidbody*> bodies_;  // registered; sorted by depth, then creation id, on refresh
    bool structure_dirty_ = true;
    // Per body (same order as bodies_): its colliders' entries, by collider creation id.
    std::vector<std::vector<int>> body_colliders_;

    std::vector<Pair> pairs_;  // sorted by (first_id, second_id)

    glm::vec3 gravity_ = kDefaultGravity;
    float friction_ = kDefaultFriction;
    std::array<std::uint32_t, 32> layer_matrix_;
    bool auto_sync_ = true;
    bool warned_direction_ = false;
    // The entry ray_hits last found: a floor probe mostly meets the same tile as the step before, and
    // any hit answers it, so that one is tried before the tree. -1: none yet.
    int last_hit_entry_ = -1;

    // Scratch buffers reused each step.
    std::vector<Pair> next_pairs_;
    std::vector<int> candidates_;
    std::vector<std::pair<Event, Pair>> events_;  // update_pairs(): this step's hooks, in order
    std::vector<glm::vec3> body_starts_;
    std::vector<std::shared_ptr<LifeToken>> hook_tokens_;
};

}  // namespace fr
