// Particle looks for the scene's ParticleEffect stand-ins: each playing effect becomes a few dozen small
// pieces drawn with the meshes: flat spinning quads for snow flakes, flames, ice crystals and confetti
// (cheap to transform, and the renderer draws particles two-sided), puffs of smoke, little coins.
//
// The pieces are a pure function of the effect's kind, its elapsed time, its world pose and a per-effect
// seed: nothing is stored between frames and no draw touches the game's random generator, so the look
// never changes a run. The kind is matched by keyword ("snow", "smoke", "fire", "ice"/"frost",
// "confetti", "coin"/"money", and the pickup bursts "shard" and "ember"), anything else gives a sparkle
// burst in the effect's colour.
//
// Choices: looping kinds recycle their pieces on a fixed lifetime; bursts (confetti, coins, sparkle) run
// once over the effect's duration (at most 3 s of it) and stay empty afterwards. Effects with a white
// colour use the kind's own palette.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/media/renderer.hpp"

namespace fr {

enum class ParticleKind { Snow, Smoke, Fire, Ice, Confetti, Coins, Sparkle, Shards, Embers };

ParticleKind particle_kind(std::string_view kind);

struct ParticlePiece {
    MeshShape shape = MeshShape::Box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};

struct ParticleEmitter {
    ParticleKind kind = ParticleKind::Sparkle;
    glm::vec3 position{0.0f};
    float elapsed = 0;   // seconds since it started playing
    float duration = 5;  // of a burst
    glm::vec4 color{1.0f};
    std::uint64_t seed = 0;
};

// Appends the pieces of one emitter.
void emit_particles(const ParticleEmitter& emitter, std::vector<ParticlePiece>& out);

}  // namespace fr
