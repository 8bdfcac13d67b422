/*
 * Turns an emitter's kind, elapsed time, position and seed into transformed, coloured pieces.
 * particle_kind maps a free-form name to a kind, and emit_particles picks a motion for it: flakes
 * wrapping round a box, pieces that rise and recycle, or a burst that flies out once. Positions
 * are solved directly from the elapsed time rather than stepped, so frames may be skipped or
 * repeated without changing the result. Randomness comes from rnd, which holds no state; a piece's
 * properties use different salts so that they do not vary together.
 */
#include "render/particles.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace fr {

namespace {

// A small counter-based hash: the same (seed, index, salt) always gives the same number in [0, 1).
float rnd(std::uint64_t seed, int index, int salt) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(index) * 0xBF58476D1CE4E5B9ull +
                      static_cast<std::uint64_t>(salt) * 0x94D049BB133111EBull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24: the largest result
    // is 16777215 / 16777216, so 1.0 is never returned.
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

float srnd(std::uint64_t seed, int index, int salt) {
    return rnd(seed, index, salt) * 2.0f - 1.0f;
}

bool is_white(glm::vec4 c) {
    return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
}

// Scale applies first, then the spin, then the move, so a piece turns about its own centre. The
// axis must not be zero, as normalising it would give NaNs.
glm::mat4 piece(glm::vec3 at, float size, float spin, glm::vec3 axis) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, spin, glm::normalize(axis));
    return glm::scale(m, glm::vec3(size));
}

void snow(const ParticleEmitter& e, std::vector<ParticlePiece>& out) {
    // Flakes drift down through a box around the effect and wrap round, blown sideways.
    const int count = 200;
    const glm::vec3 extent(18.0f, 10.0f, 14.0f);
    for (int i = 0; i < count; ++i) {
        const float speed = 1.5f + 1.5f * rnd(e.seed, i, 1);
        glm::vec3 p(rnd(e.seed, i, 2), rnd(e.seed, i, 3), rnd(e.seed, i, 4));
        p.y -= e.elapsed * speed / extent.y;
        p.x -= e.elapsed * 0.35f * speed / extent.x;
        p.z += 0.05f * std::sin(e.elapsed * 1.7f + static_cast<float>(i));
        // Keeps only the fraction, in [0, 1): a flake at -0.25 comes back at 0.75, so one that
        // leaves the bottom re-enters at the top and the count stays constant.
        p -= glm::floor(p);
        // The 0.2 puts the effect a fifth of the way up the box: flakes span from 2 units below it
        // to 8 above, and 9 units to each side in x, 7 in z.
        const glm::vec3 at = e.position + (p - glm::vec3(0.5f, 0.2f, 0.5f)) * extent;
        const glm::vec4 c = is_white(e.color) ? glm::vec4(0.96f, 0.98f, 1.0f, 1.0f) : e.color;
        out.push_back({MeshShape::Quad,
                       piece(at, 0.08f + 0.08f * rnd(e.seed, i, 5), e.elapsed * 2.0f + i, {1.0f, 0.7f, 0.3f}),
                       c});
    }
}

// Pieces loop for as long as they are asked for, as e.duration is not read. Size, colour and
// height all follow from the age, and life must be above zero because it is a divisor.
void rising(const ParticleEmitter& e, std::vector<ParticlePiece>& out, int count, float life, float rise,
            float spread, float size0, float size1, glm::vec4 c0, glm::vec4 c1, MeshShape shape) {
    for (int i = 0; i < count; ++i) {
        const float phase = rnd(e.seed, i, 1);
        // The random phase staggers the pieces, so the stream is already full at the start. With
        // life 1.6, phase 0.5 and 1.2 s elapsed, fmod(2.0, 1.6) = 0.4 and the age is 0.25.
        const float age = std::fmod(e.elapsed + phase * life, life) / life;  // 0..1
        const glm::vec3 drift(srnd(e.seed, i, 2), 0.0f, srnd(e.seed, i, 3));
        const glm::vec3 at = e.position + drift * spread * (0.4f + age) + glm::vec3(0, rise * age, 0);
        const float size = glm::mix(size0, size1, age) * (0.7f + 0.6f * rnd(e.seed, i, 4));
        glm::vec4 c = glm::mix(c0, c1, age);
        out.push_back({shape, piece(at, size, age * 3.0f + i, {0.3f, 1.0f, 0.5f}), c});
    }
}

