/*
 * Checks a tree of axis-aligned boxes, which stores an enlarged "fat" box per proxy, against plain
 * loops over the same boxes. The fixture keeps the exact boxes in a map keyed by the proxy that
 * insert returned, so each change to the tree must be mirrored in the map before the two are
 * compared. Queries are judged on both the fat and the exact boxes, because the tree may report a
 * near miss but must not lose a true overlap. Other tests cover when a move reinserts a proxy,
 * when the revision changes, how high the tree grows, and how a ray callback steers the walk
 * through its return value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "engine/physics/broad_phase.hpp"

namespace fr::physics {
namespace {

struct Fixture {
    AabbTree tree{0.1f};
    std::map<int, Aabb> boxes;  // proxy -> exact box
    // The fixed seed repeats the same boxes in each run, so a failure can be replayed.
    std::mt19937 rng{3};

    Aabb random_box(float spread = 50) {
        std::uniform_real_distribution<float> pos(-spread, spread), size(0.2f, 3);
        // Centres are squeezed in y: a spread of 50 gives x and z within 50 of the origin but y
        // within 10, so boxes crowd together enough to overlap.
        const glm::vec3 c(pos(rng), pos(rng) * 0.2f, pos(rng));
        const glm::vec3 h(size(rng), size(rng), size(rng));
        return {c - h, c + h};
    }

    std::vector<int> query(const Aabb& q) const {
        std::vector<int> out;
        // Returning true asks for the next proxy; the comparison needs the complete list.
        tree.query(q, [&](int p) {
            out.push_back(p);
            return true;
        });
        // The tree reports in its own walking order, while expect_query_matches uses a binary
        // search, which needs sorted input.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Everything whose fat box meets q must be reported; everything whose exact box meets q surely is.
    void expect_query_matches(const Aabb& q) const {
        const std::vector<int> got = query(q);
        for (auto& [p, box] : boxes) {
            const bool reported = std::binary_search(got.begin(), got.end(), p);
            // Equality catches both a missed proxy and one reported although its fat box lies
            // apart from q.
            EXPECT_EQ(reported, tree.fat_bounds(p).overlaps(q)) << "proxy " << p;
            // The check above would still pass if a fat box no longer covered its exact box, as
            // both sides would be wrong together. This one catches that.
            if (box.overlaps(q)) {
                EXPECT_TRUE(reported) << "proxy " << p;
            }
        }
    }
};

TEST(AabbTree, QueriesMatchBruteForceThroughInsertsMovesAndRemoves) {
    Fixture f;
    for (int i = 0; i < 1000; ++i) {
        const Aabb b = f.random_box();
        f.boxes[f.tree.insert(b, static_cast<std::uint32_t>(i))] = b;
    }
    ASSERT_TRUE(f.tree.check());
    EXPECT_EQ(f.tree.size(), 1000u);
    // Balanced by height: about log2(1000) = 10, never a list.
    EXPECT_LE(f.tree.height(), 20);
    for (int i = 0; i < 50; ++i) f.expect_query_matches(f.random_box());

    std::uniform_int_distribution<int> pick(0, 999);
    for (int i = 0; i < 300; ++i) {
        auto it = f.boxes.begin();
        // The draw goes up to 999 but the map shrinks to 900 entries, so the remainder keeps the
        // iterator inside: a draw of 950 with 900 left picks entry 50.
        std::advance(it, pick(f.rng) % static_cast<int>(f.boxes.size()));
        if (i % 3 == 0) {
            f.tree.remove(it->first);
            f.boxes.erase(it);
        } else {
            // Every other move tells its displacement, which stretches the fat box ahead.
            const Aabb b = f.random_box();
            f.tree.move(it->first, b, i % 2 ? b.min - it->second.min : glm::vec3(0.0f));
            // Stored only after the move, since the displacement passed there is measured from the
            // old box.
            it->second = b;
        }
    }
    ASSERT_TRUE(f.tree.check());
    EXPECT_EQ(f.tree.size(), f.boxes.size());
    for (int i = 0; i < 50; ++i) f.expect_query_matches(f.random_box());

    // Ids of removed proxies are reused, and stale removes are ignored.
    f.tree.remove(-1);
    f.tree.remove(100000);
    const int again = f.tree.insert(f.random_box(), 7);
    EXPECT_TRUE(f.tree.valid(again));
    EXPECT_EQ(f.tree.user(again), 7u);
    EXPECT_TRUE(f.tree.check());
}

TEST(AabbTree, SmallMovesStayInsideTheFatBox) {
    AabbTree tree(0.1f);
    const int p = tree.insert({{0, 0, 0}, {1, 1, 1}}, 0);
    // The tree's margin is 0.1, so a shift of 0.05 fits and move returns false; the shift of 0.5
    // below does not fit and must reinsert.
    EXPECT_FALSE(tree.move(p, {{0.05f, 0, 0}, {1.05f, 1, 1}}));
    EXPECT_TRUE(tree.move(p, {{0.5f, 0, 0}, {1.5f, 1, 1}}));
    EXPECT_TRUE(tree.fat_bounds(p).contains({{0.5f, 0, 0}, {1.5f, 1, 1}}));
}

TEST(AabbTree, ASteadyMoverIsReinsertedRarelyAndStaysInItsFatBox) {
    // Both steps are longer than the 0.1 margin along one axis, so a fat box without a stretch
    // ahead would be left on each move.
    for (const glm::vec3 step : {glm::vec3(0.17f, 0, 0), glm::vec3(0, -0.05f, 0.3f)}) {
        AabbTree tree(0.1f);
        // A row of neighbours just below the mover's start, so that reinserting happens in a tree
        // with other leaves.
        for (int i = 0; i < 20; ++i) tree.insert({glm::vec3(i, -2, 0), glm::vec3(i + 1, -1, 1)}, 1);
        Aabb box{{0, 0, 0}, {0.6f, 1.8f, 0.6f}};
        const int p = tree.insert(box, 0);
        int reinserted = 0;
        for (int i = 0; i < 100; ++i) {
            box = {box.min + step, box.max + step};
            if (tree.move(p, box, step)) ++reinserted;
            ASSERT_TRUE(tree.fat_bounds(p).contains(box)) << "move " << i;
        }
        EXPECT_TRUE(tree.check());
        EXPECT_LE(reinserted, 15);  // every move without the stretch
    }

    // A jump far away, or a broken displacement, leaves no huge box behind.
    AabbTree tree(0.1f);
    const Aabb box{{0, 0, 0}, {1, 1, 1}};
    const int p = tree.insert(box, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec3 jump : {glm::vec3(1000, 0, -1000), glm::vec3(nan, kInfinity, -kInfinity)}) {
        // The box really moves by 50 along each axis, whatever displacement is claimed, so the fat
        // box has to be built around the new place and not around the claim.
        const Aabb there{box.min + glm::vec3(50), box.max + glm::vec3(50)};
        ASSERT_TRUE(tree.move(p, there, jump));
        const Aabb fat = tree.fat_bounds(p);
        EXPECT_TRUE(fat.contains(there));
        EXPECT_LE(fat.half_area(), there.expanded(4.2f).half_area());
        // Back to the start, so that the next jump leaves the fat box again and move has to return
        // true.
        tree.move(p, box);
    }
}

// What a query found stays true while the revision holds: every change of a fat box or of the proxies
// moves it on, a move inside the fat box does not.
TEST(AabbTree, RevisionMovesOnWhenAQueryCouldAnswerDifferently) {
    AabbTree tree(0.1f);
    const int p = tree.insert({{0, 0, 0}, {1, 1, 1}}, 0);
    std::uint64_t last = tree.revision();
    // Compares with the revision seen at the previous call and then stores the new one, so each
    // call covers just the steps since the last. Calling it twice in one check would make the
    // second answer false.
    auto changed = [&] {
        const bool moved_on = tree.revision() != last;
        last = tree.revision();
        return moved_on;
    };
    const int q = tree.insert({{5, 0, 0}, {6, 1, 1}}, 1);
    EXPECT_TRUE(changed()) << "insert";
    tree.move(p, {{0.05f, 0, 0}, {1.05f, 1, 1}});
    EXPECT_FALSE(changed()) << "move inside the fat box";
    tree.move(p, {{3, 0, 0}, {4, 1, 1}});
    EXPECT_TRUE(changed()) << "move out of the fat box";
    tree.remove(q);
    EXPECT_TRUE(changed()) << "remove";
    tree.remove(q);
    EXPECT_FALSE(changed()) << "remove of a removed proxy";
}

// Boxes added in order along a line would make a tree without rebalancing as deep as a list. A
// perfect tree of 4096 leaves has height 12, so 20 leaves some slack.
TEST(AabbTree, SortedInsertionOrderStaysBalanced) {
    AabbTree tree;
    for (int i = 0; i < 4096; ++i) {
        const glm::vec3 c(static_cast<float>(i), 0, 0);
        tree.insert({c, c + glm::vec3(0.5f)}, static_cast<std::uint32_t>(i));
    }
    EXPECT_TRUE(tree.check());
    EXPECT_LE(tree.height(), 20);
}

TEST(AabbTree, RayCandidatesIncludeEveryBoxOnTheRayAndHonourClipping) {
    Fixture f;
    for (int i = 0; i < 500; ++i) {
        const Aabb b = f.random_box(20);
        f.boxes[f.tree.insert(b, static_cast<std::uint32_t>(i))] = b;
    }
    const Ray ray{{-30, 0, 0.5f}, glm::normalize(glm::vec3(1, 0.01f, 0.2f))};
    std::vector<int> seen;
    f.tree.raycast(ray, kInfinity, [&](int p, float max) {
        // The limit is handed back unchanged, so it must still be infinite at each call and
        // nothing gets clipped from the walk.
        EXPECT_EQ(max, kInfinity);
        seen.push_back(p);
        return max;
    });
    std::sort(seen.begin(), seen.end());
    int on_ray = 0;
    float nearest = kInfinity;
    for (auto& [p, box] : f.boxes) {
        if (auto t = raycast(ray, box)) {
            ++on_ray;
            nearest = std::min(nearest, *t);
            EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), p)) << "proxy " << p;
        }
    }
    // Guards against a ray that meets almost nothing, which would let the checks above pass
    // without testing much.
    ASSERT_GT(on_ray, 3);

    // Clipping to each candidate's entry distance finds the nearest box without visiting the rest.
    float best = kInfinity;
    int visits = 0;
    f.tree.raycast(ray, kInfinity, [&](int p, float max) {
        ++visits;
        if (auto t = raycast(ray, f.boxes[p], max); t && *t < best) best = *t;
        // The returned value becomes the new limit, so subtrees that start beyond the nearest
        // entry found so far can be skipped. The min keeps the limit from growing again.
        return std::min(max, best);
    });
    EXPECT_FLOAT_EQ(best, nearest);
    EXPECT_LT(visits, static_cast<int>(seen.size()));

    int calls = 0;
    f.tree.raycast(ray, kInfinity, [&](int, float) {
        ++calls;
        return -1.0f;  // stop at once
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fr::physics
