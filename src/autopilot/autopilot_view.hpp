// TrackSight: what the autopilot sees of the track ahead, turned into a LaneGrid to plan on.
//
// It looks only at what a player can see: the pieces of the track (root objects with "bridge" and
// "button1Pos" children) and the tagged things on them (floors, "Hit" obstacles, coins, ice and fire,
// bridge and gate buttons, gates, bridges raised or lowered), the runner and where the track runs. It
// reads; it never changes the scene, the physics world or the random source, so a run it plays replays
// the same from its recorded input.
//
// Geometry: a row is a step along the level path, a column a sideways offset of the runner on its
// platform (the platform's local x). A cell stands where the runner would be: on the path at that
// distance, turned as the platform would be turned there (with the path, or facing 0, 90, 0 between the
// two "RotateTrigger"s of a turn). Floor is what the floor probe would find straight below; danger is the
// runner's trigger touching a "Hit" collider, with a margin.
//
// Switches: a raised blue colour bridge ("bridge1") or a closed blue-button bridge ("bridge3") is a switch
// whose "BlueButton" brings floor over the gap: the floor that bridge will give once it has turned to
// its open pose. A closed gate ("oven_gate" opened by "RedGB", "fridge_gate" by "BlueGB") is a switch
// whose button takes away the danger of its "Hit" child. A switch without a button in the piece is not
// one: its gap or gate simply stays.
//
// Choices: pieces are looked at once per scene pass (their layout never changes), what is on them at
// every look (coins go, bridges turn, tags change); things that move along the track by more than a
// unit after the first look are placed where they first stood.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

#include "autopilot/autopilot_plan.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/shapes.hpp"

namespace fr {

class Collider;
class PathComponent;
class PathFollowerBase;
class SwerveMovement;

struct SightSettings {
    float row_step = 0.3f;     // along the path
    float horizon = 24.0f;     // how far ahead
    float column_step = 0.1f;  // sideways
    float min_offset = -2.5f;  // the platform's sideways range
    float max_offset = 3.4f;
    float danger_margin = 0.15f;
};

// How much the things on the track are worth; the autopilot sets them from the ice gauge.
struct SightWeights {
    float coin = 1.0f;
    float ice = 4.0f;
    float fire = -6.0f;
    float ice_floor = 0.3f;    // per row on an ice floor
    float fire_floor = -2.0f;  // per row on a fire floor
};

class TrackSight {
public:
    explicit TrackSight(SightSettings settings = {});

    const SightSettings& settings() const { return settings_; }
    int columns() const { return columns_; }
    float column_offset(int column) const { return settings_.min_offset + column * settings_.column_step; }
    int nearest_column(float offset) const;

    // Forgets the pieces seen (a new scene pass).
    void clear();
    // Finds the runner, its platform and the level path; false when there is nothing to run on yet.
    bool look(const Engine& engine);

    // What look() found.
    float runner_distance() const { return runner_distance_; }  // the platform's distance along the path
    float runner_offset() const { return runner_offset_; }      // the runner's sideways offset
    float runner_speed() const { return runner_speed_; }        // along the path, units a second
    float path_length() const;

    // The stretch from the runner on, `rows` rows (fewer at the path's end). The grid's switch bits are
    // its own numbering for this stretch; already pressed switches come back in `pressed`.
    struct Ahead {
        LaneGrid grid;
        float first_distance = 0.0f;
        std::uint8_t pressed = 0;
        int switches = 0;
    };
    void ahead(const SightWeights& weights, Ahead& out);

