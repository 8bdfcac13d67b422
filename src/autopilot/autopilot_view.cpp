#include "autopilot/autopilot_view.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

#include "autopilot/probe_touch.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/bridge_color.hpp"
#include "game/player/character_control.hpp"
#include "game/player/path_follower.hpp"
#include "game/player/swerve_movement.hpp"

namespace fr {

namespace {

constexpr float kProbeHeight = 10.0f;  // the floor probe looks down from this far above the runner
constexpr float kSlack = 0.5f;         // along the path, around what a collider covers

// The open poses of the bridges, as the button rules turn them.
const glm::vec3 kLoweredBridge{0.0f, 0.0f, -82.5f};
const glm::vec3 kOpenPivot{0.0f, -15.0f, 0.0f};
const glm::vec3 kOpenLeaf{0.0f, 75.0f, 0.0f};

void collect_colliders(GameObject& object, std::vector<Collider*>& out) {
    for (const auto& c : object.components()) {
        if (auto* collider = dynamic_cast<Collider*>(c.get())) out.push_back(collider);
    }
    for (GameObject* child : object.children()) collect_colliders(*child, out);
}

// The entry kept for the row at whole step `step` in a list that starts at step `first`, grown either way
// as needed: rows stand at whole steps, so a row seen before comes back at the same step.
template <class Entry>
Entry& kept_at_step(std::vector<Entry>& kept, int& first, int step) {
    if (kept.empty()) first = step;
    if (step < first) {
        kept.insert(kept.begin(), static_cast<std::size_t>(first - step), Entry{});
        first = step;
    }
    const auto at = static_cast<std::size_t>(step - first);
    if (at >= kept.size()) kept.resize(at + 1);
    return kept[at];
}

// Sets `bit` in bytes first..last of a row, eight at a time while there are eight.
void set_bit(std::uint8_t* row, int first, int last, std::uint8_t bit) {
    const std::uint64_t spread = 0x0101010101010101ull * bit;
    int j = first;
    for (; j + 8 <= last + 1; j += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + j, sizeof word);
        word |= spread;
        std::memcpy(row + j, &word, sizeof word);
    }
    for (; j <= last; ++j) row[j] |= bit;
}

bool is_piece(const GameObject& root) {
    return root.find_child("bridge") != nullptr && root.find_child("button1Pos") != nullptr;
}

// World shape of a box collider with some objects above it turned to other local rotations.
std::optional<physics::Shape> posed_shape(const Collider& collider,
                                          const std::map<const GameObject*, glm::quat>& poses) {
    const auto* box = dynamic_cast<const BoxCollider*>(&collider);
    if (!box) return std::nullopt;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &collider.game_object(); o; o = o->parent()) chain.push_back(o);
    glm::mat4 world(1.0f);
    glm::quat rotation(1, 0, 0, 0);
    glm::vec3 scale(1.0f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = (*it)->transform();
        auto pose = poses.find(*it);
        const glm::quat local = pose != poses.end() ? pose->second : t.local_rotation();
        world = world * glm::translate(glm::mat4(1.0f), t.local_position()) * glm::mat4_cast(local) *
                glm::scale(glm::mat4(1.0f), t.local_scale());
        rotation = rotation * local;
        scale *= t.local_scale();
    }
    physics::Box shape;
    shape.center = glm::vec3(world * glm::vec4(box->center, 1.0f));
    shape.half_extents = glm::abs(box->size) * glm::abs(scale) * 0.5f;
    shape.rotation = glm::normalize(rotation);
    return physics::Shape{shape};
}

}  // namespace

TrackSight::TrackSight(SightSettings settings) : settings_(settings) {
    settings_.row_step = std::max(settings_.row_step, 0.05f);
    settings_.column_step = std::max(settings_.column_step, 0.01f);
    columns_ = 1 + static_cast<int>(std::floor(
                       (settings_.max_offset - settings_.min_offset) / settings_.column_step + 1e-3f));
}

int TrackSight::nearest_column(float offset) const {
    const int c = static_cast<int>(std::lround((offset - settings_.min_offset) / settings_.column_step));
    return std::clamp(c, 0, columns_ - 1);
}

void TrackSight::clear() {
    scanned_ = false;
    seen_.clear();
    switches_.clear();
    turns_.clear();
    runner_ = nullptr;
    platform_ = nullptr;
    path_ = nullptr;
    parts_ = {};
    row_cache_.clear();
    row_path_ = nullptr;
}

float TrackSight::path_length() const {
    return path_ ? path_->length() : 0.0f;
}

