/*
 * Builds a burst as a new object with a non-looping particle effect, and does nothing when the
 * engine is not presenting.
 */
#include "game/fx/pickup_burst.hpp"

#include "engine/core/engine.hpp"
#include "engine/media/particle_effect.hpp"

namespace fr {

void SpawnPickupBurst(Engine& engine, PickupBurst kind, glm::vec3 position) {
    if (!engine.presenting()) return;  // only ever drawn
    const bool ice = kind == PickupBurst::IceShards;
    GameObject& burst = engine.create_object(ice ? "IceShards" : "FireEmbers");
    burst.transform().set_position(position);
    auto& effect = burst.add_component<ParticleEffect>();
    effect.kind = ice ? "ice_shards" : "fire_embers";
    effect.loop = false;
    effect.duration = 0.7f;
    // Played last, once the kind, looping and duration are set.
    effect.play();
}

}  // namespace fr
