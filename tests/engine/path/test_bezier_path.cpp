/*
 * Tests the curve laid through a list of points: which lists are refused and what shape the
 * accepted ones give. Segments are queried by index with a parameter from 0 to 1, and segment s
 * starts at input point s. A refused list gives a result that tests false and carries an error
 * text, so the path is dereferenced only after that check.
 */
#include "engine/path/bezier_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

namespace fr {
namespace {

const std::vector<glm::vec3> kWinding{{0, 0, 0},   {0, 0, 10},  {5, 1, 18},
                                      {12, 2, 20}, {20, 0, 15}, {25, -1, 25}};

TEST(BezierPath, RejectsPointsThatMakeNoPath) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
    };
    // Two equal points count as one and are refused like a single point; one NaN coordinate spoils
    // the whole list.
    const Case cases[] = {
        {"none", {}},
        {"one", {{1, 2, 3}}},
        {"one in the same place twice", {{1, 2, 3}, {1, 2, 3}}},
        {"not finite", {{0, 0, 0}, {nan, 0, 1}, {0, 0, 2}}},
    };
    for (const Case& c : cases) {
        auto built = BezierPath::through(c.points);
        EXPECT_FALSE(built) << c.what;
        EXPECT_FALSE(built.error.empty()) << c.what;
    }
}

TEST(BezierPath, PassesThroughEveryPointWithASmoothTangent) {
    for (bool closed : {false, true}) {
        auto built = BezierPath::through(kWinding, closed);
        ASSERT_TRUE(built) << built.error;
        const BezierPath& path = *built.path;
        // Closing adds a segment from the last point back to the first: six points give six
        // segments instead of five.
        ASSERT_EQ(path.segment_count(), closed ? kWinding.size() : kWinding.size() - 1);
        for (std::size_t s = 0; s < path.segment_count(); ++s) {
            EXPECT_EQ(path.point(s, 0.0f), kWinding[s]) << "closed " << closed << " segment " << s;
            EXPECT_EQ(path.point(s, 1.0f), kWinding[(s + 1) % kWinding.size()]);
        }
        // Where two segments meet, both leave the anchor in the same direction.
        for (std::size_t s = 1; s < path.segment_count(); ++s) {
            glm::vec3 in = glm::normalize(path.derivative(s - 1, 1.0f));
            glm::vec3 out = glm::normalize(path.derivative(s, 0.0f));
            EXPECT_GT(glm::dot(in, out), 0.9999f) << "closed " << closed << " anchor " << s;
        }
    }
}

TEST(BezierPath, PointsOnALineGiveThatLineTravelledForwards) {
    const glm::vec3 start{1, 2, 3};
    const glm::vec3 dir = glm::normalize(glm::vec3{2, 1, -1});
    std::vector<glm::vec3> points;
    // The gaps are uneven, 0.5, 3.5, 0.5 and 7.5, which is where a curve could overshoot and run
    // backwards.
    for (float d : {0.0f, 0.5f, 4.0f, 4.5f, 12.0f}) points.push_back(start + d * dir);
    auto built = BezierPath::through(points);
    ASSERT_TRUE(built) << built.error;

    // Never reset between segments, so the progress check also holds across each joint.
    float previous = -1.0f;
    for (std::size_t s = 0; s < built.path->segment_count(); ++s) {
        for (int k = 0; k <= 20; ++k) {
            glm::vec3 p = built.path->point(s, static_cast<float>(k) / 20.0f);
            float along = glm::dot(p - start, dir);
            EXPECT_LT(glm::length(p - (start + along * dir)), 1e-4f);
            EXPECT_GE(along, previous - 1e-5f) << "segment " << s << " t " << k;
            previous = along;
        }
    }
}

}  // namespace
}  // namespace fr