void TrackSight::find_parts(GameObject& runner, GameObject& platform) {
    parts_.runner = &runner;
    parts_.platform = &platform;
    parts_.components = runner.components().size();
    parts_.follower = platform.get_component<PathFollowerBase>();
    parts_.movement = runner.get_component<SwerveMovement>();
    parts_.colliders.clear();
    for (const auto& c : runner.components()) {
        if (auto* collider = dynamic_cast<Collider*>(c.get())) parts_.colliders.emplace_back(collider);
    }
}

bool TrackSight::look(const Engine& engine) {
    CharacterControl* control = CharacterControl::instance.get();
    if (!control) return false;
    GameObject& runner = control->game_object();
    GameObject* platform = runner.parent();
    if (!platform) return false;
    if (parts_.runner.get() != &runner || parts_.platform.get() != platform || !parts_.follower ||
        parts_.components != runner.components().size())
        find_parts(runner, *platform);
    PathFollowerBase* follower = parts_.follower.get();
    if (!follower || !follower->path || !follower->path->has_path()) return false;
    // Set again only when they change: a look is made every frame, and each set copies a shared token.
    if (runner_.get() != &runner) runner_ = &runner;
    if (platform_.get() != platform) platform_ = platform;
    if (path_.get() != follower->path.get()) path_ = follower->path;
    end_of_path_ = static_cast<int>(follower->endOfPath);
    if (SwerveMovement* movement = parts_.movement.get()) floor_layers_ = movement->floorLayer;
    can_rotate_ = control->canRotate;

    const VertexPath& path = *path_->path();
    runner_distance_ =
        path.resolve_distance(follower->distanceTravelled, static_cast<EndOfPath>(end_of_path_));
    const glm::vec3 local = runner.transform().local_position();
    runner_offset_ = local.x;
    runner_speed_ = follower->speed;
    runner_local_ = {0.0f, local.y, local.z};

    if (!scanned_) scan(engine);
    return true;
}

void TrackSight::read_probe() {
    // The runner's trigger, in the platform's frame from the runner. Only a plan needs it, so it is read
    // when one is made rather than at every look.
    if (!runner_ || !platform_) return;
    const glm::quat to_platform = glm::inverse(platform_->transform().rotation());
    const glm::vec3 at = runner_->transform().position();
    for (const Ref<Collider>& c : parts_.colliders) {
        Collider* collider = c.get();
        if (!collider || !collider->isTrigger || !collider->enabled()) continue;
        const physics::Shape shape = collider->world_shape();
        if (const auto* s = std::get_if<physics::Sphere>(&shape)) {
            probe_a_ = probe_b_ = to_platform * (s->center - at);
            probe_radius_ = s->radius;
        } else if (const auto* p = std::get_if<physics::Capsule>(&shape)) {
            probe_a_ = to_platform * (p->a - at);
            probe_b_ = to_platform * (p->b - at);
            probe_radius_ = p->radius;
        } else if (const auto* b = std::get_if<physics::Box>(&shape)) {
            probe_a_ = probe_b_ = to_platform * (b->center - at);
            probe_radius_ = std::max(b->half_extents.x, b->half_extents.z);
        }
        break;
    }
}

glm::quat TrackSight::platform_rotation(float distance) const {
    return platform_rotation(distance,
                             path_->rotation_at_distance(distance, static_cast<EndOfPath>(end_of_path_)));
}

glm::quat TrackSight::platform_rotation(float distance, const glm::quat& q) const {
    bool can = can_rotate_;
    for (float t : turns_) {
        if (t > runner_distance_ && t <= distance) can = !can;
    }
    static const glm::quat sideways = euler_to_quat({0.0f, 90.0f, 0.0f});
    if (!can) return sideways;
    const glm::quat yaw(q.w, 0.0f, q.y, 0.0f);
    const float n = glm::length(yaw);
    return n > 1e-6f ? yaw / n : glm::quat(1, 0, 0, 0);
}

TrackSight::Row TrackSight::row_at(float distance) const {
    Row row;
    row.distance = distance;
    // One look-up for the point, the direction and the rotation: rows are made by the thousand.
    const VertexPath::Frame f =
        path_->path()->frame_at_distance(distance, static_cast<EndOfPath>(end_of_path_));
    const glm::quat r = platform_rotation(distance, f.rotation);
    row.base = f.position + r * runner_local_;
    row.side = r * glm::vec3(1, 0, 0);
    row.along = f.direction;
    row.rotation = r;
    return row;
}

glm::vec3 TrackSight::runner_position(float distance, float offset) const {
    const Row row = row_at(distance);
    return row.base + row.side * offset;
}

float TrackSight::along_path(const physics::Aabb& box, float* half_length) const {
    const glm::vec3 centre = 0.5f * (box.min + box.max);
    const float d = path_->closest_distance(centre);
    const glm::vec3 t = path_->path()->direction_at_distance(d);
    const glm::vec3 half = 0.5f * (box.max - box.min);
    *half_length = std::abs(t.x) * half.x + std::abs(t.y) * half.y + std::abs(t.z) * half.z;
    return d;
}

