#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

namespace fr {

namespace {
// Contacts shallower than this are left alone, so a resting body is not nudged by rounding.
constexpr float kContactSlop = 1e-6f;
// Deepest-first push-outs per body and step: enough for a floor and a wall or two.
constexpr int kContactPasses = 4;
// A collider that has not moved for this many steps leaves the list that ray casts re-check.
constexpr int kSettleSteps = 50;
// How far round a body's collider update_pairs gathers the proxies it then picks from, step after step.
constexpr float kNearbyMargin = 2.0f;

int depth_of(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

bool valid_layer(int l) {
    return l >= 0 && l < 32;
}

// A sphere on its object's origin, whose centre has no zero coordinate, comes out of a turn of its object
// with the same bits: the turn only multiplies zeros, and adding a zero of either sign to a number that
// is not zero leaves it as it was. (A zero coordinate could change its sign.)
bool turn_proof(const physics::Shape& shape, const Collider::Params& params) {
    const auto* sphere = std::get_if<physics::Sphere>(&shape);
    return sphere && params[0] == 0.0f && params[1] == 0.0f && params[2] == 0.0f &&
           sphere->center.x != 0.0f && sphere->center.y != 0.0f && sphere->center.z != 0.0f;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), tree_(0.1f) {
    layer_matrix_.fill(0xffffffffu);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& e : entries_) {
        if (!e.collider) continue;
        e.collider->world_ = nullptr;
        e.collider->entry_ = -1;
        e.collider->body_ = nullptr;
    }
    for (auto* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::warn_once(bool& flag, std::string_view text) {
    if (flag) return;
    flag = true;
    engine_.log().warning(text);
}

// ---------------------------------------------------------------- layers

std::uint32_t PhysicsWorld::layer_row(int a) const {
    return valid_layer(a) ? layer_matrix_[static_cast<std::size_t>(a)] : 0u;
}

bool PhysicsWorld::row_has(std::uint32_t row, int b) {
    return valid_layer(b) && ((row >> b) & 1u);
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    return row_has(layer_row(a), b);
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (!valid_layer(a) || !valid_layer(b)) {
        engine_.log().warning("Layer collision " + std::to_string(a) + "-" + std::to_string(b) +
                              " ignored: layers are 0 to 31");
        return;
    }
    auto set = [&](int x, int y) {
        auto& row = layer_matrix_[static_cast<std::size_t>(x)];
        if (collide) {
            row |= 1u << y;
        } else {
            row &= ~(1u << y);
        }
    };
    set(a, b);
    set(b, a);
}

// ---------------------------------------------------------------- registration

bool PhysicsWorld::usable(const Collider* c) const {
    return c && c->world_ == this && !c->destroy_pending() && c->is_active_and_enabled();
}

// Registered bodies are few: an object's components are looked through only when two of them sit on it.
Rigidbody* PhysicsWorld::find_body(const Collider& c) const {
    for (const GameObject* o = &c.game_object(); o; o = o->parent()) {
        Rigidbody* found = nullptr;
        int on_object = 0;
        for (Rigidbody* b : bodies_) {
            if (&b->game_object() == o) found = b, ++on_object;
        }
        if (on_object == 1) return found;
        if (on_object == 0) continue;
        for (const auto& comp : o->components()) {  // the first in component order
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    int slot;
    if (!free_entries_.empty()) {
        slot = free_entries_.back();
        free_entries_.pop_back();
    } else {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.collider = &c;
    e.kind = kind_of(c);
    e.params = c.params();
    e.matrix = c.transform().local_to_world();
    e.placement = c.transform().placement();
    e.shape = c.world_shape();
    e.bounds = physics::bounds(e.shape);
    e.proxy = tree_.insert(e.bounds, static_cast<std::uint32_t>(slot));
    c.world_ = this;
    c.entry_ = slot;
    // Kept in component order (creation order), as a walk over the components would meet them.
    std::vector<int>& own = object_entries_[&c.game_object()];
    const auto at = std::find_if(own.begin(), own.end(), [&](int j) {
        return entries_[static_cast<std::size_t>(j)].collider->instance_id() > c.instance_id();
    });
    own.insert(at, slot);
    engine_.watch_moves(c.game_object());
    c.body_ = find_body(c);
    if (c.body_) structure_dirty_ = true;
    ++live_entries_;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this) return;
    Entry& e = entries_[static_cast<std::size_t>(c.entry_)];
    tree_.remove(e.proxy);
    if (e.moving) std::erase(moving_, c.entry_);
    if (auto own = object_entries_.find(&c.game_object()); own != object_entries_.end()) {
        std::erase(own->second, c.entry_);
        if (own->second.empty()) object_entries_.erase(own);
    }
    e = Entry{};
    free_entries_.push_back(c.entry_);
    --live_entries_;
    const std::uint64_t id = c.instance_id();
    std::erase_if(pairs_, [id](const Pair& p) { return p.first_id == id || p.second_id == id; });
    if (c.body_) structure_dirty_ = true;
    c.world_ = nullptr;
    c.entry_ = -1;
    c.body_ = nullptr;
}

void PhysicsWorld::add(Rigidbody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    bodies_.push_back(&b);
    structure_dirty_ = true;
    // Only colliders at or below the body's object can change hands.
    std::vector<GameObject*> stack{&b.game_object()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& comp : o->components()) {
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this)
                c->body_ = find_body(*c);
        }
        for (auto* child : o->children()) stack.push_back(child);
    }
}

void PhysicsWorld::remove(Rigidbody& b) {
    if (b.world_ != this) return;
    b.world_ = nullptr;
    std::erase(bodies_, &b);
    b.index_ = -1;
    structure_dirty_ = true;
    for (auto& e : entries_) {
        if (e.collider && e.collider->body_ == &b) e.collider->body_ = find_body(*e.collider);
    }
}

void PhysicsWorld::refresh_structure() {
    if (!structure_dirty_) return;
    std::vector<std::pair<int, Rigidbody*>> order;
    order.reserve(bodies_.size());
    for (auto* b : bodies_) order.emplace_back(depth_of(b->game_object()), b);
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return x.second->instance_id() < y.second->instance_id();
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
        bodies_[i] = order[i].second;
        bodies_[i]->index_ = static_cast<int>(i);
    }
    body_colliders_.resize(bodies_.size());
    for (auto& list : body_colliders_) list.clear();
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        const Collider* c = entries_[j].collider;
        if (c && c->body_)
            body_colliders_[static_cast<std::size_t>(c->body_->index_)].push_back(static_cast<int>(j));
    }
    for (auto& list : body_colliders_) {
        std::sort(list.begin(), list.end(), [this](int x, int y) {
            return entries_[static_cast<std::size_t>(x)].collider->instance_id() <
                   entries_[static_cast<std::size_t>(y)].collider->instance_id();
        });
    }
    structure_dirty_ = false;
}

// ---------------------------------------------------------------- shapes

bool PhysicsWorld::sync_entry(Entry& e) {
    const Transform& t = e.collider->transform();
    const Collider::Params p = e.collider->params();
    if (t.placement() == e.placement && p == e.params && turn_proof(e.shape, e.params)) return false;
    const glm::mat4& m = t.local_to_world();
    e.placement = t.placement();
    if (std::memcmp(&m, &e.matrix, sizeof m) == 0 && p == e.params) return false;
    e.matrix = m;
    e.params = p;
    const physics::Shape shape = e.collider->world_shape();
    // A sphere spinning about its centre (a pickup) keeps its shape: it has not moved for pairs or rays.
    if (physics::same_bits(shape, e.shape)) return false;
    const physics::Aabb before = e.bounds;
    e.shape = shape;
    e.bounds = physics::bounds(e.shape);
    const physics::Aabb& after = e.bounds;
    const std::uint64_t revision = tree_.revision();
    tree_.move(e.proxy, after, 0.5f * ((after.min + after.max) - (before.min + before.max)));
    // Its own re-insertion leaves every other proxy where it was: what it found round itself still holds.
    if (e.nearby_revision == revision) e.nearby_revision = tree_.revision();
    return true;
}

PhysicsWorld::Kind PhysicsWorld::kind_of(const Collider& c) {
    const std::type_info& type = typeid(c);
    if (type == typeid(BoxCollider)) return Kind::Box;
    if (type == typeid(SphereCollider)) return Kind::Sphere;
    if (type == typeid(CapsuleCollider)) return Kind::Capsule;
    return Kind::Other;
}

// Whether params() could differ from e.params, read straight from the fields of the three kinds of
// collider. Equal bytes are equal settings; bytes that differ while the values compare equal (a zero's
// sign) only send the collider through sync_entry, which then finds nothing to do. (e.params always
// comes from the same collider's params(), so its unused places hold zeros.)
bool PhysicsWorld::settings_or_place_changed(const Entry& e) const {
    const Collider& c = *e.collider;
    if (c.transform().placement() != e.placement) return true;
    const float* p = e.params.data();
    auto same = [](const auto& field, const float* stored) {
        return std::memcmp(&field, stored, sizeof field) == 0;
    };
    switch (e.kind) {
        case Kind::Box:
            return !same(c.center, p) || !same(static_cast<const BoxCollider&>(c).size, p + 3);
        case Kind::Sphere:
            return !same(c.center, p) || !same(static_cast<const SphereCollider&>(c).radius, p + 3);
        case Kind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            return !same(c.center, p) || !same(capsule.radius, p + 3) || !same(capsule.height, p + 4) ||
                   static_cast<float>(capsule.direction) != p[5];
        }
        case Kind::Other:
            break;
    }
    return c.params() != e.params;
}

void PhysicsWorld::sync_and_track(int index) {
    Entry& e = entries_[static_cast<std::size_t>(index)];
    if (!sync_entry(e)) return;
    e.quiet_steps = 0;
    if (!e.moving) {
        e.moving = true;
        moving_.push_back(index);
    }
}

void PhysicsWorld::sync_transforms() {
    engine_.take_moved(moved_objects_);
    for (GameObject* o : moved_objects_) {
        const auto own = object_entries_.find(o);
        if (own == object_entries_.end()) continue;
        for (int j : own->second) sync_and_track(j);
    }
    // Once a second, what the moved list cannot tell: a collider whose own fields (centre, size) were
    // changed by code, or a sphere whose skipped turn left its transform stale, so that a later move of
    // its place was never listed. Every other collider's transform has been listed whenever it changed,
    // so comparing the place counter and the settings finds every shape that could differ.
    if (++steps_since_sweep_ >= kSweepSteps) {
        steps_since_sweep_ = 0;
        const std::size_t count = entries_.size();  // re-checks add and remove no entries
        for (std::size_t j = 0; j < count; ++j) {
            const Entry& e = entries_[j];
            if (e.collider && settings_or_place_changed(e)) sync_and_track(static_cast<int>(j));
        }
    }
    std::erase_if(moving_, [this](int j) {
        Entry& e = entries_[static_cast<std::size_t>(j)];
        if (++e.quiet_steps <= kSettleSteps) return false;
        e.moving = false;
        return true;
    });
}

// Only colliders the ray could hit: the others' shapes cannot change its answer, and the step's start
// re-checks them anyway.
void PhysicsWorld::sync_moving(LayerMask mask, bool hit_triggers) {
    for (int j : moving_) {
        Entry& e = entries_[static_cast<std::size_t>(j)];
        if (ray_target(e.collider, mask, hit_triggers)) sync_entry(e);
    }
}

// ---------------------------------------------------------------- step

void PhysicsWorld::fixed_step(float dt) {
    refresh_structure();
    sync_transforms();
    move_bodies(dt);
    update_pairs();
}

void PhysicsWorld::move_bodies(float dt) {
    // Each body moves from where it stood at the start of the step, so a parent body's move does not drag
    // a child body along. Only bodies the world moves need that start: a kinematic body's transform is
    // left to be worked out by whoever reads it.
    auto moves = [](const Rigidbody& b) {
        return !b.isKinematic && !b.destroy_pending() && b.is_active_and_enabled();
    };
    std::vector<glm::vec3>& start = body_starts_;
    start.resize(bodies_.size());
    bool any_moves = false;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!moves(*bodies_[i])) continue;
        start[i] = bodies_[i]->transform().position();
        any_moves = true;
    }

    for (std::size_t i = 0; any_moves && i < bodies_.size(); ++i) {
        Rigidbody& b = *bodies_[i];
        if (!moves(b)) continue;
        glm::vec3 v = b.velocity;
        if (!std::isfinite(v.x + v.y + v.z)) {
            engine_.log().warning("Rigidbody on '" + b.game_object().name() +
                                  "' had a non-finite velocity; set to zero");
            v = glm::vec3(0.0f);
        }
        if (b.useGravity) v += gravity_ * dt;
        if (b.drag > 0) v *= std::max(0.0f, 1.0f - b.drag * dt);
        b.velocity = v;
        const glm::vec3 target = start[i] + v * dt;
        if (target != b.transform().position()) b.transform().set_position(target);
        resolve_contacts(b, body_colliders_[i]);
    }
    // With no body moved, a body's collider can only have changed where the step's start does not look
    // (its settings, or its place under a skipped spin): the same test as the once-a-second check.
    for (const auto& list : body_colliders_) {
        for (int k : list) {
            if (any_moves || settings_or_place_changed(entries_[static_cast<std::size_t>(k)]))
                sync_and_track(k);
        }
    }
}

