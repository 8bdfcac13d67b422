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
    if (!playing_) return;
    elapsed_ += engine().delta_time();
    // Written so that a NaN duration never ends the effect.
    if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace fr