void TrackSight::scan(const Engine& engine) {
    scanned_ = true;
    int index = 0;
    for (GameObject* root : engine.roots()) {
        if (is_piece(*root) && !root->destroy_pending()) scan_piece(*root, index++);
    }
    // A bridge's own colliders cover, along the path, both where they stand and where they will lie.
    for (const Switch& s : switches_) {
        if (s.kind == Switch::Gate) continue;
        for (Seen& seen : seen_) {
            const Collider* c = seen.collider.get();
            if (!c) continue;
            for (const GameObject* o = &c->game_object(); o; o = o->parent()) {
                if (o == s.state.get() || (s.kind == Switch::LeafBridge && o == s.state->parent())) {
                    seen.near = std::min(seen.near, s.near);
                    seen.far = std::max(seen.far, s.far);
                    break;
                }
            }
        }
    }
    // By near distance, the order they were found in between equals: their places are sorted, then each
    // is moved once.
    std::vector<std::size_t> order(seen_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return seen_[a].near < seen_[b].near; });
    std::vector<Seen> sorted;
    sorted.reserve(seen_.size());
    for (std::size_t k : order) sorted.push_back(std::move(seen_[k]));
    seen_ = std::move(sorted);
    std::sort(turns_.begin(), turns_.end());
}

void TrackSight::scan_piece(GameObject& piece, int index) {
    std::vector<Collider*> colliders;
    collect_colliders(piece, colliders);
    const std::size_t first_seen = seen_.size();  // the piece's colliders, in order, from here on
    for (Collider* c : colliders) {
        float half = 0.0f;
        const float d = along_path(c->bounds(), &half);
        if (c->game_object().compare_tag("RotateTrigger")) turns_.push_back(d);
        Seen& seen = seen_.emplace_back();
        seen.collider = c;
        seen.near = d - half - kSlack;
        seen.far = d + half + kSlack;
        seen.centre = d;
        seen.piece = index;
    }

    if (GameObject* bridge1 = piece.find_child("bridge1"); bridge1 && bridge1->active_in_hierarchy()) {
        const auto* colour = bridge1->get_component<BridgeColor>();
        if (!bridge1->compare_tag("Untagged") && colour && (colour->isBlue || colour->isRed)) {
            add_switch(*bridge1, Switch::ColourBridge, colour->isBlue ? "BlueButton" : "RedButton", nullptr,
                       colliders, first_seen);
        }
    }
    if (GameObject* bridge3 = piece.find_child("bridge3"); bridge3 && bridge3->active_in_hierarchy()) {
        GameObject* pivot = bridge3->child(1);
        if (pivot && pivot->child(0) && !pivot->child(0)->active_self()) {
            add_switch(*pivot->child(0), Switch::LeafBridge, "BlueButton", nullptr, colliders, first_seen);
        }
    }
    const std::pair<const char*, const char*> gates[] = {{"oven_gate", "RedGB"}, {"fridge_gate", "BlueGB"}};
    for (const auto& [name, button] : gates) {
        GameObject* gate = piece.find_child(name);
        if (gate && gate->child(0) && gate->child(0)->compare_tag("Hit")) {
            add_switch(*gate->child(0), Switch::Gate, button, gate, colliders, first_seen);
        }
    }
}

void TrackSight::add_switch(GameObject& state, Switch::Kind kind, const char* button_tag, GameObject* gate,
                            const std::vector<Collider*>& colliders, std::size_t first_seen) {
    Switch s;
    s.state = &state;
    s.kind = kind;
    s.gate = gate;
    float near = 1e30f, far = -1e30f;
    auto cover = [&](const physics::Aabb& box) {
        float half = 0.0f;
        const float d = along_path(box, &half);
        near = std::min(near, d - half - kSlack);
        far = std::max(far, d + half + kSlack);
    };
    for (std::size_t k = 0; k < colliders.size(); ++k) {
        Collider* c = colliders[k];
        if (c->game_object().compare_tag(button_tag)) {
            s.buttons.emplace_back(c);
            const Seen& seen = seen_[first_seen + k];  // where scan_piece() found it along the path
            near = std::min(near, seen.near);
            far = std::max(far, seen.far);
        }
    }
    if (s.buttons.empty()) return;  // nothing opens it

    std::map<const GameObject*, glm::quat> poses;
    std::vector<GameObject*> holders;
    if (kind == Switch::ColourBridge) {
        poses[&state] = euler_to_quat(kLoweredBridge);
        holders.push_back(&state);
    } else if (kind == Switch::LeafBridge) {
        GameObject* pivot = state.parent();
        poses[pivot] = euler_to_quat(kOpenPivot);
        for (int i = 0; i < 2; ++i) {
            if (GameObject* leaf = pivot->child(i)) {
                poses[leaf] = euler_to_quat(kOpenLeaf);
                holders.push_back(leaf);
            }
        }
    } else {
        cover(state.get_component<Collider>()
                  ? state.get_component<Collider>()->bounds()
                  : physics::Aabb{state.transform().position(), state.transform().position()});
    }
    for (GameObject* holder : holders) {
        std::vector<Collider*> parts;
        collect_colliders(*holder, parts);
        for (Collider* c : parts) {
            if (!floor_layers_.contains(c->layer())) continue;
            if (auto shape = posed_shape(*c, poses)) {
                s.floors.push_back(*shape);
                cover(physics::bounds(*shape));
            }
        }
    }
    s.near = near;
    s.far = far;
    switches_.push_back(std::move(s));
}

