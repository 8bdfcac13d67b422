/*
 * Checks the easing curves as plain functions from time to progress. Sweeps over the curves test
 * their end values, clamping, range and mirror symmetry, and a table compares single points with
 * values worked out by hand. The symmetry test computes enumerators by arithmetic, so it depends
 * on the order in which Ease declares them.
 */
#include "engine/tween/ease.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fr {
namespace {

// Kept by hand: a curve missing from this list escapes the end value and range tests.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,  Ease::OutCubic,
    Ease::InOutCubic,  Ease::InQuart,   Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,  Ease::OutQuint,
    Ease::InOutQuint,  Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

// The curves allowed to leave 0 to 1; the range test holds the others strictly inside it and
// requires these to go clearly outside.
bool overshoots(Ease e) {
    return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack || e == Ease::InElastic ||
           e == Ease::OutElastic || e == Ease::InOutElastic;
}

TEST(Ease, EveryCurveRunsExactlyFromZeroToOneAndClampsItsTime) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(eased(e, 0.0f), 0.0f);
        EXPECT_EQ(eased(e, 1.0f), 1.0f);
        EXPECT_EQ(eased(e, -0.5f), 0.0f);
        EXPECT_EQ(eased(e, 1.5f), 1.0f);
        // A time that is not a number counts as the start, so it can't spread into the value being
        // eased.
        EXPECT_EQ(eased(e, nan), 0.0f);
    }
}

TEST(Ease, OnlyBackAndElasticLeaveTheRangeAndEachCurveHeadsTheRightWay) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        // Starting at the ends of the range, these move only when a curve leaves it.
        float lo = 0.0f, hi = 1.0f;
        for (int i = 1; i < 1000; ++i) {
            const float v = eased(e, static_cast<float>(i) / 1000.0f);
            ASSERT_TRUE(std::isfinite(v));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (overshoots(e)) {
            EXPECT_TRUE(lo < -0.01f || hi > 1.01f);
        } else {
            EXPECT_GE(lo, 0.0f);
            EXPECT_LE(hi, 1.0f);
        }
    }
    // "In" curves undershoot before the end, "out" curves overshoot after the start.
    EXPECT_LT(eased(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(eased(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(eased(Ease::InOutBack, 0.1f), 0.0f);
    EXPECT_GT(eased(Ease::InOutBack, 0.9f), 1.0f);
    EXPECT_GT(eased(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Ease, EachOutCurveIsItsInCurveMirroredToTheBit) {
    // Also for the default curve, which has a shortcut of its own.
    for (int family = 0; family < 10; ++family) {
        // Relies on Linear being 0 and on each family taking three values in the order In, Out,
        // InOut. Family 0 gives 1 and 2, the Quad pair; family 9 gives 28 and 29, the Bounce pair.
        const auto in = static_cast<Ease>(1 + 3 * family), out = static_cast<Ease>(2 + 3 * family);
        SCOPED_TRACE(static_cast<int>(out));
        for (int i = 1; i < 1000; ++i) {
            const float t = static_cast<float>(i) / 1000.0f;
            // Compared exactly: a separate formula for an Out curve could be right and still
            // differ in the last bit.
            ASSERT_EQ(eased(out, t), 1.0f - eased(in, 1.0f - t)) << t;
        }
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease e;
        float t, expected;
    };
    // Some of these by hand: InOutQuad at 0.75 is 1 - 2 * 0.25^2 = 0.875, InExpo at 0.5 is 2^-5 =
    // 0.03125, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, 0.125f * (2.70158f - 2.0f * 1.70158f)},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // first landing
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f},  // second landing
        {Ease::InBounce, 1.0f - 1.0f / 2.75f, 0.0f},
        {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(eased(c.e, c.t), c.expected, 1e-5f) << static_cast<int>(c.e) << " at " << c.t;
    }
}

// An enum class can hold a number that names no curve, so both a too large and a negative one are
// tried; progress then equals time.
TEST(Ease, AValueOutsideTheListEasesLinearly) {
    EXPECT_FLOAT_EQ(eased(static_cast<Ease>(99), 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(eased(static_cast<Ease>(-4), 0.3f), 0.3f);
}

}  // namespace
}  // namespace fr