// Of equally deep contacts the one against the static collider created first wins (for one static
// collider, the body's collider created first), so the choice never depends on the broad phase's order.
void PhysicsWorld::resolve_contacts(Rigidbody& body, const std::vector<int>& colliders) {
    for (int pass = 0; pass < kContactPasses; ++pass) {
        physics::Contact best{{0, 1, 0}, kContactSlop};
        bool found = false;
        std::uint64_t best_id = 0;
        for (int k : colliders) {
            const Collider* c = entries_[static_cast<std::size_t>(k)].collider;
            if (c->isTrigger || !usable(c)) continue;
            const physics::Shape shape = c->world_shape();
            candidates_.clear();
            tree_.query(physics::bounds(shape), [&](int proxy) {
                candidates_.push_back(static_cast<int>(tree_.user(proxy)));
                return true;
            });
            for (int j : candidates_) {
                const Entry& other = entries_[static_cast<std::size_t>(j)];
                const Collider* s = other.collider;
                if (!s || s->body_ || s->isTrigger || !usable(s) || !layers_collide(c->layer(), s->layer()))
                    continue;
                auto contact = physics::penetration(shape, other.shape);
                if (!contact) continue;
                if (contact->depth > best.depth ||
                    (found && contact->depth == best.depth && s->instance_id() < best_id)) {
                    best = *contact;
                    best_id = s->instance_id();
                    found = true;
                }
            }
        }
        if (!found) return;
        Transform& t = body.transform();
        t.set_position(t.position() + best.normal * best.depth);
        // Lose the speed into the surface, and friction's share of it from the speed along the surface.
        const float into = glm::dot(body.velocity, best.normal);
        if (into < 0) {
            glm::vec3 along = body.velocity - best.normal * into;
            const float speed = glm::length(along);
            const float loss = friction_ * -into;
            along = speed > loss ? along * (1.0f - loss / speed) : glm::vec3(0.0f);
            body.velocity = along;
        }
    }
}