bool TrackSight::solved(const Switch& s) const {
    if (!s.state) return true;
    switch (s.kind) {
        case Switch::ColourBridge:
            return s.state->compare_tag("Untagged") || !s.state->active_in_hierarchy();
        case Switch::LeafBridge:
            return s.state->active_self();
        case Switch::Gate:
            return !s.state->compare_tag("Hit") || !s.gate || !s.gate->active_in_hierarchy();
    }
    return true;
}

void TrackSight::column_span(const Row& row, const physics::Aabb& box, float reach, int& first,
                             int& last) const {
    float lo = settings_.min_offset - 1.0f, hi = settings_.max_offset + 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float a = box.min[k] - reach - row.base[k];
        const float b = box.max[k] + reach - row.base[k];
        const float s = row.side[k];
        if (std::abs(s) < 1e-6f) {
            if (a > 0.0f || b < 0.0f) {
                first = 1;
                last = 0;
                return;
            }
            continue;
        }
        float x0 = a / s, x1 = b / s;
        if (x0 > x1) std::swap(x0, x1);
        lo = std::max(lo, x0);
        hi = std::min(hi, x1);
    }
    first = std::max(0, static_cast<int>(std::ceil((lo - settings_.min_offset) / settings_.column_step)));
    last = std::min(columns_ - 1,
                    static_cast<int>(std::floor((hi - settings_.min_offset) / settings_.column_step)));
}

TrackSight::RowProbe TrackSight::probe(const Row& row, float reach) const {
    return {row.base, row.side, row.rotation * probe_a_, row.rotation * probe_b_,
            std::max(0.01f, probe_radius_ + reach + 0.5f * settings_.row_step)};
}

physics::Capsule TrackSight::RowProbe::at(float offset) const {
    const glm::vec3 at = base + side * offset;
    return {at + to_a, at + to_b, radius};
}

bool TrackSight::floor_below(glm::vec3 at, const physics::Shape& shape) const {
    const physics::Ray ray{at + glm::vec3(0.0f, kProbeHeight, 0.0f), {0.0f, -1.0f, 0.0f}};
    return physics::raycast(ray, shape).has_value();
}

void TrackSight::ahead(const SightWeights& weights, Ahead& out) {
    out.pressed = 0;
    out.switches = 0;
    out.first_distance = runner_distance_;
    if (!path_ || !path_->has_path()) {
        out.grid.reset(0, 0);
        return;
    }
    read_probe();
    place_rows(out);
    number_switches(out);
    // Cleared row by row: a row is short, and so cleared with a few wide stores.
    const auto width = static_cast<std::size_t>(columns_);
    floor_.resize(static_cast<std::size_t>(row_count_) * width);
    for (int i = 0; i < row_count_; ++i) std::memset(&floor_[static_cast<std::size_t>(i) * width], 0, width);
    const float d_end = last_row_distance();
    // Floors first: erode_floors() then writes every cell whole, and the rest is added onto that.
    std::size_t in_reach = 0;
    for (Seen& seen : seen_) {
        if (seen.near > d_end) break;
        ++in_reach;
        if (seen.far < d0_) continue;
        if (Collider* c = live(seen); c && floor_layers_.contains(c->layer()))
            mark_floor(c->world_shape(), 1, seen.near, seen.far, &seen);
    }
    for (std::size_t n = 0; n < bits_.size(); ++n) {
        Switch& s = *bits_[n];
        if (s.floor_path != path_.get()) {  // where each floor lies along the path, found once per path
            s.floor_path = path_.get();
            s.floor_reach.clear();
            for (const physics::Shape& shape : s.floors) {
                float half = 0.0f;
                const float d = along_path(physics::bounds(shape), &half);
                s.floor_reach.emplace_back(d - half - kSlack, d + half + kSlack);
            }
        }
        for (std::size_t k = 0; k < s.floors.size(); ++k) {
            mark_floor(s.floors[k], static_cast<std::uint8_t>(2u << n), s.floor_reach[k].first,
                       s.floor_reach[k].second);
        }
    }
    erode_floors(out.grid);
    for (std::size_t k = 0; k < in_reach; ++k) {
        Seen& seen = seen_[k];
        if (seen.far < d0_) continue;
        mark_seen(seen, weights, out.grid);
    }
}

