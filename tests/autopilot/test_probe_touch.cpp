#include <gtest/gtest.h>

#include <cstdint>
#include <glm/gtc/quaternion.hpp>

#include "autopilot/probe_touch.hpp"

namespace fr {
namespace {

// A small random source of its own, so the cases are the same on every run.
struct Draw {
    std::uint32_t seed;
    float unit() {  // [0, 1)
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    }
    float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
    glm::vec3 vec(float lo, float hi) { return {in(lo, hi), in(lo, hi), in(lo, hi)}; }
    // A box somewhere, turned about y as the track turns (turn 0), any way (1) or not at all (2).
    physics::Box box(int turn) {
        physics::Box b;
        b.center = vec(-300.0f, 300.0f);
        b.half_extents = vec(0.05f, 3.0f);
        if (turn == 0) {
            b.rotation = glm::angleAxis(in(-3.2f, 3.2f), glm::vec3(0, 1, 0));
        } else if (turn == 1) {
            b.rotation = glm::normalize(glm::quat(in(-1, 1), in(-1, 1), in(-1, 1), in(-1, 1)));
        }
        return b;
    }
};

// Probes swept across boxes (turned about y as the track turns, and any way), spheres and capsules, the
// way the autopilot slides them: most land plainly clear or plainly in, many just at the radius from a
// face, an edge or a corner, where the quick answers must leave the question to the exact test.
TEST(ProbeTouch, AnswersAsTheExactOverlap) {
    Draw draw{7u};
    int touched = 0, cases = 0;
    for (int round = 0; round < 4000; ++round) {
        const physics::Box box = draw.box(round % 3);
        physics::Sphere sphere{box.center, box.half_extents.x};
        physics::Capsule capsule{box.center - box.half_extents, box.center + box.half_extents, 0.2f};
        const physics::Shape shapes[] = {box, sphere, capsule};

        // A probe standing up, or leaning, slid sideways in small steps across the shape.
        const glm::vec3 up = round % 5 == 0 ? glm::normalize(draw.vec(-1, 1)) : glm::vec3(0, 1, 0);
        const float length = round % 7 == 0 ? 0.0f : draw.in(0.1f, 1.5f);
        const float radius = round % 11 == 0 ? 0.01f : draw.in(0.01f, 0.8f);
        const glm::vec3 side = glm::normalize(glm::vec3(draw.in(-1, 1), draw.in(-0.2f, 0.2f), draw.in(-1, 1)));
        const glm::vec3 from = box.center + draw.vec(-1.5f, 1.5f) - side * 6.0f;
        for (int j = 0; j < 120; ++j) {
            const glm::vec3 at = from + side * (0.1f * static_cast<float>(j));
            const physics::Capsule probe{at, at + up * length, radius};
            for (const physics::Shape& shape : shapes) {
                const bool exact = physics::overlap(physics::Shape{probe}, shape);
                ASSERT_EQ(probe_touches(probe, shape), exact) << "round " << round << " step " << j;
                touched += exact;
                ++cases;
            }
        }
    }
    // The sweeps cross the shapes often enough for both answers to be tried at their border.
    EXPECT_GT(touched, cases / 10);
    EXPECT_LT(touched, cases * 9 / 10);
}

// Probes put just inside and just outside the radius from a face, an edge and a corner of a box, closer
// than the quick answers' margins: those must be left to the exact test.
TEST(ProbeTouch, AnswersAsTheExactOverlapAtTheRadius) {
    Draw draw{11u};
    const float gaps[] = {-1e-2f, -2e-3f, -1e-3f, -1e-4f, -1e-6f, 0.0f, 1e-6f, 1e-4f, 1e-3f, 2e-3f, 1e-2f};
    int touched = 0, cases = 0;
    for (int round = 0; round < 600; ++round) {
        physics::Box box;
        box.center = draw.vec(-300.0f, 300.0f);
        box.half_extents = draw.vec(0.05f, 3.0f);
        box.rotation = glm::angleAxis(draw.in(-3.2f, 3.2f), glm::normalize(draw.vec(-1, 1)));
        const float radius = round % 4 == 0 ? 0.01f : draw.in(0.01f, 0.8f);
        // Out from the centre across one face, two (an edge) or three (a corner), to the radius from it.
        glm::vec3 out(0.0f);
        for (int k = 0; k <= round % 3; ++k) out[(round + k) % 3] = draw.unit() < 0.5f ? -1.0f : 1.0f;
        const glm::vec3 dir = glm::normalize(out);
        const glm::vec3 corner = out * box.half_extents;  // on the face, edge or corner
        const glm::vec3 along = glm::normalize(glm::cross(dir, draw.vec(-1, 1)));
        for (float gap : gaps) {
            const glm::vec3 near = corner + dir * (radius + gap * radius);
            for (const float length : {0.0f, 0.05f, 1.0f}) {
                const glm::vec3 a = box.center + box.rotation * (near - along * (0.5f * length));
                const glm::vec3 b = box.center + box.rotation * (near + along * (0.5f * length));
                const physics::Capsule probe{a, b, radius};
                const bool exact = physics::overlap(physics::Shape{probe}, physics::Shape{box});
                ASSERT_EQ(probe_touches(probe, box), exact) << "round " << round << " gap " << gap;
                touched += exact;
                ++cases;
            }
        }
    }
    EXPECT_GT(touched, cases / 5);
    EXPECT_LT(touched, cases * 4 / 5);
}

// A whole slide found clear must hold no probe that touches, however near its edge the box stands; and
// slides plainly clear, the most of those that pass well by, are found so.
TEST(ProbeTouch, ASlideFoundClearTouchesNowhere) {
    Draw draw{23u};
    int cleared = 0, passed_by = 0;
    for (int round = 0; round < 3000; ++round) {
        const physics::Box box = draw.box(round % 2);
        const glm::vec3 up(0, 1, 0);
        const float length = draw.in(0.0f, 1.5f);
        const float radius = draw.in(0.01f, 0.8f);
        const glm::vec3 side = glm::normalize(glm::vec3(draw.in(-1, 1), draw.in(-0.2f, 0.2f), draw.in(-1, 1)));
        // Past the box at some distance, from none to well clear.
        const glm::vec3 from = box.center + draw.vec(-5.0f, 5.0f) - side * 3.0f;
        const int steps = 1 + static_cast<int>(draw.in(0.0f, 60.0f));
        auto probe_at = [&](int j) {
            const glm::vec3 at = from + side * (0.1f * static_cast<float>(j));
            return physics::Capsule{at, at + up * length, radius};
        };
        bool touched = false;
        for (int j = 0; j < steps; ++j) touched = touched || probe_touches(probe_at(j), box);
        if (sweep_misses(probe_at(0), probe_at(steps - 1), box)) {
            ASSERT_FALSE(touched) << "round " << round;
            ++cleared;
        }
        passed_by += !touched;
    }
    EXPECT_GT(cleared, passed_by / 2);
    // Other shapes are left to the probes.
    EXPECT_FALSE(sweep_misses(physics::Capsule{}, physics::Capsule{}, physics::Sphere{{100, 0, 0}, 1.0f}));
}

}  // namespace
}  // namespace fr
