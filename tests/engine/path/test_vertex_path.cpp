/*
 * Tests a path after it has been sampled into vertices with distances, tangents and normals. A
 * Bezier curve is built first, VertexPath samples it at a given spacing and normal angle, and
 * queries by distance then answer from the samples; make() wraps both steps for tests that need no
 * special spacing. Results are compared with geometry worked out independently, with a plain scan
 * of all segments, or bit by bit where a faster method must not alter anything.
 */
#include "engine/path/vertex_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

namespace fr {
namespace {

const std::vector<glm::vec3> kWinding{{0, 0, 0},   {0, 0, 10},  {5, 1, 18},
                                      {12, 2, 20}, {20, 0, 15}, {25, -1, 25}};
// A flat track at height 2 that turns left and right like a level does.
const std::vector<glm::vec3> kFlatTrack{{0, 2, 0}, {0, 2, 12}, {6, 2, 20}, {6, 2, 30}, {-4, 2, 40}};

// The points must make a valid path: EXPECT_TRUE only records a failure, and the result is
// dereferenced either way. ASSERT_TRUE cannot be used here because it returns without a value.
VertexPath make(const std::vector<glm::vec3>& points, bool closed = false, float angle = 0.0f) {
    auto built = BezierPath::through(points, closed);
    EXPECT_TRUE(built) << built.error;
    return VertexPath(*built.path, VertexPath::kDefaultSpacing, angle);
}

// A NaN in either vector fails as well, since no comparison with NaN is true.
void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what = "") {
    EXPECT_LT(glm::distance(actual, expected), tolerance)
        << what << " (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

TEST(VertexPath, StartsAndEndsOnTheEndPointsAndPassesThroughTheRest) {
    VertexPath path = make(kWinding);
    EXPECT_EQ(path.point_at_distance(0.0f), kWinding.front());
    EXPECT_EQ(path.point_at_distance(path.length()), kWinding.back());

    // Straight lines are the shortest way through the points, so their sum is a lower bound for
    // the length. The factor 1.2 rules out large detours between them.
    float chords = 0.0f;
    for (std::size_t i = 1; i < kWinding.size(); ++i) chords += glm::distance(kWinding[i - 1], kWinding[i]);
    EXPECT_GE(path.length(), chords);
    EXPECT_LT(path.length(), 1.2f * chords);

    for (glm::vec3 anchor : kWinding) {
        expect_near(path.point_at_distance(path.closest_distance(anchor)), anchor, 1e-3f);
    }
}

TEST(VertexPath, VerticesAreEvenlySpacedAndSpacingFallsBackWhenInvalid) {
    auto built = BezierPath::through(kWinding);
    ASSERT_TRUE(built);
    for (float spacing : {0.05f, 0.7f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        VertexPath path(*built.path, spacing);
        // Zero, negative and NaN spacings all fail this one comparison and so expect the default.
        const float expected = spacing > 0.0f ? spacing : VertexPath::kDefaultSpacing;
        const auto& d = path.distances();
        // The last gap is checked like the others, so a short remainder at the end of the path
        // would fail.
        for (std::size_t i = 1; i < d.size(); ++i) {
            ASSERT_NEAR(d[i] - d[i - 1], expected, 0.02f * expected) << "spacing " << spacing << " gap " << i;
        }
    }
}

TEST(VertexPath, MovesForwardAtAnEvenSpeed) {
    for (const auto& points : {kWinding, kFlatTrack}) {
        VertexPath path = make(points);
        const float step = 0.5f;
        glm::vec3 previous = path.point_at_distance(0.0f);
        for (float d = step; d <= path.length(); d += step) {
            glm::vec3 p = path.point_at_distance(d);
            // This is the straight distance between two points 0.5 apart along the path. In a bend
            // it comes out slightly shorter, which the 2 % tolerance allows for.
            EXPECT_NEAR(glm::distance(previous, p), step, 0.02f * step) << "at " << d;
            // Compares the step with the direction halfway along it; a negative product would mean
            // the path ran backwards.
            EXPECT_GT(glm::dot(p - previous, path.direction_at_distance(d - 0.5f * step)), 0.0f)
                << "at " << d;
            previous = p;
        }
    }
}

TEST(VertexPath, ClosestDistanceOfAPointOnThePathIsItsOwnDistance) {
    VertexPath path = make(kWinding);
    const float length = path.length();
    for (float d : {0.0f, 0.013f, 3.3f, 10.0f, 0.5f * length, length - 0.01f, length}) {
        EXPECT_NEAR(path.closest_distance(path.point_at_distance(d)), d, 1e-3f) << "at " << d;
    }
    // Off to the side of the path, still the distance of the foot of the perpendicular.
    VertexPath flat = make(kFlatTrack, false, 90.0f);
    for (float d : {1.0f, 17.0f, 33.3f}) {
        // With angle 90 on a flat track the normal points up, so this product is horizontal and
        // square to the path. Moving along either vector leaves the nearest point where it was.
        glm::vec3 side = glm::cross(flat.direction_at_distance(d), flat.normal_at_distance(d));
        EXPECT_NEAR(flat.closest_distance(flat.point_at_distance(d) + 0.8f * side), d, 2e-3f) << "at " << d;
        EXPECT_NEAR(flat.closest_distance(flat.point_at_distance(d) + 3.0f * flat.normal_at_distance(d)), d,
                    2e-3f);
    }
}

// The skipping of far parts of a long path must give exactly what a scan of every segment gives, ties to
// the earlier distance included: a track that doubles back on itself, probed near and far.
TEST(VertexPath, ClosestDistanceOnALongPathIsExactlyTheFullScans) {
    std::vector<glm::vec3> points;
    // Lays three runs of 40 points side by side, 15 units apart in x. The middle run goes
    // backwards: z climbs to 468, then falls from 480 to 12, then climbs again from 0.
    for (int i = 0; i < 120; ++i) {
        const float z = 12.0f * static_cast<float>(i % 40);
        points.push_back({6.0f * std::sin(0.7f * static_cast<float>(i)) + 15.0f * static_cast<float>(i / 40),
                          0.5f * static_cast<float>(i % 3), i / 40 == 1 ? 480.0f - z : z});
    }
    VertexPath path = make(points);
    ASSERT_GT(path.vertex_count(), 5000u);  // many groups of chunks
    // The reference answer: projects p onto each segment, clamps the foot to the segment's ends
    // and interpolates the distance there. A segment of zero length uses its start, which avoids
    // dividing by zero.
    auto full_scan = [&](glm::vec3 p) {
        const auto& v = path.vertices();
        const auto& dist = path.distances();
        float best = std::numeric_limits<float>::infinity(), along = 0.0f;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            const glm::vec3 ab = v[i + 1] - v[i];
            const float ab2 = glm::dot(ab, ab);
            const float t = ab2 > 0.0f ? std::clamp(glm::dot(p - v[i], ab) / ab2, 0.0f, 1.0f) : 0.0f;
            const glm::vec3 q = v[i] + t * ab;
            const float d2 = glm::dot(p - q, p - q);
            const float a = dist[i] + t * (dist[i + 1] - dist[i]);
            // On equal squared distances the smaller distance along the path wins, so the result
            // does not depend on the order in which segments are visited.
            if (d2 < best || (d2 == best && a < along)) {
                best = d2;
                along = a;
            }
        }
        return along;
    };
    // The probes are the same on each run. They spread over x from -10 to 50, y from -3 to 6 and z
    // from -40 to 520, which reaches past both ends of the runs.
    for (int k = 0; k < 400; ++k) {
        const float f = static_cast<float>(k);
        const glm::vec3 p{std::fmod(f * 7.31f, 60.0f) - 10.0f, std::fmod(f * 1.7f, 9.0f) - 3.0f,
                          std::fmod(f * 37.9f, 560.0f) - 40.0f};
        // Exact equality is meant: the quick search has to end on the same segment and do the same
        // arithmetic, not merely land close by.
        EXPECT_EQ(path.closest_distance(p), full_scan(p)) << "probe " << k;
    }
    for (float d : {0.0f, 0.5f * path.length(), path.length()})
        EXPECT_EQ(path.closest_distance(path.point_at_distance(d)), full_scan(path.point_at_distance(d)));
    // Far away, where rounding is coarse, and just past either end.
    for (glm::vec3 p :
         {glm::vec3{1e5f, 3.0f, -2e4f}, glm::vec3{-3e6f, 1e6f, 7e5f}, glm::vec3{20.0f, 0.0f, -0.01f},
          path.point_at_distance(path.length()) + glm::vec3{0.0f, 0.0f, 0.01f}})
        EXPECT_EQ(path.closest_distance(p), full_scan(p));
}

// A query exactly at a vertex's distance lands on that vertex, wherever it is along a long path.
TEST(VertexPath, QueriesAtVertexDistancesGiveTheVerticesThemselves) {
    for (bool closed : {false, true}) {
        VertexPath path = make(kWinding, closed);
        const auto& v = path.vertices();
        const auto& dist = path.distances();
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            // Exact equality requires the interpolation to add nothing at a vertex; picking the
            // neighbouring segment with a fraction just under 1 could already differ in the last
            // bit.
            ASSERT_EQ(path.point_at_distance(dist[i]), v[i]) << "vertex " << i;
        }
    }
}

TEST(VertexPath, PointsOnALineGiveThatLine) {
    const glm::vec3 start{1, 2, 3};
    const glm::vec3 dir = glm::normalize(glm::vec3{2, 1, -1});
    std::vector<glm::vec3> points;
    // The gaps are uneven, 2, 5, 1 and 7, and add up to the length of 15 expected below.
    for (float d : {0.0f, 2.0f, 7.0f, 8.0f, 15.0f}) points.push_back(start + d * dir);
    VertexPath path = make(points);
    EXPECT_NEAR(path.length(), 15.0f, 1e-3f);
    for (float d = 0.0f; d <= 15.0f; d += 0.37f) {
        expect_near(path.point_at_distance(d), start + d * dir, 1e-3f, "point");
        expect_near(path.direction_at_distance(d), dir, 1e-4f, "direction");
    }
}

TEST(VertexPath, FlatPathTurnsOnlyAboutTheVerticalAtNormalAngle90) {
    VertexPath path = make(kFlatTrack, false, 90.0f);
    for (float d = 0.0f; d <= path.length(); d += 0.29f) {
        glm::quat q = path.rotation_at_distance(d);
        EXPECT_NEAR(q.x, 0.0f, 1e-5f) << "at " << d;
        EXPECT_NEAR(q.z, 0.0f, 1e-5f) << "at " << d;
        expect_near(path.normal_at_distance(d), {0, 1, 0}, 1e-5f, "normal");
        expect_near(q * glm::vec3(0, 0, 1), path.direction_at_distance(d), 1e-5f, "forward");
    }

    // Running along +x faces yaw +90 degrees.
    VertexPath along_x = make({{0, 0, 0}, {10, 0, 0}}, false, 90.0f);
    glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative describe the same rotation, so the sign of the product is
    // dropped; 1 means both agree.
    EXPECT_NEAR(std::abs(glm::dot(along_x.rotation_at_distance(4.0f), yaw90)), 1.0f, 1e-6f);
}

TEST(VertexPath, FramesFollowTheTangentWithoutFlipsAndTurnWithTheNormalAngle) {
    VertexPath path = make(kWinding);
    // Both paths are sampled from the same curve at the same spacing, so vertex i is the same
    // place in each and their normals can be compared by index.
    VertexPath turned = make(kWinding, false, 35.0f);
    const auto& t = path.tangents();
    const auto& n = path.normals();
    for (std::size_t i = 0; i < path.vertex_count(); ++i) {
        EXPECT_NEAR(glm::length(n[i]), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(n[i], t[i]), 0.0f, 1e-4f);
        if (i > 0) {
            // 0.99 allows about 8 degrees between neighbouring vertices, while a flipped normal
            // would give a value near -1.
            EXPECT_GT(glm::dot(n[i], n[i - 1]), 0.99f) << "vertex " << i;
        }
        // Signed angle from the plain normal to the turned one, measured about the tangent: the
        // cross product gives the sine and the dot product the cosine. A turn of 35 degrees the
        // wrong way would show as -35 and fail.
        float angle = std::atan2(glm::dot(glm::cross(n[i], turned.normals()[i]), t[i]),
                                 glm::dot(n[i], turned.normals()[i]));
        EXPECT_NEAR(glm::degrees(angle), 35.0f, 0.05f) << "vertex " << i;
    }
    // The first normal is horizontal and the rotation carries local axes onto the frame.
    EXPECT_NEAR(n[0].y, 0.0f, 1e-6f);
    for (float d : {0.0f, 9.1f, 26.0f}) {
        glm::quat q = turned.rotation_at_distance(d);
        expect_near(q * glm::vec3(0, 0, 1), turned.direction_at_distance(d), 1e-4f, "forward");
        expect_near(q * glm::vec3(0, 1, 0), turned.normal_at_distance(d), 1e-4f, "up");
    }

    // Changing the angle afterwards gives the same frames as building with it.
    path.set_global_normal_angle(35.0f);
    for (std::size_t i = 0; i < path.vertex_count(); i += 17)
        expect_near(path.normals()[i], turned.normals()[i], 1e-5f);
}

TEST(VertexPath, EndOfPathDecidesWhatLiesBeyondBothEnds) {
    VertexPath path = make({{0, 0, 0}, {10, 0, 0}});
    ASSERT_NEAR(path.length(), 10.0f, 1e-4f);
    struct Case {
        EndOfPath end;
        float d;
        float expected_x;
    };
    // Worked on a length of 10. Loop wraps: 13 gives 3, -3 gives 7 and 27 gives 7. Reverse runs
    // there and back with a period of 20: 13 gives 20 - 13 = 7, 23 gives 3 and 38 gives 40 - 38 =
    // 2. Stop clamps to 0 or 10.
    const Case cases[] = {
        {EndOfPath::Stop, -3.0f, 0.0f},    {EndOfPath::Stop, 13.0f, 10.0f},
        {EndOfPath::Stop, 4.0f, 4.0f},     {EndOfPath::Loop, 13.0f, 3.0f},
        {EndOfPath::Loop, -3.0f, 7.0f},    {EndOfPath::Loop, 27.0f, 7.0f},
        {EndOfPath::Reverse, 13.0f, 7.0f}, {EndOfPath::Reverse, -3.0f, 3.0f},
        {EndOfPath::Reverse, 23.0f, 3.0f}, {EndOfPath::Reverse, 38.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(path.point_at_distance(c.d, c.end).x, c.expected_x, 1e-3f)
            << "mode " << static_cast<int>(c.end) << " at " << c.d;
    }
    // A NaN distance has to answer with the start of the path instead of spreading NaN into
    // positions.
    EXPECT_EQ(path.point_at_distance(std::numeric_limits<float>::quiet_NaN(), EndOfPath::Loop),
              glm::vec3(0.0f));
}

// One look-up for several answers gives exactly what the single queries give, at every end mode.
TEST(VertexPath, PoseAndFrameAreTheAnswersOfTheSameDistance) {
    VertexPath path = make(kWinding, false, 35.0f);
    for (EndOfPath end : {EndOfPath::Stop, EndOfPath::Loop, EndOfPath::Reverse}) {
        // Starts before the path and runs to two and a half lengths, so Reverse is followed out,
        // back and out again.
        for (float d = -7.0f; d < 2.5f * path.length(); d += 0.731f) {
            const VertexPath::Pose pose = path.pose_at_distance(d, end);
            ASSERT_EQ(pose.position, path.point_at_distance(d, end)) << "at " << d;
            ASSERT_EQ(pose.rotation, path.rotation_at_distance(d, end)) << "at " << d;
            const VertexPath::Frame frame = path.frame_at_distance(d, end);
            ASSERT_EQ(frame.position, pose.position) << "at " << d;
            ASSERT_EQ(frame.direction, path.direction_at_distance(d, end)) << "at " << d;
            ASSERT_EQ(frame.rotation, pose.rotation) << "at " << d;
        }
    }
}

TEST(VertexPath, ClosedPathJoinsUpSmoothly) {
    VertexPath path = make(kWinding, true);
    const float length = path.length();
    // The starting vertex is stored a second time at the end, bit for bit, so the closing segment
    // needs no special index.
    EXPECT_EQ(path.vertices().back(), path.vertices().front());
    expect_near(path.point_at_distance(length + 0.5f, EndOfPath::Loop), path.point_at_distance(0.5f), 1e-3f);
    expect_near(path.point_at_distance(length - 1e-3f), kWinding.front(), 2e-3f);
    EXPECT_GT(glm::dot(path.direction_at_distance(length - 0.05f), path.direction_at_distance(0.0f)), 0.999f);
    // Checked apart from the direction, because a frame carried round a closed curve in space need
    // not come back to its starting angle even when the tangents meet.
    EXPECT_GT(glm::dot(path.normal_at_distance(length - 0.05f), path.normal_at_distance(0.0f)), 0.999f);
}

// Every float the sampling produces, folded into one number: a build that samples faster must not move a
// single vertex, or a replay of a level would drift.
std::uint64_t fingerprint(const VertexPath& path) {
    // Each value is mixed into the running result, so order counts as well as content. The
    // multiplication wraps at 64 bits, which is well defined for unsigned types.
    std::uint64_t h = 1469598103934665603ull;
    auto fold = [&](const float* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t bits;
            // Copies the raw bits, so 0.0 and -0.0 count as different although == calls them
            // equal.
            std::memcpy(&bits, &values[i], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    // Reads the vectors as one run of floats, which relies on glm::vec3 being three packed floats
    // and on the path having at least one vertex.
    fold(&path.vertices()[0].x, 3 * path.vertex_count());
    fold(path.distances().data(), path.vertex_count());
    fold(&path.tangents()[0].x, 3 * path.vertex_count());
    fold(&path.normals()[0].x, 3 * path.vertex_count());
    return h;
}

TEST(VertexPath, SamplingKeepsEveryBit) {
#if !defined(__x86_64__)
    // GTEST_SKIP leaves the test here. A fused multiply-add rounds once instead of twice, so its
    // last bits can differ from the stored numbers.
    GTEST_SKIP() << "the fingerprints are those of x86-64 builds, which fuse no multiply-adds";
#endif
    // A long wandering path in full 3D, like a level's, from a fixed little generator.
    std::vector<glm::vec3> wander{{0.0f, 0.0f, 0.0f}};
    std::uint32_t state = 12345u;
    auto next = [&state] {
        // Wraps at 32 bits, so the sequence is the same on each run and with each standard
        // library.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly. Dividing by 2^24 gives 0 up to but
        // not including 1, and the result lies from -0.5 to just under 0.5.
        return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    };
    for (int i = 0; i < 60; ++i) {
        // One draw per statement: the order of draws inside one expression is the compiler's choice.
        const float x = 8.0f * next();
        const float y = next();
        // Lies between 4 and 8, so the path moves on in z at each step while x and y wander.
        const float z = 6.0f + 4.0f * next();
        wander.push_back(wander.back() + glm::vec3(x, y, z));
    }
    struct Case {
        const std::vector<glm::vec3>* points;
        bool closed;
        float spacing;
        float angle;
        // Belongs to exactly these points, spacing and angle. A mismatch says that some bit
        // changed, not which one, and an intended change to the sampling needs new numbers here.
        std::uint64_t expected;
    };
    const Case cases[] = {
        {&kWinding, false, VertexPath::kDefaultSpacing, 0.0f, 10736645360924796734ull},
        {&kWinding, true, 0.05f, 30.0f, 14426606846110037658ull},
        {&kFlatTrack, false, VertexPath::kDefaultSpacing, 90.0f, 5762861715610218317ull},
        {&wander, false, VertexPath::kDefaultSpacing, 90.0f, 2820338434121692451ull},
        {&wander, false, 0.37f, 0.0f, 18350478251346697682ull},
    };
    for (const Case& c : cases) {
        auto built = BezierPath::through(*c.points, c.closed);
        ASSERT_TRUE(built) << built.error;
        const VertexPath path(*built.path, c.spacing, c.angle);
        EXPECT_EQ(fingerprint(path), c.expected)
            << c.points->size() << " points, closed " << c.closed << ", spacing " << c.spacing;
    }
}

}  // namespace
}  // namespace fr