void TrackSight::place_rows(Ahead& out) {
    const float step = settings_.row_step;
    // Rows stand at whole steps along the path, so every look sees the same cells, to the bit.
    const int first = static_cast<int>(std::floor(runner_distance_ / step));
    d0_ = static_cast<float>(first) * step;
    first_step_ = first;
    out.first_distance = d0_;
    const float room = std::max(0.0f, path_->length() - d0_);
    const int rows = 1 + static_cast<int>(std::min(settings_.horizon, room) / step);
    out.grid.reshape(rows, columns_);  // erode_floors() writes every cell
    out.grid.set_origin(first);
    cache_rows(first, rows);
    row_offset_ = static_cast<std::size_t>(first - row_first_step_);
    row_count_ = rows;
}

void TrackSight::cache_rows(int step, int count) {
    if (row_path_ != path_.get() || row_end_of_path_ != end_of_path_ || row_can_rotate_ != can_rotate_ ||
        row_runner_local_ != runner_local_ || step < row_first_step_) {
        row_cache_.clear();
        row_path_ = path_.get();
        row_end_of_path_ = end_of_path_;
        row_can_rotate_ = can_rotate_;
        row_runner_local_ = runner_local_;
    }
    if (row_cache_.empty()) row_first_step_ = step;
    const auto end = static_cast<std::size_t>(step - row_first_step_ + count);
    while (row_cache_.size() < end) {
        const int next = row_first_step_ + static_cast<int>(row_cache_.size());
        row_cache_.push_back(row_at(static_cast<float>(next) * settings_.row_step));
    }
}

std::size_t TrackSight::rows_along(float near, float far) const {
    float span = std::min(far - near, path_length());
    if (!(span > 0.0f)) span = 0.0f;
    return static_cast<std::size_t>(span / settings_.row_step) + 2;
}

void TrackSight::rows_over(float near, float far, int& a, int& b) const {
    const float step = settings_.row_step;
    a = std::max(0, static_cast<int>(std::ceil((near - d0_) / step)));
    b = std::min(row_count_ - 1, static_cast<int>(std::floor((far - d0_) / step)));
}

void TrackSight::number_switches(Ahead& out) {
    // Switches in reach get this stretch's bits, nearest first; solved ones count as pressed.
    const float d_end = last_row_distance();
    bits_.clear();
    gate_bits_.clear();
    button_bits_.clear();
    for (Switch& s : switches_) {
        if (s.far < d0_ || s.near > d_end) continue;
        if (static_cast<int>(bits_.size()) == LaneGrid::kMaxSwitches) break;
        const int bit = 1 << bits_.size();
        bits_.push_back(&s);
        if (solved(s)) out.pressed |= static_cast<std::uint8_t>(bit);
        if (s.kind == Switch::Gate) gate_bits_.emplace_back(s.state.get(), bit);
        for (const auto& b : s.buttons) {
            if (b) button_bits_.emplace_back(b.get(), bit);
        }
    }
    out.switches = static_cast<int>(bits_.size());
}

template <class Key>
int TrackSight::bit_of(const std::vector<std::pair<const Key*, int>>& bits, const Key* key) {
    // The last one given wins, as a button shared by two switches belongs to the later.
    for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
        if (it->first == key) return it->second;
    }
    return 0;
}

void TrackSight::mark_floor(const physics::Shape& shape, std::uint8_t bit, float near, float far,
                            Seen* seen) {
    // Floor found by the probe: bit 0 now, bit (1 + n) once switch n is pressed.
    const int cols = columns_;
    const physics::Aabb box = physics::bounds(shape);
    const auto* level_box = std::get_if<physics::Box>(&shape);
    if (level_box && (level_box->rotation * glm::vec3(0, 1, 0)).y < 0.9999f) level_box = nullptr;
    if (seen && !(seen->floor_known && physics::same_bits(seen->floor_shape, shape))) {
        seen->floor_known = true;
        seen->floor_shape = shape;
        seen->floors.clear();
    }
    int a, b;
    rows_over(near, far, a, b);
    if (seen && seen->floors.empty()) seen->floors.reserve(rows_along(near, far));  // grown once
    for (int i = a; i <= b; ++i) {
        const Row& r = stretch_row(i);
        int first, last;
        if (seen) {
            // As with touched_columns(): a row at the same step and to the bit the same meets the same
            // columns.
            const int step = first_step_ + i;
            Seen::FloorSpan& span = kept_at_step(seen->floors, seen->floor_first, step);
            if (!span.known || std::memcmp(&span.row, &r, sizeof r) != 0) {
                span.row = r;
                floor_span(r, shape, box, level_box, span.first, span.last);
                span.known = true;
            }
            first = span.first;
            last = span.last;
        } else {
            floor_span(r, shape, box, level_box, first, last);
        }
        set_bit(&floor_[static_cast<std::size_t>(i * cols)], first, last, bit);
    }
}

