#include "engine/physics/broad_phase.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fr::physics {

int AabbTree::allocate() {
    if (free_ == kNull) {
        nodes_.emplace_back();
        return static_cast<int>(nodes_.size()) - 1;
    }
    const int i = free_;
    free_ = at(i).parent;
    at(i) = Node{};
    return i;
}

void AabbTree::release(int node) {
    at(node) = Node{};
    at(node).parent = free_;
    at(node).height = -1;
    free_ = node;
}

bool AabbTree::valid(int proxy) const {
    return proxy >= 0 && static_cast<std::size_t>(proxy) < nodes_.size() && at(proxy).height == 0;
}

int AabbTree::insert(const Aabb& box, std::uint32_t user) {
    const int leaf = allocate();
    Node& n = at(leaf);
    n.box = box.expanded(margin_);
    n.user = user;
    n.height = 0;
    insert_leaf(leaf);
    ++leaves_;
    ++revision_;
    return leaf;
}

void AabbTree::remove(int proxy) {
    if (!valid(proxy)) return;
    remove_leaf(proxy);
    release(proxy);
    --leaves_;
    ++revision_;
}

bool AabbTree::move(int proxy, const Aabb& box, glm::vec3 displacement) {
    if (!valid(proxy)) return false;
    if (at(proxy).box.contains(box)) return false;
    remove_leaf(proxy);
    Aabb fat = box.expanded(margin_);
    const glm::vec3 ahead = displacement * kPredictedMoves;
    for (int i = 0; i < 3; ++i) {
        const float reach = std::clamp(ahead[i], -kMaxStretch, kMaxStretch);  // NaN stays NaN: no stretch
        if (reach > 0) fat.max[i] += reach;
        if (reach < 0) fat.min[i] += reach;
    }
    at(proxy).box = fat;
    insert_leaf(proxy);
    ++revision_;
    return true;
}

void AabbTree::insert_leaf(int leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        at(leaf).parent = kNull;
        return;
    }
    // Walk down to the sibling that makes the tree cheapest: stop here, or go to the child whose box
    // grows least, counting the growth every ancestor inherits. It never stops above a node taller than
    // one level: a leaf paired with a taller subtree (a big box, as a fast mover's stretched one) would
    // leave a parent too lopsided for the rotations on the way up to mend.
    const Aabb box = at(leaf).box;
    int index = root_;
    while (!at(index).leaf()) {
        const Node& n = at(index);
        const float area = n.box.half_area();
        const float combined = n.box.merged(box).half_area();
        const float here = 2.0f * combined;
        const float inherited = 2.0f * (combined - area);
        auto descend_cost = [&](int child) {
            const Node& c = at(child);
            const float merged = c.box.merged(box).half_area();
            return (c.leaf() ? merged : merged - c.box.half_area()) + inherited;
        };
        const float cost1 = descend_cost(n.child1);
        const float cost2 = descend_cost(n.child2);
        if (n.height <= 1 && here < cost1 && here < cost2) break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }

    const int sibling = index;
    const int old_parent = at(sibling).parent;
    const int parent = allocate();
    Node& p = at(parent);
    p.parent = old_parent;
    p.box = at(sibling).box.merged(box);
    p.height = at(sibling).height + 1;
    p.child1 = sibling;
    p.child2 = leaf;
    at(sibling).parent = parent;
    at(leaf).parent = parent;
    if (old_parent == kNull) {
        root_ = parent;
    } else if (at(old_parent).child1 == sibling) {
        at(old_parent).child1 = parent;
    } else {
        at(old_parent).child2 = parent;
    }
    refit_upwards(parent);
}

void AabbTree::remove_leaf(int leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    const int parent = at(leaf).parent;
    const int grand = at(parent).parent;
    const int sibling = at(parent).child1 == leaf ? at(parent).child2 : at(parent).child1;
    if (grand == kNull) {
        root_ = sibling;
        at(sibling).parent = kNull;
    } else {
        if (at(grand).child1 == parent) {
            at(grand).child1 = sibling;
        } else {
            at(grand).child2 = sibling;
        }
        at(sibling).parent = grand;
        refit_upwards(grand);
    }
    release(parent);
    at(leaf).parent = kNull;
}

// Above the first node, stops at a node that comes out as it was (same box to the bit, same height, not
// turned): every node higher up would too, as the tree off the changed path is balanced already. (The
// first node may be new, so it never stops the walk.)
void AabbTree::refit_upwards(int node) {
    for (int i = node; i != kNull; i = at(i).parent) {
        const int was = i;
        i = balance(i);
        Node& n = at(i);
        const Aabb box = n.box;
        const int height = n.height;
        n.height = 1 + std::max(at(n.child1).height, at(n.child2).height);
        n.box = at(n.child1).box.merged(at(n.child2).box);
        if (was != node && i == was && n.height == height && std::memcmp(&n.box, &box, sizeof box) == 0)
            return;
    }
}

// If one child of `a` is more than one level taller than the other, lift that child's taller child to
// take a's place; returns the node now at a's position.
int AabbTree::balance(int a) {
    Node& na = at(a);
    if (na.leaf() || na.height < 2) return a;
    const int b = na.child1, c = na.child2;
    const int diff = at(c).height - at(b).height;
    if (std::abs(diff) < 2) return a;

    // `up` is the taller child, `other` the shorter; up's taller child stays with it.
    const int up = diff > 0 ? c : b;
    const int other = diff > 0 ? b : c;
    Node& nu = at(up);
    const int f = nu.child1, g = nu.child2;
    const bool f_taller = at(f).height > at(g).height;
    const int keep = f_taller ? f : g;
    const int give = f_taller ? g : f;

    // up replaces a under a's parent.
    nu.parent = na.parent;
    if (na.parent == kNull) {
        root_ = up;
    } else if (at(na.parent).child1 == a) {
        at(na.parent).child1 = up;
    } else {
        at(na.parent).child2 = up;
    }
    // a becomes up's child, taking the shorter grandchild.
    nu.child1 = a;
    nu.child2 = keep;
    na.parent = up;
    at(keep).parent = up;
    na.child1 = other;
    na.child2 = give;
    at(give).parent = a;
    at(other).parent = a;

    na.box = at(other).box.merged(at(give).box);
    na.height = 1 + std::max(at(other).height, at(give).height);
    nu.box = na.box.merged(at(keep).box);
    nu.height = 1 + std::max(na.height, at(keep).height);
    return up;
}

bool AabbTree::check() const {
    if (root_ == kNull) return leaves_ == 0;
    if (at(root_).parent != kNull) return false;
    std::size_t leaves = 0;
    std::vector<int> stack{root_};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const Node& n = at(i);
        if (n.leaf()) {
            if (n.height != 0) return false;
            ++leaves;
            continue;
        }
        const Node& c1 = at(n.child1);
        const Node& c2 = at(n.child2);
        if (c1.parent != i || c2.parent != i) return false;
        if (n.height != 1 + std::max(c1.height, c2.height)) return false;
        if (std::abs(c1.height - c2.height) > 1) return false;
        // Exactly its children's box, to the bit: a refit that stopped too early leaves a stale one.
        const Aabb tight = c1.box.merged(c2.box);
        if (std::memcmp(&n.box, &tight, sizeof tight) != 0) return false;
        stack.push_back(n.child1);
        stack.push_back(n.child2);
    }
    return leaves == leaves_;
}

}  // namespace fr::physics