    // World position of the runner at this distance and sideways offset.
    glm::vec3 runner_position(float distance, float offset) const;

private:
    struct Row {
        glm::vec3 base{0.0f};     // runner at offset 0
        glm::vec3 side{1, 0, 0};  // one unit of offset
        glm::vec3 along{0, 0, 1};
        glm::quat rotation{1, 0, 0, 0};  // the platform's
        float distance = 0.0f;
    };
    // The columns a collider's probe test found in one row, kept while the row and the shape stay.
    struct RowTouch {
        Row row;
        std::uint64_t columns = 0;
        bool known = false;
    };
    struct Seen {
        Ref<Collider> collider;
        float near = 0.0f, far = 0.0f;  // along the path, with slack
        float centre = 0.0f;
        int piece = 0;
        // Probe tests from earlier looks, by whole row steps from `touch_first`: a collider that stays put
        // touches the same cells of the same rows.
        physics::Shape touch_shape;
        float touch_reach = 0.0f;
        glm::vec3 touch_probe[3]{};  // probe_a_, probe_b_, (probe_radius_, 0, 0) of those tests
        int touch_first = 0;
        std::vector<RowTouch> touches;
        // The same for the floor it gives: columns first..last of each row, while the shape stays.
        struct FloorSpan {
            Row row;
            int first = 0, last = -1;
            bool known = false;
        };
        bool floor_known = false;
        physics::Shape floor_shape;
        int floor_first = 0;
        std::vector<FloorSpan> floors;
    };
    struct Switch {
        Ref<GameObject> state;  // bridge1, the first leaf of bridge3's pivot, or the gate's first child
        enum Kind { ColourBridge, LeafBridge, Gate } kind = ColourBridge;
        std::vector<Ref<Collider>> buttons;
        std::vector<physics::Shape> floors;  // the open bridge's floor
        // Each floor's near and far along the path, with slack, for the path they were found on.
        std::vector<std::pair<float, float>> floor_reach;
        const PathComponent* floor_path = nullptr;
        Ref<GameObject> gate;  // gates: the gate itself
        float near = 0.0f, far = 0.0f;
    };

    void scan(const Engine& engine);
    void scan_piece(GameObject& piece, int index);
    // `colliders`: the piece's, whose places along the path are in seen_ from `first_seen` on.
    void add_switch(GameObject& state, Switch::Kind kind, const char* button_tag, GameObject* gate,
                    const std::vector<Collider*>& colliders, std::size_t first_seen);
    bool solved(const Switch& s) const;
    void read_probe();  // probe_a_, probe_b_, probe_radius_ from the runner found by the last look
    glm::quat platform_rotation(float distance) const;
    // The same, from the path's rotation at that distance.
    glm::quat platform_rotation(float distance, const glm::quat& path_rotation) const;
    Row row_at(float distance) const;
    // The rows at `count` whole row steps along the path from `step` on, kept from look to look while what
    // places rows (the path, the turns' rule, the runner's place on its platform) stays the same: they
    // become the stretch's rows.
    void cache_rows(int step, int count);
    const Row& stretch_row(int i) const { return row_cache_[row_offset_ + static_cast<std::size_t>(i)]; }
    float along_path(const physics::Aabb& box, float* half_length) const;
    // Columns whose runner (probe widened by `reach`) may touch the box in this row.
    void column_span(const Row& row, const physics::Aabb& box, float reach, int& first, int& last) const;
    // The runner's probe in a row, widened by `reach`: turned with the row once, then put at any offset.
    struct RowProbe {
        glm::vec3 base, side, to_a, to_b;
        float radius;
        physics::Capsule at(float offset) const;
    };
    RowProbe probe(const Row& row, float reach) const;
    bool floor_below(glm::vec3 at, const physics::Shape& shape) const;

