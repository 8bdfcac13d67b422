#include "engine/media/particle_effect.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(ParticleEffect) {
    type.name("ParticleEffect");
    type.field("kind", &ParticleEffect::kind);
    type.field("playOnAwake", &ParticleEffect::playOnAwake);
    type.field("loop", &ParticleEffect::loop);
    type.field("duration", &ParticleEffect::duration);
    type.field("color", &ParticleEffect::color);
}

void ParticleEffect::play() {
    playing_ = true;
    elapsed_ = 0.0f;
    ++play_count_;
}

void ParticleEffect::on_enable() {
    if (playOnAwake) play();
}

void ParticleEffect::update() {
    // Only the picture reads the clock and the end of an effect, and a run without one never gets a
    // picture later: this effect leaves the per-frame walk for good.
    if (!engine().presenting()) {
        Component::update();
        return;
    }
    if (!playing_) return;
    elapsed_ += engine().delta_time();
    // Written so that a NaN duration never ends the effect.
    if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace fr