// ---------------------------------------------------------------- triggers

void PhysicsWorld::update_pairs() {
    next_pairs_.clear();
    for (const auto& list : body_colliders_) {
        for (int k : list) {
            Entry& e = entries_[static_cast<std::size_t>(k)];
            const Collider* a = e.collider;
            if (!usable(a)) continue;
            const physics::Aabb& box = e.bounds;
            if (e.nearby_revision != tree_.revision() || !e.nearby_box.contains(box)) {
                e.nearby_box = box.expanded(kNearbyMargin);
                e.nearby_revision = tree_.revision();
                e.nearby.clear();
                tree_.query(e.nearby_box, [&](int proxy) {
                    e.nearby.push_back(proxy);
                    return true;
                });
            }
            // The nearby proxies whose fat boxes meet `box` are exactly what a query with it would find, in
            // the same order. No hook runs in this loop, so what is read of `a` holds throughout.
            const bool a_trigger = a->isTrigger;
            const std::uint64_t a_id = a->instance_id();
            const Rigidbody* a_body = a->body_;
            const std::uint32_t a_row = layer_row(a->layer());
            for (int proxy : e.nearby) {
                if (!tree_.fat_bounds(proxy).overlaps(box)) continue;
                const int j = static_cast<int>(tree_.user(proxy));
                if (j == k) continue;
                const Entry& o = entries_[static_cast<std::size_t>(j)];
                Collider* b = o.collider;
                // Without a trigger on either side there is no pair: the cheapest test, so first.
                if (!b || !(a_trigger || b->isTrigger) || !usable(b)) continue;
                // Two bodies' colliders meet from both sides; keep the meeting seen from the lower id.
                const std::uint64_t b_id = b->instance_id();
                if (b->body_ && (b->body_ == a_body || b_id < a_id)) continue;
                if (!row_has(a_row, b->layer()) || !physics::overlap(e.shape, o.shape)) continue;
                if (b_id < a_id) {
                    next_pairs_.push_back({b_id, a_id, b, const_cast<Collider*>(a)});
                } else {
                    next_pairs_.push_back({a_id, b_id, const_cast<Collider*>(a), b});
                }
            }
        }
    }
    auto key_less = [](const Pair& x, const Pair& y) {
        return x.first_id != y.first_id ? x.first_id < y.first_id : x.second_id < y.second_id;
    };
    std::sort(next_pairs_.begin(), next_pairs_.end(), key_less);

    // Merge the old and the new sorted lists into one ordered list of events.
    std::vector<std::pair<Event, Pair>>& events = events_;
    events.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < next_pairs_.size()) {
        if (j == next_pairs_.size() || (i < pairs_.size() && key_less(pairs_[i], next_pairs_[j]))) {
            events.emplace_back(Event::Exit, pairs_[i++]);
        } else if (i == pairs_.size() || key_less(next_pairs_[j], pairs_[i])) {
            events.emplace_back(Event::Enter, next_pairs_[j++]);
        } else {
            events.emplace_back(Event::Stay, next_pairs_[j++]);
            ++i;
        }
    }
    pairs_.swap(next_pairs_);
    // Hooks may disable colliders (which drops their pairs at once) or add new ones; work from the copy.
    for (const auto& [kind, pair] : events) dispatch(kind, pair);
    events.clear();  // let go of the colliders' handles
}

