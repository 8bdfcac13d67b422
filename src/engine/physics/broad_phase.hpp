// Broad phase: a dynamic bounding-volume tree over collider bounds, so a step with a thousand colliders
// only looks at the few whose boxes meet.
//
// Each proxy stores its box grown by a margin ("fat" box); a move that stays inside the fat box costs
// nothing, which suits a scene where almost everything stands still. A proxy that moves gets its fat box
// stretched a few moves ahead along its displacement, so a steady runner is re-inserted now and then,
// not on every step. Insertion picks the sibling by the
// surface-area cost; the tree is kept balanced by height with rotations, so queries stay logarithmic
// whatever the insertion order. Queries are reported in tree order; callers that need a fixed order sort
// what they collect.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/shapes.hpp"

namespace fr::physics {

// A ray prepared for many box tests: reciprocal direction worked out once.
class RaySlabs {
public:
    explicit RaySlabs(const Ray& ray) : origin_(ray.origin) {
        for (int i = 0; i < 3; ++i) {
            parallel_[i] = std::abs(ray.direction[i]) <= 1e-12f;
            inverse_[i] = parallel_[i] ? 0.0f : 1.0f / ray.direction[i];
        }
    }
    // Entry distance into the box within [0, max_distance] (0 from inside), or a negative value on a miss.
    float enter(const Aabb& box, float max_distance) const {
        float tmin = 0, tmax = max_distance;
        for (int i = 0; i < 3; ++i) {
            if (parallel_[i]) {
                if (origin_[i] < box.min[i] || origin_[i] > box.max[i]) return -1.0f;
                continue;
            }
            float t1 = (box.min[i] - origin_[i]) * inverse_[i];
            float t2 = (box.max[i] - origin_[i]) * inverse_[i];
            if (t1 > t2) std::swap(t1, t2);
            tmin = t1 > tmin ? t1 : tmin;
            tmax = t2 < tmax ? t2 : tmax;
            if (tmin > tmax) return -1.0f;
        }
        return tmin;
    }

private:
    glm::vec3 origin_;
    glm::vec3 inverse_{0.0f};
    bool parallel_[3];
};

class AabbTree {
public:
    static constexpr int kNull = -1;

    explicit AabbTree(float margin = 0.1f) : margin_(margin) {}

    // Returns the proxy id; `user` is handed back by user().
    int insert(const Aabb& box, std::uint32_t user);
    // Unknown or removed ids are ignored.
    void remove(int proxy);
    // True when the box left its fat box and the proxy was re-inserted. `displacement`, the move since the
    // last call, stretches the new fat box ahead of the motion.
    bool move(int proxy, const Aabb& box, glm::vec3 displacement = glm::vec3(0.0f));

    bool valid(int proxy) const;
    std::uint32_t user(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].user; }
    const Aabb& fat_bounds(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].box; }
    std::size_t size() const { return leaves_; }
    // Changes whenever a proxy is inserted, removed or re-inserted, that is whenever a query's answer
    // could change; a caller may keep what a query found while it stays the same. Never 0.
    std::uint64_t revision() const { return revision_; }
    int height() const { return root_ == kNull ? 0 : nodes_[static_cast<std::size_t>(root_)].height; }
    // Checks parent links, heights and that each box is exactly its children's; for tests.
    bool check() const;

    // fn(proxy) for every proxy whose fat box meets `box`; fn returns false to stop.
    template <class F>
    void query(const Aabb& box, F&& fn) const;

    // fn(proxy, max_distance) for every proxy whose fat box the ray meets within max_distance; fn returns the
    // new max distance (clip to the nearest hit so far), or a negative value to stop.
    template <class F>
    void raycast(const Ray& ray, float max_distance, F&& fn) const;

private:
    struct Node {
        Aabb box;
        int parent = kNull;  // also the free-list link
        int child1 = kNull;
        int child2 = kNull;
        int height = -1;  // 0 for leaves, -1 when free
        std::uint32_t user = 0;
        bool leaf() const { return child1 == kNull; }
    };

    // A traversal stack that spills to the heap only in a pathological tree.
    template <class T>
    class Stack {
    public:
        void push(T v) {
            if (n_ < fixed_.size()) {
                fixed_[n_++] = v;
            } else {
                spill_.push_back(v);
            }
        }
        bool empty() const { return n_ == 0 && spill_.empty(); }
        T pop() {
            if (!spill_.empty()) {
                const T v = spill_.back();
                spill_.pop_back();
                return v;
            }
            return fixed_[--n_];
        }

    private:
        std::array<T, 64> fixed_;  // left uninitialised: only pushed slots are read
        std::size_t n_ = 0;
        std::vector<T> spill_;
    };

    int allocate();
    void release(int node);
    void insert_leaf(int leaf);
    void remove_leaf(int leaf);
    int balance(int a);
    void refit_upwards(int node);
    Node& at(int i) { return nodes_[static_cast<std::size_t>(i)]; }
    const Node& at(int i) const { return nodes_[static_cast<std::size_t>(i)]; }

    // How many moves like the last one a re-inserted fat box reaches ahead, and how far at most (a
    // teleport must not leave a huge box behind in the tree).
    static constexpr float kPredictedMoves = 16.0f;
    static constexpr float kMaxStretch = 4.0f;

    float margin_;
    std::vector<Node> nodes_;
    int root_ = kNull;
    int free_ = kNull;
    std::size_t leaves_ = 0;
    std::uint64_t revision_ = 1;
};

// Children are tested before they are pushed: only nodes that meet the box go through the stack.
template <class F>
void AabbTree::query(const Aabb& box, F&& fn) const {
    if (root_ == kNull || !at(root_).box.overlaps(box)) return;
    Stack<int> stack;
    stack.push(root_);
    while (!stack.empty()) {
        const int i = stack.pop();
        const Node& n = at(i);
        if (n.leaf()) {
            if (!fn(i)) return;
            continue;
        }
        if (at(n.child1).box.overlaps(box)) stack.push(n.child1);
        if (at(n.child2).box.overlaps(box)) stack.push(n.child2);
    }
}

// Nearer child first, so a callback that clips to its nearest hit prunes most of the tree.
template <class F>
void AabbTree::raycast(const Ray& ray, float max_distance, F&& fn) const {
    if (root_ == kNull) return;
    struct Entry {
        int node;
        float t;
    };
    Stack<Entry> stack;
    const RaySlabs slabs(ray);
    if (const float t = slabs.enter(at(root_).box, max_distance); t >= 0) stack.push({root_, t});
    while (!stack.empty()) {
        const Entry e = stack.pop();
        if (e.t > max_distance) continue;
        const Node& n = at(e.node);
        if (n.leaf()) {
            const float next = fn(e.node, max_distance);
            if (next < 0) return;
            max_distance = next;
            continue;
        }
        const float t1 = slabs.enter(at(n.child1).box, max_distance);
        const float t2 = slabs.enter(at(n.child2).box, max_distance);
        if (t1 >= 0 && t2 >= 0) {
            const bool first_nearer = t1 <= t2;
            stack.push(first_nearer ? Entry{n.child2, t2} : Entry{n.child1, t1});
            stack.push(first_nearer ? Entry{n.child1, t1} : Entry{n.child2, t2});
        } else if (t1 >= 0) {
            stack.push({n.child1, t1});
        } else if (t2 >= 0) {
            stack.push({n.child2, t2});
        }
    }
}

}  // namespace fr::physics
