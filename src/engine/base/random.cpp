#include "engine/base/random.hpp"

#include <random>

namespace fr {

namespace {

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) {
    reseed(seed);
}

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t sm = seed;
    for (auto& s : s_) s = splitmix64(sm);  // never all zero: splitmix64 is a bijection of its counter
}

std::uint64_t Random::next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Reject the lowest (2^64 mod span) values so every residue is equally likely.
    const std::uint64_t reject_below = (0 - span) % span;
    std::uint64_t r = next_u64();
    while (r < reject_below) r = next_u64();
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}

float Random::unit_from_bits(std::uint64_t bits) {
    return static_cast<float>(bits >> 40) / 16777215.0f;  // 2^24 - 1: the top value maps to exactly 1
}

float Random::value() {
    return unit_from_bits(next_u64());
}

float Random::range(float a, float b) {
    return lerp_unit(a, b, value());
}

float Random::lerp_unit(float a, float b, float u) {
    if (u <= 0.0f) return a;
    if (u >= 1.0f) return b;
    // Double keeps b - a exact for ordinary pairs; the clamp keeps rounding inside the range.
    const double d = static_cast<double>(a) + (static_cast<double>(b) - a) * u;
    const float f = static_cast<float>(d);
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    return f < lo ? lo : (f > hi ? hi : f);
}

std::uint64_t Random::fresh_seed() {
    std::random_device rd;
    std::uint64_t s = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    return s;
}

}  // namespace fr
