/*
 * Checks the random generator from three sides: integer and float draws stay inside their ranges,
 * the static mappings from raw bits hit both ends exactly, and a seed fixes the whole sequence.
 * Each generator gets a fixed seed, so the statistical checks give the same result on every run.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <map>
#include <vector>

#include "engine/base/random.hpp"

namespace fr {
namespace {

TEST(RandomInt, StaysInHalfOpenRange) {
    struct Case {
        int a, b;
    };
    const Case cases[] = {{0, 1},
                          {0, 10},
                          {-5, 5},
                          {-10, -3},
                          {5, 5},
                          {7, 3},
                          {INT_MIN, INT_MAX},
                          {INT_MAX - 1, INT_MAX},
                          {INT_MIN, INT_MIN + 2},
                          {-1, 0}};
    Random rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range(" << c.a << ", " << c.b << ")");
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = rng.range(c.a, c.b);
            // An empty or reversed integer range, such as (5, 5) or (7, 3), yields its first
            // bound.
            if (c.b <= c.a) {
                ASSERT_EQ(v, c.a);
            } else {
                ASSERT_GE(v, c.a);
                ASSERT_LT(v, c.b);
            }
            ++seen[v];
        }
        // Widened before subtracting: INT_MAX - INT_MIN is 4294967295, which overflows int. Only
        // spans up to 20 must show every value, since 2000 draws cannot cover a wide range.
        long long span = static_cast<long long>(c.b) - c.a;
        if (span > 0 && span <= 20) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span);
        }
    }
}

TEST(RandomInt, SmallRangeIsEven) {
    Random rng(99);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[rng.range(0, 6)];
    // 60000 draws over six values average 10000 each with a standard deviation near 91, so 500
    // leaves wide room.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomFloat, UnitMappingReachesBothEnds) {
    EXPECT_EQ(Random::unit_from_bits(0), 0.0f);
    EXPECT_EQ(Random::unit_from_bits(~0ull), 1.0f);
    EXPECT_EQ(Random::unit_from_bits((1ull << 40) - 1), 0.0f);  // low bits are not used
    EXPECT_EQ(Random::unit_from_bits(1ull << 40), 1.0f / 16777215.0f);
    // The top 24 bits here are 16777214, one below the maximum, so the result is the last step
    // before 1.
    EXPECT_LT(Random::unit_from_bits(~0ull - (1ull << 40)), 1.0f);
}

TEST(RandomFloat, RangeIncludesBothEndsExactly) {
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-1e-3f, 7.1f},      {0.1f, 0.3f},    {3.0f, -2.0f},
                          {5.0f, 5.0f}, {-FLT_MAX, FLT_MAX}, {1e-30f, 1e10f}, {-0.7f, -0.2f}};
    Random rng(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range(" << c.a << ", " << c.b << ")");
        // Compared exactly: for (-FLT_MAX, FLT_MAX) b - a overflows to infinity, so a plain a + (b
        // - a) * t would miss both ends.
        EXPECT_EQ(Random::lerp_unit(c.a, c.b, 0.0f), c.a);
        EXPECT_EQ(Random::lerp_unit(c.a, c.b, 1.0f), c.b);
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int i = 0; i < 2000; ++i) {
            float v = rng.range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        float v = rng.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomSeed, SameSeedSameSequenceAndReseedRestarts) {
    Random a(123), b(123), c(124);
    std::vector<std::uint64_t> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint64_t x = a.next_u64();
        first.push_back(x);
        ASSERT_EQ(x, b.next_u64());
        // The |= does not short-circuit, so c advances on each pass and stays level with a.
        differs |= x != c.next_u64();
    }
    EXPECT_TRUE(differs);
    a.reseed(123);
    EXPECT_EQ(a.seed(), 123u);
    for (std::uint64_t x : first) ASSERT_EQ(a.next_u64(), x);
}

// Pinned so that any change to the generator or the range mappings is noticed: saved runs and recorded
// inputs replay only while these hold.
TEST(RandomSeed, GoldenSequenceForSeed42) {
    Random rng(42);
    const std::uint64_t u64[] = {0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull, 0xae17533239e499a1ull,
                                 0xecb8ad4703b360a1ull, 0xfde6dc7fe2ec5e64ull};
    for (std::uint64_t x : u64) EXPECT_EQ(rng.next_u64(), x);
    const int ints[] = {84, 54, 7, 58, 85, 49, 93, 10};
    // These draws continue the stream after the five above, so adding or reordering draws shifts
    // the later values.
    for (int x : ints) EXPECT_EQ(rng.range(0, 100), x);
    const float floats[] = {-0.357176721f, 0.422299981f, 0.75553453f, 0.23352313f, 0.702780247f};
    for (float x : floats) EXPECT_EQ(rng.range(-1.0f, 1.0f), x);
}

}  // namespace
}  // namespace fr
