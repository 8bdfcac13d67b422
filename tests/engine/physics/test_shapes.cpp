/*
 * Checks the exact geometry of spheres, capsules and boxes: whether two overlap, where a ray
 * enters one, and how far and in which direction to push one out of another. Tables hold cases
 * worked out by hand, and random shapes are then checked against a second route to the same
 * answer, such as dense sampling or a sibling function. The same conventions run through the
 * tests: touching counts as overlapping, a ray that starts inside hits at distance 0 with a normal
 * facing back along it, and a penetration normal points the way the first shape must move. Random
 * tests use fixed seeds, and several count their hits or contacts so that a one-sided run fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/shapes.hpp"

namespace fr::physics {
namespace {

// Half the diagonal of a square with half extent 1, which is how far such a box reaches along x
// and y when turned 45 degrees about z.
const float kRoot2 = std::sqrt(2.0f);

// The axis must have unit length, because glm::angleAxis does not normalise it; a longer one would
// give a quaternion that also scales.
glm::quat about(glm::vec3 axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
const glm::vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// h is half the edge, so the default cube spans 2 units and its faces lie 1 from the centre. The
// default quaternion lists w first and means no turn.
Box cube(glm::vec3 c, float h = 1.0f, glm::quat q = {1, 0, 0, 0}) {
    return Box{c, glm::vec3(h), q};
}

// The same box seen in a frame turned off every world axis.
Box turned(Box b) {
    const glm::quat q = about(glm::normalize(glm::vec3(1, 0, 1)), 40);
    // The centre turns about the world origin along with the orientation, so two boxes passed
    // through here keep their distance and relative pose. Only their relation to the world axes,
    // and so their bounds, changes.
    return Box{q * b.center, b.half_extents, q * b.rotation};
}

Shape translated(const Shape& s, glm::vec3 d) {
    return std::visit(
        [&](auto x) -> Shape {
            using T = decltype(x);
            // A capsule is placed by its two end points and has no centre, so both must move by
            // the same amount to keep its length and direction. The visitor takes the shape by
            // value, which leaves the original untouched.
            if constexpr (std::is_same_v<T, Capsule>) {
                x.a += d;
                x.b += d;
            } else {
                x.center += d;
            }
            return x;
        },
        s);
}

void expect_vec(glm::vec3 actual, glm::vec3 expected, float tol = 1e-4f) {
    EXPECT_LT(glm::distance(actual, expected), tol)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// One row of the overlap table. The pair is tested in both orders, so a and b can be listed either
// way round.
struct OverlapCase {
    std::string name;
    Shape a, b;
    bool expected;
    // Checked only when set; leaving it false does not claim that the bounds are apart.
    bool bounds_meet = false;  // a miss that the bounding boxes alone would call a hit
};

// Every pair type: touching counts, a hair apart does not, and boxes whose bounds meet while the shapes
// do not.
TEST(ShapeOverlap, TableOfCasesPerPairType) {
    // Large enough to outlast float rounding: near 500, where the far cases sit, neighbouring
    // floats are about 0.00003 apart. Small enough to show an error in a radius or extent.
    const float e = 1e-3f;
    // The cube's diagonal (1, 1, 1) and the x axis are acos(1 / sqrt 3), about 54.7 degrees,
    // apart, and (0, 1, -1) is perpendicular to both. Turning by that angle about it brings the
    // corner onto +x, sqrt 3 from the centre.
    const glm::quat corner_along_x =
        glm::angleAxis(std::acos(1.0f / std::sqrt(3.0f)), glm::normalize(glm::vec3(0, 1, -1)));
    // Misses near corners and edges come from the diagonal gap. A sphere at 1.5 on each axis is
    // 0.5 * sqrt 3 = 0.866 from the corner, so radius 0.8 misses and 0.9 hits. A capsule along z
    // at 1.4 is 0.4 * sqrt 2 = 0.566 from the edge and misses with 0.5, while at 1.3 the gap is
    // 0.424. Crossed ridges each reach sqrt 2 towards the other, 2.828 together, so centres 2.9
    // apart miss and 2.8 apart meet.
    const std::vector<OverlapCase> cases = {
        {"sphere-sphere touching", Sphere{{0, 0, 0}, 1}, Sphere{{2, 0, 0}, 1}, true},
        {"sphere-sphere apart", Sphere{{0, 0, 0}, 1}, Sphere{{2 + e, 0, 0}, 1}, false},
        {"sphere-sphere nested", Sphere{{0, 0, 0}, 3}, Sphere{{0.5f, 0, 0}, 0.1f}, true},

        {"sphere-capsule side touching", Sphere{{0, 1.5f, 0}, 0.5f}, Capsule{{-2, 0, 0}, {2, 0, 0}, 1}, true},
        {"sphere-capsule side apart", Sphere{{0, 1.5f + e, 0}, 0.5f}, Capsule{{-2, 0, 0}, {2, 0, 0}, 1},
         false},
        {"sphere-capsule beyond cap", Sphere{{3.5f + e, 0, 0}, 0.5f}, Capsule{{-2, 0, 0}, {2, 0, 0}, 1},
         false},
        {"sphere-capsule cap touching", Sphere{{3.5f, 0, 0}, 0.5f}, Capsule{{-2, 0, 0}, {2, 0, 0}, 1}, true},

        {"capsule-capsule parallel touching", Capsule{{0, 0, 0}, {0, 4, 0}, 0.5f},
         Capsule{{1, 1, 0}, {1, 3, 0}, 0.5f}, true},
        {"capsule-capsule parallel apart", Capsule{{0, 0, 0}, {0, 4, 0}, 0.5f},
         Capsule{{1 + e, 1, 0}, {1 + e, 3, 0}, 0.5f}, false},
        {"capsule-capsule crossing", Capsule{{-2, 0, 0}, {2, 0, 0}, 0.5f},
         Capsule{{0, -2, 0.9f}, {0, 2, 0.9f}, 0.5f}, true},
        {"capsule-capsule skew apart", Capsule{{-2, 0, 0}, {2, 0, 0}, 0.5f},
         Capsule{{0, -2, 1 + e}, {0, 2, 1 + e}, 0.5f}, false},
        {"capsule-capsule ends apart", Capsule{{0, 0, 0}, {0, 1, 0}, 0.5f},
         Capsule{{0, 2 + e, 0}, {0, 5, 0}, 0.5f}, false},

        {"box-sphere face touching", cube({0, 0, 0}), Sphere{{2, 0, 0}, 1}, true},
        {"box-sphere face apart", cube({0, 0, 0}), Sphere{{2 + e, 0, 0}, 1}, false},
        {"box-sphere off the corner", cube({0, 0, 0}), Sphere{{1.5f, 1.5f, 1.5f}, 0.8f}, false, true},
        {"box-sphere on the corner", cube({0, 0, 0}), Sphere{{1.5f, 1.5f, 1.5f}, 0.9f}, true},
        {"box-sphere centre inside", cube({0, 0, 0}), Sphere{{0.2f, 0, 0}, 0.1f}, true},
        {"rotated box-sphere beside the corner", cube({0, 0, 0}, 1, about(kZ, 45)), Sphere{{2.5f, 0, 0}, 1},
         false},
        {"rotated box-sphere off the face", cube({0, 0, 0}, 1, about(kZ, 45)), Sphere{{1.5f, 1.5f, 0}, 0.6f},
         false, true},
        {"rotated box-sphere on the face", cube({0, 0, 0}, 1, about(kZ, 45)), Sphere{{1.5f, 1.5f, 0}, 1.2f},
         true},
        {"rotated box-sphere on the corner", cube({0, 0, 0}, 1, about(kZ, 45)), Sphere{{2.5f, 0, 0}, 1.1f},
         true},

        {"box-capsule lying on top", cube({0, 0, 0}), Capsule{{-3, 1.5f, 0}, {3, 1.5f, 0}, 0.5f}, true},
        {"box-capsule lying above", cube({0, 0, 0}), Capsule{{-3, 1.5f + e, 0}, {3, 1.5f + e, 0}, 0.5f},
         false},
        {"box-capsule through the box", cube({0, 0, 0}), Capsule{{-5, 0.2f, 0.1f}, {5, -0.3f, 0}, 0.1f},
         true},
        {"box-capsule past the edge", cube({0, 0, 0}), Capsule{{1.4f, 1.4f, -3}, {1.4f, 1.4f, 3}, 0.5f},
         false, true},
        {"box-capsule on the edge", cube({0, 0, 0}), Capsule{{1.3f, 1.3f, -3}, {1.3f, 1.3f, 3}, 0.5f}, true},
        {"rotated box-capsule one end inside", cube({0, 0, 0}, 1, about(kZ, 30)),
         Capsule{{0.5f, 0.5f, 0.5f}, {6, 6, 6}, 0.01f}, true},
        {"box-capsule end near face", cube({0, 0, 0}), Capsule{{0, 1.5f + e, 0}, {0, 5, 0}, 0.5f}, false},
        {"box-capsule upright beside a face", cube({0, 0, 0}), Capsule{{1.5f, -3, 0}, {1.5f, 3, 0}, 0.5f},
         true},
        {"box-capsule upright off a face", cube({0, 0, 0}),
         Capsule{{1.5f + e, -3, 0}, {1.5f + e, 3, 0}, 0.5f}, false},
        {"box-capsule one point by a corner", cube({0, 0, 0}),
         Capsule{{1.3f, 1.3f, 1.3f}, {1.3f, 1.3f, 1.3f}, 0.52f}, true},
        {"box-capsule one point off a corner", cube({0, 0, 0}),
         Capsule{{1.3f, 1.3f, 1.3f}, {1.3f, 1.3f, 1.3f}, 0.5f}, false, true},
        {"rotated box-capsule diagonal miss", cube({0, 0, 0}, 1, about(kZ, 45)),
         Capsule{{1.2f, 1.2f, -3}, {1.2f, 1.2f, 3}, 0.25f}, false, true},
        // Far down a track, a corner turned to point along +x: as far as a box reaches from its centre.
        {"far box-capsule end on the corner", cube({500, 1, -300}, 1, corner_along_x),
         Capsule{{500 + std::sqrt(3.0f) + 0.5f - e, 1, -300}, {510, 1, -300}, 0.5f}, true},
        {"far box-capsule end off the corner", cube({500, 1, -300}, 1, corner_along_x),
         Capsule{{500 + std::sqrt(3.0f) + 0.5f + e, 1, -300}, {510, 1, -300}, 0.5f}, false},

        {"box-box faces touching", cube({0, 0, 0}), cube({2, 0, 0}), true},
        {"box-box faces apart", cube({0, 0, 0}), cube({2 + e, 0, 0}), false},
        {"box-box nested", cube({0, 0, 0}, 3), cube({0.5f, 0, 0}, 0.5f), true},
        {"box-box diamonds beside each other", cube({0, 0, 0}, 1, about(kZ, 45)),
         cube({2, 2, 0}, 1, about(kZ, 45)), false, true},
        {"box-box diamonds meeting", cube({0, 0, 0}, 1, about(kZ, 45)),
         cube({1.4f, 1.4f, 0}, 1, about(kZ, 45)), true},
        // Ridges crossing at right angles: only their cross product separates them; the pair is turned so
        // that axis is no world axis and the bounds meet.
        {"box-box crossed ridges apart", turned(cube({0, 0, 0}, 1, about(kX, 45))),
         turned(cube({0, 2.9f, 0}, 1, about(kZ, 45))), false, true},
        {"box-box crossed ridges meeting", turned(cube({0, 0, 0}, 1, about(kX, 45))),
         turned(cube({0, 2.8f, 0}, 1, about(kZ, 45))), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overlap(c.a, c.b), c.expected) << c.name;
        // The answer must not depend on which shape comes first, also for pairs of two different
        // kinds.
        EXPECT_EQ(overlap(c.b, c.a), c.expected) << c.name << " (swapped)";
        if (c.bounds_meet) {
            // Makes sure the case still tests the shapes themselves: if the bounds were apart, a
            // plain bounds check would give the expected miss too.
            EXPECT_TRUE(bounds(c.a).overlaps(bounds(c.b))) << c.name << ": bounds should meet";
        }
    }
}

TEST(ShapeBounds, EncloseRotatedBoxesAndCapsules) {
    // The turn about z widens x and y from 1 to sqrt 2 and leaves z at 1, so z runs from 2 to 4
    // around the centre at 3.
    const Aabb b = bounds(cube({1, 2, 3}, 1, about(kZ, 45)));
    expect_vec(b.min, {1 - kRoot2, 2 - kRoot2, 2});
    expect_vec(b.max, {1 + kRoot2, 2 + kRoot2, 4});
    // The bounds are those of the two end points, grown by the radius on each side: the larger z
    // is 1, which gives 1.5.
    const Aabb c = bounds(Capsule{{0, 0, 0}, {0, 3, 1}, 0.5f});
    expect_vec(c.min, {-0.5f, -0.5f, -0.5f});
    expect_vec(c.max, {0.5f, 3.5f, 1.5f});
}

TEST(SegmentBoxClosestPoints, MatchDenseSamplingOfTheSegment) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int i = 0; i < 200; ++i) {
        // Half extents run from 0.1 to 1.0; the added 0.1 keeps a box from becoming flat when a
        // draw lands near zero.
        const Box box{{u(rng), u(rng), u(rng)},
                      glm::abs(glm::vec3(u(rng), u(rng), u(rng))) * 0.3f + 0.1f,
                      glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)))};
        const glm::vec3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
        const SegmentPoints cp = closest_points_segment_box(a, b, box);
        const float got = glm::distance(cp.on_first, cp.on_second);
        float sampled = kInfinity;
        // A segment is at most 6 * sqrt 3 = 10.4 long, so 2000 steps are no more than 0.0052 apart
        // and some sample lies within 0.0026 of the true closest point.
        for (int k = 0; k <= 2000; ++k) {
            const glm::vec3 p = glm::mix(a, b, k / 2000.0f);
            sampled = std::min(sampled, glm::distance(p, closest_point_on_box(p, box)));
        }
        // The two slacks differ on purpose. The true minimum cannot exceed a sampled distance, so
        // only rounding is allowed upwards, while sampling may overshoot the minimum by up to half
        // a step, which the looser lower bound covers.
        EXPECT_LE(got, sampled + 1e-4f) << "case " << i;
        EXPECT_GE(got, sampled - 1e-2f) << "case " << i;
    }
}

// A capsule standing on a box decides by rounding (a runner on a floor tile): the overlap test must give
// the answer of the full closest-point search, which for a box unturned at the origin is exactly
// closest_points_segment_box's gap. Capsules along each axis, ends inside and outside the box's span,
// resting on a face from a few steps of rounding below to a few above.
TEST(ShapeOverlap, CapsulesRestingOnABoxFaceAgreeWithTheClosestPointsToTheBit) {
    // Centred at the origin and not turned, so working in the box's own frame adds no rounding and
    // the results can be compared exactly.
    const Box floor{{0, 0, 0}, {26.02f, 0.5f, 2.0f}, {1, 0, 0, 0}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-3, 3);
    int touching = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 300; ++i) {
            const float radius = i % 3 == 0 ? 0.35f : 0.1f + 0.01f * static_cast<float>(i % 40);
            // The first coordinate ranges to 30 on either side while the box ends at 26.02, so
            // some capsules stand beyond its edge. The coordinate along the tested axis is
            // overwritten next.
            glm::vec3 a(across(rng) * 10.0f, across(rng), across(rng));
            // The end sits one radius above the face, where the answer hangs on how this sum and
            // the later subtraction round.
            a[axis] = floor.half_extents[axis] + radius;
            // A remainder of 6 takes three of the smallest float steps towards zero, 5 takes two
            // and 4 takes one; 3 leaves the sum as it was rounded.
            for (int ulps = i % 7; ulps > 3; --ulps) a[axis] = std::nextafter(a[axis], 0.0f);
            for (int ulps = i % 7; ulps < 3; ++ulps) a[axis] = std::nextafter(a[axis], 10.0f);
            glm::vec3 b = a;
            b[axis] += i % 2 ? 1.1f : 0.0f;             // standing on the face, or a ball
            if (i % 5 == 0) b[(axis + 1) % 3] += 0.5f;  // leaning: the full search's own case
            // The end nearest the face comes first in some cases and second in others, so the
            // answer cannot rely on the order of a and b.
            if (i % 4 == 0) std::swap(a, b);
            const SegmentPoints cp = closest_points_segment_box(a, b, floor);
            const glm::vec3 gap = cp.on_first - cp.on_second;
            // Squared lengths are compared because a square root would round once more and could
            // flip a borderline case. Equality counts as touching.
            const bool expected = glm::dot(gap, gap) <= radius * radius;
            touching += expected ? 1 : 0;
            EXPECT_EQ(overlap(floor, Capsule{a, b, radius}), expected) << "axis " << axis << " case " << i;
        }
    }
    // Of the 900 cases a fair share must touch and a fair share must miss; otherwise the exact
    // comparison would prove little.
    EXPECT_GT(touching, 100);  // the rounding falls both ways
    EXPECT_LT(touching, 800);
}

struct RayCase {
    std::string name;
    Shape shape;
    Ray ray;
    float max_distance;
    bool hit;
    // Distance and normal are read only when a hit is expected, so the rows for misses fill them
    // with zeros.
    float distance;
    glm::vec3 normal;
};

TEST(ShapeRaycast, TableOfHitsAndMisses) {
    // Its caps are centred at x = -2 and x = 2 with radius 1, so it reaches from -3 to 3 along x.
    const Capsule lying{{-2, 0, 0}, {2, 0, 0}, 1};
    // The limit is inclusive: a sphere entered at 4 is hit with a maximum of 4 and missed with
    // 3.9. On the box turned 45 degrees the upper-left face satisfies y - x = sqrt 2, so at y =
    // 0.1 it lies at x = 0.1 - sqrt 2, which is 5.1 - sqrt 2 from a start at -5. The off-axis cap
    // is met 0.6 beyond its centre, where its height is sqrt(1 - 0.36) = 0.8: distance 5 - 0.8 =
    // 4.2, normal (0.6, 0.8, 0).
    const std::vector<RayCase> cases = {
        {"sphere head on", Sphere{{0, 0, 0}, 1}, {{-5, 0, 0}, kX}, kInfinity, true, 4, -kX},
        {"sphere grazing", Sphere{{0, 0, 0}, 1}, {{-5, 1, 0}, kX}, kInfinity, true, 5, kY},
        {"sphere just past", Sphere{{0, 0, 0}, 1}, {{-5, 1.001f, 0}, kX}, kInfinity, false, 0, {}},
        {"sphere behind", Sphere{{0, 0, 0}, 1}, {{5, 0, 0}, kX}, kInfinity, false, 0, {}},
        {"sphere beyond max", Sphere{{0, 0, 0}, 1}, {{-5, 0, 0}, kX}, 3.9f, false, 0, {}},
        {"sphere at max", Sphere{{0, 0, 0}, 1}, {{-5, 0, 0}, kX}, 4.0f, true, 4, -kX},
        {"sphere from inside", Sphere{{0, 0, 0}, 1}, {{0.5f, 0, 0}, kY}, kInfinity, true, 0, -kY},

        {"box from above", cube({0, 0, 0}), {{0.3f, 10, -0.2f}, -kY}, kInfinity, true, 9, kY},
        {"box grazing top face", cube({0, 0, 0}), {{-5, 1, 0}, kX}, kInfinity, true, 4, -kX},
        {"box just above", cube({0, 0, 0}), {{-5, 1.001f, 0}, kX}, kInfinity, false, 0, {}},
        {"rotated box upper-left face",
         cube({0, 0, 0}, 1, about(kZ, 45)),
         {{-5, 0.1f, 0}, kX},
         kInfinity,
         true,
         5.1f - kRoot2,
         glm::normalize(glm::vec3(-1, 1, 0))},
        {"box behind", cube({0, 0, 0}), {{0, 5, 0}, kY}, kInfinity, false, 0, {}},
        {"box beyond max", cube({0, 0, 0}), {{0, 5, 0}, -kY}, 3.9f, false, 0, {}},
        {"box from inside", cube({0, 0, 0}), {{0.5f, 0.5f, 0}, kZ}, kInfinity, true, 0, -kZ},

        {"capsule side", lying, {{0, 5, 0}, -kY}, kInfinity, true, 4, kY},
        {"capsule cap", lying, {{-10, 0, 0}, kX}, kInfinity, true, 7, -kX},
        {"capsule cap off-axis", lying, {{2.6f, 5, 0}, -kY}, kInfinity, true, 4.2f, {0.6f, 0.8f, 0}},
        {"capsule grazing side", lying, {{0, 1, -5}, kZ}, kInfinity, true, 5, kY},
        {"capsule past the cap", lying, {{3.01f, 5, 0}, -kY}, kInfinity, false, 0, {}},
        {"capsule along its axis from inside", lying, {{1, 0, 0}, kX}, kInfinity, true, 0, -kX},
        {"capsule upright",
         Capsule{{0, -1, 0}, {0, 1, 0}, 0.5f},
         {{-5, 0, 0}, kX},
         kInfinity,
         true,
         4.5f,
         -kX},
    };
    for (const auto& c : cases) {
        const auto hit = raycast(c.ray, c.shape, c.max_distance);
        // Must stop the test on a mismatch, because the lines below read the hit's fields.
        ASSERT_EQ(hit.has_value(), c.hit) << c.name;
        EXPECT_EQ(ray_hits(c.ray, c.shape, c.max_distance), c.hit) << c.name;
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        expect_vec(hit->normal, c.normal);
        // The point is checked against the ray itself, so a right distance with a wrongly placed
        // point still fails, as it would if the box's own frame were not turned back.
        expect_vec(hit->point, c.ray.origin + c.ray.direction * c.distance);
    }
}

// The yes-or-no test gives raycast()'s answer for turned boxes met at every angle, grazing included.
TEST(ShapeRaycast, RayHitsAgreesWithRaycastOnRandomBoxes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3, 3);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        // Each third box stays unturned, which mixes axis-aligned boxes in with the turned ones.
        const Box box{
            {u(rng), u(rng), u(rng)},
            glm::abs(glm::vec3(u(rng), u(rng), u(rng))) * 0.5f + 0.1f,
            i % 3 ? glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng))) : glm::quat(1, 0, 0, 0)};
        const glm::vec3 origin(u(rng), u(rng), u(rng));
        glm::vec3 dir = box.center + glm::vec3(u(rng), u(rng), u(rng)) * 0.3f - origin;  // near the box
        // An exact zero makes the ray parallel to a pair of world planes. When i is also a
        // multiple of 3 the box is unturned, so the ray runs parallel to two of its faces.
        if (i % 4 == 0) dir[i % 3] = 0.0f;
        const Ray ray{origin, glm::normalize(dir)};
        // Even cases get a limit of at most 3, so some boxes that lie on the ray are out of reach
        // and both functions must cut them off alike.
        const float max_distance = i % 2 ? kInfinity : std::abs(u(rng));
        const bool expected = raycast(ray, box, max_distance).has_value();
        hits += expected ? 1 : 0;
        EXPECT_EQ(ray_hits(ray, Shape{box}, max_distance), expected) << "case " << i;
    }
    // Needs a fair number of hits and of misses among the 2000 rays, since agreement on one answer
    // alone would show little.
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 1800);
}

TEST(AabbRaycast, SlabsHandleAxisParallelRays) {
    // Spans -1 to 1 on each axis. A ray along x from -3 enters after 2, a start inside gives 0,
    // and at y = 1.5 the ray runs outside the y slab for its whole length and misses.
    const Aabb box{{-1, -1, -1}, {1, 1, 1}};
    EXPECT_FLOAT_EQ(*raycast(Ray{{-3, 0.5f, 0}, kX}, box), 2.0f);
    EXPECT_FALSE(raycast(Ray{{-3, 1.5f, 0}, kX}, box));
    EXPECT_FLOAT_EQ(*raycast(Ray{{0, 0, 0}, kX}, box), 0.0f);
    EXPECT_FALSE(raycast(Ray{{-3, 0, 0}, kX}, box, 1.5f));
}

// The normal is the direction in which moving has to leave fixed, and depth is how far; swapping
// the two shapes would reverse the normal.
struct PushCase {
    std::string name;
    Shape moving, fixed;
    glm::vec3 normal;
    float depth;
};

TEST(ShapePenetration, DepthAndNormalOfSimpleContacts) {
    // Its top face lies at y = 0 and its sides at 10, so a depth in the rows below can be read
    // straight from a shape's lowest point.
    const Box floor{{0, -0.5f, 0}, {10, 0.5f, 10}, {1, 0, 0, 0}};
    // A centre inside the box leaves by the cheapest face: at x = 9.8 the side is 0.2 away, plus
    // radius 0.5 gives 0.7, while the top would cost 0.5 + 0.5 = 1. For a capsule whose axis is
    // inside, the deeper end counts: 0.4 below the top plus radius 0.25 gives 0.65. The crossed
    // capsules have axes 0.8 apart and radii adding to 1, so 0.2 remains.
    const std::vector<PushCase> cases = {
        {"sphere sunk in floor", Sphere{{1, 0.4f, 2}, 0.5f}, floor, kY, 0.1f},
        {"sphere centre inside near a side", Sphere{{9.8f, -0.5f, 0}, 0.5f}, floor, kX, 0.7f},
        {"sphere against sphere", Sphere{{1.5f, 0, 0}, 1}, Sphere{{0, 0, 0}, 1}, kX, 0.5f},
        {"sphere against capsule side", Sphere{{0, 1.2f, 0}, 0.5f}, Capsule{{-2, 0, 0}, {2, 0, 0}, 1}, kY,
         0.3f},
        {"capsule lying sunk", Capsule{{-1, 0.45f, 0}, {1, 0.45f, 0}, 0.5f}, floor, kY, 0.05f},
        {"capsule standing sunk", Capsule{{0, 0.4f, 0}, {0, 2, 0}, 0.5f}, floor, kY, 0.1f},
        {"capsule axis inside the box", Capsule{{0, -0.2f, 0}, {0, -0.4f, 0}, 0.25f}, floor, kY, 0.65f},
        {"capsule against capsule", Capsule{{-1, 0.8f, 0}, {1, 0.8f, 0}, 0.5f},
         Capsule{{0, 0, -1}, {0, 0, 1}, 0.5f}, kY, 0.2f},
        {"box sunk in floor", cube({3, 0.4f, 0}, 0.5f), floor, kY, 0.1f},
        {"corner-down box sunk", cube({0, kRoot2 * 0.5f - 0.1f, 0}, 0.5f, about(kZ, 45)), floor, kY, 0.1f},
        {"box against sphere", cube({0, 0, 0}), Sphere{{0, -1.2f, 0}, 0.5f}, kY, 0.3f},
        {"box against capsule", cube({0, 0, 0}), Capsule{{1.2f, -3, 0}, {1.2f, 3, 0}, 0.5f}, -kX, 0.3f},
    };
    for (const auto& c : cases) {
        const auto contact = penetration(c.moving, c.fixed);
        ASSERT_TRUE(contact) << c.name;
        EXPECT_NEAR(contact->depth, c.depth, 1e-4f) << c.name;
        expect_vec(contact->normal, c.normal);
        // Moved out, the shapes touch: a hair further apart and they no longer meet.
        const Shape out = translated(c.moving, contact->normal * (contact->depth + 1e-3f));
        EXPECT_FALSE(overlap(out, c.fixed)) << c.name;
        // The check above would also pass with too large a depth. Stopping 0.001 short must leave
        // the shapes in contact, which pins the depth from the other side.
        const Shape short_of = translated(c.moving, contact->normal * (contact->depth - 1e-3f));
        EXPECT_TRUE(overlap(short_of, c.fixed)) << c.name;
    }
}

TEST(ShapePenetration, NothingWhenApartAndADirectionWhenCentresCoincide) {
    // Each pair here needs centres 2 apart to touch, so 2.01 is a clear miss and the result must
    // be empty.
    EXPECT_FALSE(penetration(Sphere{{0, 2.01f, 0}, 1}, Sphere{{0, 0, 0}, 1}));
    EXPECT_FALSE(penetration(cube({0, 2.01f, 0}), cube({0, 0, 0})));
    EXPECT_FALSE(penetration(Capsule{{0, 2.01f, -1}, {0, 2.01f, 1}, 1}, cube({0, 0, 0})));

    // With equal centres there is no line between them to push along, yet a unit normal is still
    // needed: +y is the expected choice, and the depth is the sum of the radii, 1 + 1 = 2.
    const auto same = penetration(Sphere{{0, 0, 0}, 1}, Sphere{{0, 0, 0}, 1});
    ASSERT_TRUE(same);
    expect_vec(same->normal, kY);
    EXPECT_FLOAT_EQ(same->depth, 2.0f);

    // Capsules crossing through one point leave across both axes.
    const auto crossed =
        penetration(Capsule{{-1, 0, 0}, {1, 0, 0}, 0.5f}, Capsule{{0, -1, 0}, {0, 1, 0}, 0.5f});
    ASSERT_TRUE(crossed);
    // Up or down z is equally short, so either sign is accepted. The depth is the sum of the
    // radii, 0.5 + 0.5 = 1, as the axes meet.
    EXPECT_NEAR(std::abs(crossed->normal.z), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(crossed->depth, 1.0f);
}

// Whatever the configuration, moving by the reported translation separates the shapes.
TEST(ShapePenetration, PushOutAlwaysSeparatesRandomPairs) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    // Draws from the shared generator on each call, so two calls with the same kind still give
    // different shapes. The added 0.1 keeps sizes and radii above zero.
    auto random_shape = [&](int kind) -> Shape {
        const glm::vec3 c(u(rng), u(rng), u(rng));
        switch (kind) {
            case 0:
                return Box{c, glm::abs(glm::vec3(u(rng), u(rng), u(rng))) * 0.8f + 0.1f,
                           glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)))};
            case 1:
                return Sphere{c, std::abs(u(rng)) * 0.8f + 0.1f};
            default: {
                const glm::vec3 d(u(rng), u(rng), u(rng));
                // The end points lie half of d on either side of c, so the capsule stays centred
                // on c like the other kinds.
                return Capsule{c - d * 0.5f, c + d * 0.5f, std::abs(u(rng)) * 0.5f + 0.1f};
            }
        }
    };
    int contacts = 0;
    for (int i = 0; i < 900; ++i) {
        // The two remainders run through the nine ordered pairs of kinds, each coming up 100 times
        // in 900 cases; i = 5 gives a capsule against a sphere.
        const Shape a = random_shape(i % 3), b = random_shape((i / 3) % 3);
        const auto c = penetration(a, b);
        // A contact must be reported exactly when the shapes overlap; the two functions may not
        // disagree, not even on a near touch.
        EXPECT_EQ(c.has_value(), overlap(a, b)) << "case " << i;
        if (!c) continue;
        ++contacts;
        // Zero is allowed, since shapes that only touch already count as overlapping.
        EXPECT_GE(c->depth, 0.0f);
        // The push is normal times depth, so a normal of another length would move the shape by
        // the wrong distance.
        EXPECT_NEAR(glm::length(c->normal), 1.0f, 1e-4f);
        // The extra 0.001 carries the shape past mere touching, which would still count as an
        // overlap.
        EXPECT_FALSE(overlap(translated(a, c->normal * (c->depth + 1e-3f)), b)) << "case " << i;
    }
    // Without enough contacts the loop would mostly take the early continue and leave the push-out
    // untested.
    EXPECT_GT(contacts, 300);
}

}  // namespace
}  // namespace fr::physics