void burst(const ParticleEmitter& e, std::vector<ParticlePiece>& out, bool coins) {
    // A duration of 5 gives confetti 3 s and coins 1.2 s; a duration of 0.1 is raised to 0.5 s.
    // Past the span nothing is added.
    const float span = std::clamp(e.duration, 0.5f, coins ? 1.2f : 3.0f);
    if (e.elapsed > span) return;
    const int count = coins ? 14 : 70;
    static const glm::vec4 confetti[] = {{1.0f, 0.25f, 0.35f, 1}, {1.0f, 0.8f, 0.1f, 1},
                                         {0.2f, 0.8f, 0.35f, 1},  {0.2f, 0.55f, 1.0f, 1},
                                         {0.85f, 0.3f, 1.0f, 1},  {1.0f, 0.55f, 0.1f, 1}};
    const float t = e.elapsed;
    for (int i = 0; i < count; ++i) {
        const float a = glm::two_pi<float>() * rnd(e.seed, i, 1);
        const float out_speed = (coins ? 2.5f : 4.0f) * (0.4f + rnd(e.seed, i, 2));
        const float up = (coins ? 5.0f : 8.0f) * (0.5f + 0.5f * rnd(e.seed, i, 3));
        // Confetti has its whole path, launch and fall alike, divided by 1 + 0.8t: after one
        // second it is at 1 / 1.8, about 0.56 of its free flight. Coins fly undamped.
        const float drag = coins ? 1.0f : 1.0f / (1.0f + 0.8f * t);
        const glm::vec3 v(std::cos(a) * out_speed, up, std::sin(a) * out_speed);
        const float g = coins ? 12.0f : 6.0f;
        glm::vec3 at = e.position + v * t * drag - glm::vec3(0, 0.5f * g * t * t * drag, 0);
        glm::vec4 c;
        if (coins) {
            c = is_white(e.color) ? glm::vec4(1.0f, 0.8f, 0.15f, 1.0f) : e.color;
        } else {
            c = confetti[i % 6];
        }
        const float size = coins ? 0.2f : 0.16f;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
        m = glm::rotate(m, t * (4.0f + 6.0f * rnd(e.seed, i, 4)), glm::vec3(srnd(e.seed, i, 5), 1.0f, 0.3f));
        m = glm::scale(
            m, coins ? glm::vec3(size, size * 0.18f, size) : glm::vec3(size, size * 0.1f, size * 0.6f));
        out.push_back({coins ? MeshShape::Cylinder : MeshShape::Quad, m, c});
    }
}

// A pickup taken: pieces fly out and fall, shrinking and fading over the effect's duration.
void pickup_burst(const ParticleEmitter& e, std::vector<ParticlePiece>& out, bool ice) {
    const float span = std::clamp(e.duration, 0.3f, 1.5f);
    if (e.elapsed > span) return;
    const float t = e.elapsed;
    const float life = t / span;
    const int count = ice ? 18 : 22;
    for (int i = 0; i < count; ++i) {
        // Each piece gets an equal sector and a random place inside it, so the ring has no large
        // gaps even with about twenty pieces.
        const float a = glm::two_pi<float>() * (static_cast<float>(i) + rnd(e.seed, i, 1)) / count;
        const float out_speed = (ice ? 3.2f : 2.2f) * (0.5f + rnd(e.seed, i, 2));
        const float up = (ice ? 3.0f : 4.5f) * (0.4f + 0.6f * rnd(e.seed, i, 3));
        const float g = ice ? 9.0f : 2.5f;  // embers float
        const glm::vec3 v(std::cos(a) * out_speed, up, std::sin(a) * out_speed);
        const glm::vec3 at = e.position + v * t - glm::vec3(0, 0.5f * g * t * t, 0);
        const float size = (ice ? 0.16f : 0.12f) * (0.6f + 0.6f * rnd(e.seed, i, 4)) * (1.0f - 0.7f * life);
        glm::vec4 c = ice ? glm::mix(glm::vec4(0.75f, 0.96f, 1.0f, 1.0f), glm::vec4(0.5f, 0.8f, 1.0f, 1.0f),
                                     rnd(e.seed, i, 5))
                          : glm::mix(glm::vec4(1.0f, 0.48f, 0.1f, 1.0f), glm::vec4(0.91f, 0.2f, 0.05f, 1.0f),
                                     rnd(e.seed, i, 5));
        // The fade starts slowly: alpha is 0.75 halfway through and 0 at the end, by when the size
        // is down to 0.3 of its start.
        c.a = 1.0f - life * life;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
        m = glm::rotate(m, t * (5.0f + 8.0f * rnd(e.seed, i, 6)), glm::vec3(srnd(e.seed, i, 7), 1.0f, 0.4f));
        // Shards are thin splinters, embers small cubes.
        m = glm::scale(m, ice ? glm::vec3(size * 0.45f, size * 1.6f, size * 0.45f) : glm::vec3(size));
        out.push_back({MeshShape::Box, m, c});
    }
}

}  // namespace