void PhysicsWorld::dispatch(Event kind, const Pair& pair) {
    auto still_valid = [&] { return usable(pair.first.get()) && usable(pair.second.get()); };
    if (!still_valid()) return;
    auto notify = [&](Collider& self, Collider& other) {
        GameObject* targets[2] = {&self.game_object(), nullptr};
        if (Rigidbody* body = self.attached_rigidbody();
            body && &body->game_object() != &self.game_object()) {
            targets[1] = &body->game_object();
        }
        for (GameObject* target : targets) {
            if (!target) break;
            // Hooks may add or destroy components: they run over the list as it stood. The buffer is
            // reused from pair to pair; dispatches never nest (only the step sends them).
            std::vector<std::shared_ptr<LifeToken>>& tokens = hook_tokens_;
            tokens.clear();
            for (const auto& comp : target->components()) {
                if (kind != Event::Stay || comp->hears_trigger_stay()) tokens.push_back(comp->life_token());
            }
            for (const auto& token : tokens) {
                if (!still_valid()) return false;
                auto* comp = static_cast<Component*>(token->target);
                if (!comp || comp->destroy_pending() || !comp->is_active_and_enabled()) continue;
                switch (kind) {
                    case Event::Enter:
                        comp->on_trigger_enter(other);
                        break;
                    case Event::Stay:
                        comp->on_trigger_stay(other);
                        break;
                    case Event::Exit:
                        comp->on_trigger_exit(other);
                        break;
                }
            }
        }
        return true;
    };
    if (!notify(*pair.first.get(), *pair.second.get())) return;
    if (!still_valid()) return;
    notify(*pair.second.get(), *pair.first.get());
}