void TrackSight::floor_span(const Row& r, const physics::Shape& shape, const physics::Aabb& box,
                            const physics::Box* level_box, int& first, int& last) const {
    first = 0;
    last = -1;
    if (box.min.y > r.base.y + kProbeHeight) return;
    physics::Aabb flat = box;
    flat.min.y = r.base.y - 1e6f;  // height does not matter for a ray from above
    flat.max.y = r.base.y + 1e6f;
    column_span(r, flat, 0.0f, first, last);
    if (level_box && first <= last) {
        // A box that only turns about y is hit from above exactly over its footprint.
        const glm::quat back = glm::conjugate(level_box->rotation);
        const glm::vec3 q0 = back * (r.base - level_box->center);
        const glm::vec3 qs = back * r.side;
        float lo = column_offset(first), hi = column_offset(last);
        for (int k : {0, 2}) {
            const float h = level_box->half_extents[k];
            if (std::abs(qs[k]) < 1e-6f) {
                if (std::abs(q0[k]) > h) lo = hi + 1.0f;
                continue;
            }
            float x0 = (-h - q0[k]) / qs[k], x1 = (h - q0[k]) / qs[k];
            if (x0 > x1) std::swap(x0, x1);
            lo = std::max(lo, x0);
            hi = std::min(hi, x1);
        }
        // Offsets grow with the column: the first and last inside [lo, hi] bound the run between.
        while (first <= last && !(column_offset(first) >= lo)) ++first;
        while (last >= first && !(column_offset(last) <= hi)) --last;
        return;
    }
    // A ray straight down meets a convex shape over one interval of offsets: found from its ends.
    auto below = [&](int j) { return floor_below(r.base + r.side * column_offset(j), shape); };
    while (first <= last && !below(first)) ++first;
    while (last > first && !below(last)) --last;
}

Collider* TrackSight::live(const Seen& seen) {
    Collider* c = seen.collider.get();
    if (!c || !c->is_active_and_enabled() || c->game_object().destroy_pending()) return nullptr;
    return c;
}

void TrackSight::mark_seen(Seen& seen, const SightWeights& weights, LaneGrid& grid) {
    Collider* c = live(seen);
    if (!c) return;
    const float step = settings_.row_step;

    const GameObject& object = c->game_object();
    const std::string& tag = object.tag();
    enum { None, Reward, Danger, Press } kind = None;
    float reward = 0.0f;
    bool per_row = false;  // floors reward each row; pickups only once, in their own row
    float reach = 0.0f;
    std::uint8_t bit = 0;
    if (tag == "Hit") {
        kind = Danger;
        reach = settings_.danger_margin;
        bit = static_cast<std::uint8_t>(bit_of(gate_bits_, &object));
    } else if (tag == "money" || tag == "Ice" || tag == "Fire") {
        kind = Reward;
        reward = tag == "money" ? weights.coin : tag == "Ice" ? weights.ice : weights.fire;
        if (reward < 0.0f) reach = 0.1f;  // give what costs a wider berth
    } else if (tag == "IcePath" || tag == "FirePath") {
        kind = Reward;
        reward = tag == "IcePath" ? weights.ice_floor : weights.fire_floor;
        per_row = true;
        if (reward < 0.0f) reach = 0.1f;
    } else if (const int pressed_by = bit_of<Collider>(button_bits_, c); pressed_by != 0) {
        kind = Press;
        bit = static_cast<std::uint8_t>(pressed_by);
        // A press must really happen: the trigger must reach well into the button, not just touch it.
        reach = -0.5f * step - 0.2f;
    }
    if (kind == None) return;

    const physics::Shape shape = c->world_shape();
    const physics::Aabb box = physics::bounds(shape);
    int a, b;
    rows_over(seen.near, seen.far, a, b);
    if (kind == Reward && !per_row) {
        a = b = static_cast<int>(std::lround((seen.centre - d0_) / step));
        if (a < 0 || a >= row_count_) return;
    }
    const float widen = probe_radius_ + std::max(0.0f, reach) + 0.5f * step +
                        std::max(glm::length(probe_a_), glm::length(probe_b_));
    const glm::vec3 probe_now[3] = {probe_a_, probe_b_, {probe_radius_, 0.0f, 0.0f}};
    const bool same_shape = seen.touch_reach == reach &&
                            std::memcmp(seen.touch_probe, probe_now, sizeof probe_now) == 0 &&
                            same_bits(seen.touch_shape, shape);
    if (!same_shape) {
        seen.touch_shape = shape;
        seen.touch_reach = reach;
        std::memcpy(seen.touch_probe, probe_now, sizeof probe_now);
        seen.touches.clear();
    }
    if (seen.touches.empty() && a < b) seen.touches.reserve(rows_along(seen.near, seen.far));  // grown once
    for (int i = a; i <= b; ++i) {
        std::uint64_t columns = touched_columns(seen, i, shape, box, widen, reach);
        for (; columns != 0; columns &= columns - 1) {
            const int j = std::countr_zero(columns);
            LaneCell& cell = grid.at(i, j);
            if (kind == Reward) {
                cell.reward += reward;
            } else if (kind == Press) {
                cell.triggers |= bit;
            } else if (bit) {
                cell.guarded |= bit;
            } else {
                cell.hazard = true;
            }
        }
    }
}