    // The steps of ahead(), in order: the rows of the stretch, the switches in reach, the floors the
    // colliders give and the switches promise, the margin at the floors' edges (which writes every cell),
    // what each collider brings to its cells besides.
    void place_rows(Ahead& out);
    void number_switches(Ahead& out);
    static Collider* live(const Seen& seen);  // its collider while it counts, else null
    // What a collider other than as floor brings to its cells (as floor it went into floor_ before).
    void mark_seen(Seen& seen, const SightWeights& weights, LaneGrid& grid);
    // Bit j: the probe at column j of row i, widened by `reach`, meets the shape.
    std::uint64_t touched_columns(Seen& seen, int i, const physics::Shape& shape, const physics::Aabb& box,
                                  float widen, float reach);
    // `seen`, when given, keeps each row's columns for the next look.
    void mark_floor(const physics::Shape& shape, std::uint8_t bit, float near, float far,
                    Seen* seen = nullptr);
    // The columns over which the floor probe of this row finds the shape (first > last: none).
    void floor_span(const Row& r, const physics::Shape& shape, const physics::Aabb& box,
                    const physics::Box* level_box, int& first, int& last) const;
    void erode_floors(LaneGrid& grid);
    void rows_over(float near, float far, int& first, int& last) const;  // the rows a stretch covers
    std::size_t rows_along(float near, float far) const;  // at most as many steps as a stretch covers
    float last_row_distance() const {  // of the look's far row
        return d0_ + static_cast<float>(row_count_ - 1) * settings_.row_step;
    }
    template <class Key>
    static int bit_of(const std::vector<std::pair<const Key*, int>>& bits, const Key* key);  // 0: none

    SightSettings settings_;
    int columns_ = 0;

    // What look() reads on the runner and its platform, found again only when either of them or the
    // runner's number of components changes.
    struct Parts {
        Ref<GameObject> runner, platform;
        std::size_t components = 0;
        Ref<PathFollowerBase> follower;
        Ref<SwerveMovement> movement;
        std::vector<Ref<Collider>> colliders;  // the runner's, in order
    };
    void find_parts(GameObject& runner, GameObject& platform);
    Parts parts_;

    // The runner, looked up at every look.
    Ref<GameObject> runner_;
    Ref<GameObject> platform_;
    Ref<PathComponent> path_;
    int end_of_path_ = 2;
    LayerMask floor_layers_;
    bool can_rotate_ = true;
    float runner_distance_ = 0.0f;
    float runner_offset_ = 0.0f;
    float runner_speed_ = 0.0f;
    glm::vec3 runner_local_{0.0f};             // the runner's place on the platform, offset aside
    glm::vec3 probe_a_{0.0f}, probe_b_{0.0f};  // trigger segment, platform frame, from the runner
    float probe_radius_ = 0.3f;

    // The track, scanned once per pass.
    bool scanned_ = false;
    std::vector<Seen> seen_;  // by near distance
    std::vector<Switch> switches_;
    std::vector<float> turns_;  // distances of "RotateTrigger"s ahead of the start, in order

    // Rows by whole steps from row_first_step_, and what they were placed with.
    std::vector<Row> row_cache_;
    int row_first_step_ = 0;
    const PathComponent* row_path_ = nullptr;
    int row_end_of_path_ = 0;
    bool row_can_rotate_ = true;
    glm::vec3 row_runner_local_{0.0f};

    // Work space of ahead(), kept from one look to the next.
    float d0_ = 0.0f;     // distance of the first row
    int first_step_ = 0;  // and its whole steps along the path
    int row_count_ = 0;
    std::size_t row_offset_ = 0;        // in row_cache_
    std::vector<std::uint8_t> floor_;   // per cell: bit 0 floor now, bit 1 + n once switch n is pressed
    std::vector<std::uint8_t> spread_;  // erode_floors(): a row of floor_, floor now as floor under all
    std::vector<std::uint16_t> head_;   // and its cells' floor and promise bytes
    // And the rows it made, by step modulo eroded_rows_, with the floor bytes they came from.
    int eroded_rows_ = 0;
    std::vector<LaneCell> eroded_cells_;
    std::vector<std::uint8_t> eroded_floor_;
    std::vector<int> eroded_step_;
    std::vector<Switch*> bits_;                                 // the stretch's switches, by bit
    std::vector<std::pair<const GameObject*, int>> gate_bits_;  // a gate's "Hit" child, its bit
    std::vector<std::pair<const Collider*, int>> button_bits_;  // a button's collider, its bit
};

}  // namespace fr