// Looks for keywords anywhere in the name, whatever its letter case; the words given to has must
// be lower case. The first match wins, so the order settles mixed names: "IceShard" gives Shards,
// not Ice, and "FireEmbers" gives Embers. An empty name gives Sparkle.
ParticleKind particle_kind(std::string_view kind) {
    auto has = [&](std::string_view word) {
        if (word.size() > kind.size()) return false;
        for (std::size_t i = 0; i + word.size() <= kind.size(); ++i) {
            bool same = true;
            for (std::size_t j = 0; j < word.size() && same; ++j) {
                same = std::tolower(static_cast<unsigned char>(kind[i + j])) == word[j];
            }
            if (same) return true;
        }
        return false;
    };
    if (has("shard")) return ParticleKind::Shards;
    if (has("ember")) return ParticleKind::Embers;
    if (has("snow")) return ParticleKind::Snow;
    if (has("smoke")) return ParticleKind::Smoke;
    if (has("fire") || has("flame")) return ParticleKind::Fire;
    if (has("ice") || has("frost")) return ParticleKind::Ice;
    if (has("confetti")) return ParticleKind::Confetti;
    if (has("coin") || has("money")) return ParticleKind::Coins;
    return ParticleKind::Sparkle;
}

// Nothing in out is cleared, so several emitters can share one list. Smoke, confetti, shards and
// embers ignore the emitter's colour; fire and ice use it only as the start of their fade.
void emit_particles(const ParticleEmitter& e, std::vector<ParticlePiece>& out) {
    const bool white = is_white(e.color);
    switch (e.kind) {
        case ParticleKind::Snow:
            snow(e, out);
            break;
        case ParticleKind::Smoke:
            rising(e, out, 18, 1.6f, 2.2f, 0.6f, 0.25f, 0.7f, {0.55f, 0.55f, 0.58f, 0.9f},
                   {0.8f, 0.8f, 0.82f, 0.0f}, MeshShape::Sphere);
            break;
        case ParticleKind::Fire:
            rising(e, out, 26, 0.7f, 1.4f, 0.35f, 0.22f, 0.04f,
                   white ? glm::vec4(1.0f, 0.85f, 0.2f, 1) : e.color, {1.0f, 0.25f, 0.05f, 0.6f},
                   MeshShape::Box);
            break;
        case ParticleKind::Ice:
            rising(e, out, 22, 1.0f, 0.9f, 0.45f, 0.14f, 0.03f,
                   white ? glm::vec4(0.85f, 0.97f, 1.0f, 1) : e.color, {0.45f, 0.75f, 1.0f, 0.5f},
                   MeshShape::Box);
            break;
        case ParticleKind::Confetti:
            burst(e, out, false);
            break;
        case ParticleKind::Coins:
            burst(e, out, true);
            break;
        case ParticleKind::Shards:
            pickup_burst(e, out, true);
            break;
        case ParticleKind::Embers:
            pickup_burst(e, out, false);
            break;
        case ParticleKind::Sparkle: {
            // A copy, because the emitter is const. The tint's blue of 0.6 fails is_white, so
            // burst keeps this colour instead of swapping in its gold.
            ParticleEmitter spark = e;
            if (white) spark.color = {1.0f, 0.95f, 0.6f, 1.0f};
            burst(spark, out, true);
            break;
        }
    }
}

}  // namespace fr