std::uint64_t TrackSight::touched_columns(Seen& seen, int i, const physics::Shape& shape,
                                          const physics::Aabb& box, float widen, float reach) {
    const Row& r = stretch_row(i);
    // `hint_first`..`hint_last`: the columns the row before touched (first > last: none known). Its ends
    // are tried first: from row to row the ends move by a column or none.
    auto test = [&](int hint_first, int hint_last) {
        int first, last;
        column_span(r, box, widen, first, last);
        // The probe slides sideways and both it and the shape are convex, so the offsets where they meet
        // are one interval. With a column abreast of the shape's centre inside it, its ends are found by
        // halving (between bounds the hint narrows, when it is near); else from the ends of the span
        // inwards.
        const RowProbe row_probe = probe(r, reach);
        auto touches = [&](int j) { return probe_touches(row_probe.at(column_offset(j)), shape); };
        if (first > last) return std::uint64_t{0};
        const glm::vec3 centre = 0.5f * (box.min + box.max);
        const int mid = std::clamp(nearest_column(glm::dot(centre - r.base, r.side)), first, last);
        if (touches(mid)) {
            int hi = mid;  // touches
            if (hint_first <= hint_last && hint_first >= first && hint_first < mid) {
                if (!touches(hint_first)) {
                    first = hint_first + 1;
                } else if (hint_first == first || !touches(hint_first - 1)) {
                    first = hi = hint_first;
                } else {
                    hi = hint_first - 1;
                }
            }
            while (first < hi) {
                const int m = (first + hi) / 2;
                if (touches(m))
                    hi = m;
                else
                    first = m + 1;
            }
            int lo = mid;  // touches
            if (hint_first <= hint_last && hint_last <= last && hint_last > mid) {
                if (!touches(hint_last)) {
                    last = hint_last - 1;
                } else if (hint_last == last || !touches(hint_last + 1)) {
                    last = lo = hint_last;
                } else {
                    lo = hint_last + 1;
                }
            }
            while (lo < last) {
                const int m = (lo + last + 1) / 2;
                if (touches(m))
                    lo = m;
                else
                    last = m - 1;
            }
        } else {
            if (sweep_misses(row_probe.at(column_offset(first)), row_probe.at(column_offset(last)), shape))
                return std::uint64_t{0};
            while (first <= last && !touches(first)) ++first;
            while (last > first && !touches(last)) --last;
        }
        std::uint64_t columns = 0;
        for (int j = first; j <= last; ++j) columns |= std::uint64_t{1} << j;
        return columns;
    };
    if (columns_ > 64) return test(0, -1);
    // Rows stand at whole steps, so a row seen before comes back at the same step (and, nearly always, the
    // same bits: those are compared, so a row that differs is tested afresh).
    const int step = first_step_ + i;
    RowTouch& touch = kept_at_step(seen.touches, seen.touch_first, step);
    if (!touch.known || std::memcmp(&touch.row, &r, sizeof r) != 0) {
        int hint_first = 0, hint_last = -1;
        const int before = step - 1 - seen.touch_first;
        if (before >= 0 && before < static_cast<int>(seen.touches.size())) {
            const RowTouch& prior = seen.touches[static_cast<std::size_t>(before)];
            if (prior.known && prior.columns != 0) {
                hint_first = std::countr_zero(prior.columns);
                hint_last = 63 - std::countl_zero(prior.columns);
            }
        }
        touch.row = r;
        touch.columns = test(hint_first, hint_last);
        touch.known = true;
    }
    return touch.columns;
}