// ---------------------------------------------------------------- queries

std::optional<physics::Ray> PhysicsWorld::prepare_ray(glm::vec3 origin, glm::vec3 direction,
                                                      float max_distance, LayerMask mask, bool hit_triggers) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len) || !std::isfinite(origin.x + origin.y + origin.z)) {
        warn_once(warned_direction_, "Ray cast with a zero or non-finite origin or direction hits nothing");
        return std::nullopt;
    }
    if (!(max_distance >= 0)) return std::nullopt;  // negative or NaN
    if (auto_sync_) sync_moving(mask, hit_triggers);
    return physics::Ray{origin, direction / len};
}

// The layer test first: it turns away most leaves a ray meets.
bool PhysicsWorld::ray_target(const Collider* c, LayerMask mask, bool hit_triggers) const {
    return c && mask.contains(c->layer()) && (hit_triggers || !c->isTrigger) && usable(c);
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                LayerMask mask, bool hit_triggers) {
    const std::optional<physics::Ray> ray = prepare_ray(origin, direction, max_distance, mask, hit_triggers);
    if (!ray) return std::nullopt;
    std::optional<RaycastHit> best;
    tree_.raycast(*ray, max_distance, [&](int proxy, float max) {
        const Entry& e = entries_[tree_.user(proxy)];
        Collider* c = e.collider;
        if (!ray_target(c, mask, hit_triggers)) return max;
        const auto hit = physics::raycast(*ray, e.shape, max);
        if (!hit) return max;
        if (!best || hit->distance < best->distance ||
            (hit->distance == best->distance && c->instance_id() < best->collider->instance_id())) {
            best = RaycastHit{c, hit->point, hit->normal, hit->distance};
        }
        return best->distance;
    });
    return best;
}

bool PhysicsWorld::ray_hits(glm::vec3 origin, glm::vec3 direction, float max_distance, LayerMask mask,
                            bool hit_triggers) {
    const std::optional<physics::Ray> ray = prepare_ray(origin, direction, max_distance, mask, hit_triggers);
    if (!ray) return false;
    if (last_hit_entry_ >= 0 && static_cast<std::size_t>(last_hit_entry_) < entries_.size()) {
        const Entry& e = entries_[static_cast<std::size_t>(last_hit_entry_)];  // a free slot has no collider
        if (ray_target(e.collider, mask, hit_triggers) && physics::ray_hits(*ray, e.shape, max_distance))
            return true;
    }
    bool hit = false;
    tree_.raycast(*ray, max_distance, [&](int proxy, float max) {
        const std::uint32_t j = tree_.user(proxy);
        const Entry& e = entries_[j];
        if (!ray_target(e.collider, mask, hit_triggers) || !physics::ray_hits(*ray, e.shape, max)) return max;
        hit = true;
        last_hit_entry_ = static_cast<int>(j);
        return -1.0f;
    });
    return hit;
}

}  // namespace fr
