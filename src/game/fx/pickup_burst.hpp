// Pickup bursts: where an ice pickup is taken it shatters into shards, where a fire pickup is taken it
// throws embers. A burst is a one-shot particle effect on an object of its own that the next scene load
// clears; the pieces are drawn from the effect's own seed, never from the game's random numbers. Headless
// (Engine::presenting off) no burst is made.
#pragma once

#include <glm/glm.hpp>

namespace fr {

class Engine;

enum class PickupBurst { IceShards, FireEmbers };

void SpawnPickupBurst(Engine& engine, PickupBurst kind, glm::vec3 position);

}  // namespace fr