// erode_floors() writes cells as their bytes, a zero reward being four zero bytes.
static_assert(std::is_trivially_copyable_v<LaneCell> && std::is_standard_layout_v<LaneCell>);
static_assert(sizeof(LaneCell) == 12 && offsetof(LaneCell, floor) == 0 && offsetof(LaneCell, promise) == 1 &&
              offsetof(LaneCell, hazard) == 2 && offsetof(LaneCell, guarded) == 3 &&
              offsetof(LaneCell, triggers) == 4 && offsetof(LaneCell, reward) == 8 && sizeof(bool) == 1 &&
              std::endian::native == std::endian::little && std::numeric_limits<float>::is_iec559);

void TrackSight::erode_floors(LaneGrid& grid) {
    // A cell is floor when its neighbours are too: a margin at the edges (the outer columns count as
    // their own neighbours). Floor once switch n is pressed needs each of the three to have floor now or
    // then: with floor now counting as floor under every switch, that is one AND of the three bytes.
    // The bytes are worked out for a whole row first (plain loops over bytes, which vectorise), then
    // written into the cells, each whole: this is what clears the grid for the rest of the look.
    // A row's cells follow from its floor bytes alone, so a row met at an earlier look at the same step with
    // the same bytes is copied from then, and a row with the bytes of the row before from that one.
    const int cols = columns_;
    const int rows = grid.rows();
    const auto width = static_cast<std::size_t>(cols);
    if (eroded_rows_ < rows) {  // room for every row of a stretch, each at its step modulo the room
        eroded_rows_ = rows;
        eroded_cells_.assign(static_cast<std::size_t>(rows) * width, LaneCell{});
        eroded_floor_.assign(static_cast<std::size_t>(rows) * width, 0);
        eroded_step_.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::min());
    }
    spread_.resize(width + 2);
    head_.resize(width);
    std::uint8_t* __restrict spread = spread_.data();  // one column of room each side
    std::uint16_t* __restrict head = head_.data();     // per column, a cell's first two bytes
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* __restrict row = &floor_[static_cast<std::size_t>(i) * width];
        const int step = grid.origin() + i;
        const std::size_t k = ring_slot(step, eroded_rows_);
        LaneCell* kept = &eroded_cells_[k * width];
        std::uint8_t* kept_floor = &eroded_floor_[k * width];
        LaneCell* cells = &grid.at(i, 0);
        if (eroded_step_[k] == step && std::memcmp(kept_floor, row, width) == 0) {
            std::memcpy(static_cast<void*>(cells), kept,
                        width * sizeof(LaneCell));  // kept from a look before
        } else if (i > 0 && std::memcmp(row - width, row, width) == 0) {
            // The row before has the same bytes (most of a plain stretch does): its cells are this one's.
            // What is kept for the step stays as it was, its cells still those of its bytes.
            std::memcpy(static_cast<void*>(cells), cells - width, width * sizeof(LaneCell));
        } else {
            for (int j = 0; j < cols; ++j) {
                const unsigned x = row[j];
                spread[j + 1] = static_cast<std::uint8_t>(x | ((0u - (x & 1u)) & 0xfeu));
            }
            spread[0] = spread[1];
            spread[cols + 1] = spread[cols];
            for (int j = 0; j < cols; ++j) {
                const unsigned b = spread[j] & spread[j + 1] & spread[j + 2];
                const unsigned floor = b & 1u;
                // None where there is floor now; elsewhere one of the three bytes was not spread, so the
                // AND holds only switches in reach.
                const unsigned promise = (b >> 1) & (floor - 1u);
                head[j] = static_cast<std::uint16_t>(floor | (promise << 8));
            }
            // Two cells are 24 bytes: the first's eight (floor and promise from head[], hazard, guarded,
            // triggers and the padding zero), its reward and the second's first four, the second's last
            // four and its reward.
            auto* out = reinterpret_cast<unsigned char*>(kept);
            int j = 0;
            for (; j + 1 < cols; j += 2, out += 2 * sizeof(LaneCell)) {
                const std::uint64_t words[3] = {head[j], std::uint64_t{head[j + 1]} << 32, 0};
                std::memcpy(out, words, sizeof words);
            }
            if (j < cols) {
                const std::uint64_t first = head[j];
                std::memcpy(out, &first, sizeof first);
                std::memset(out + sizeof first, 0, sizeof(LaneCell) - sizeof first);
            }
            std::memcpy(kept_floor, row, width);
            eroded_step_[k] = step;
            std::memcpy(static_cast<void*>(cells), kept, width * sizeof(LaneCell));
        }
    }
}

}  // namespace fr
