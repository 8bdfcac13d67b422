// Random: the one seeded generator behind every draw in the game, so the same seed gives the same run.
// The generator and the mapping to ranges are our own (xoshiro256** seeded through splitmix64) rather
// than the standard library's distributions, whose results differ between standard libraries; every
// result here is bit-identical on every platform.
//
// range(int a, int b) yields a..b-1 (b excluded) without modulo bias; range(float a, float b) includes
// both ends. An empty integer range (b <= a) yields a.
#pragma once

#include <cstdint>

namespace fr {

class Random {
public:
    explicit Random(std::uint64_t seed);

    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint64_t next_u64();
    int range(int a, int b);
    float range(float a, float b);
    float value();  // [0, 1], both ends included

    // Maps the top 24 bits of a draw onto [0, 1] with both ends reachable.
    static float unit_from_bits(std::uint64_t bits);
    // a + (b - a) * u, exactly a at u == 0 and exactly b at u == 1.
    static float lerp_unit(float a, float b, float u);

    // A seed from the operating system, for runs started without one. Only the executable calls this.
    static std::uint64_t fresh_seed();

private:
    std::uint64_t seed_ = 0;
    std::uint64_t s_[4] = {};
};

}  // namespace fr
