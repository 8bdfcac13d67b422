// ParticleEffect: a stand-in for a simple particle system, named by its kind ("snow", "smoke",
// "confetti", "coins", "fire_trail", "ice_trail", ...). It plays while its object is active: the
// renderer draws the kind around the object while is_playing() holds.
//
// Choices: playOnAwake starts it on every enable (so activating the object shows it again) and
// deactivating stops it. A looping effect plays until stopped; a non-looping one stops by itself after
// `duration` seconds of scaled time. Only the picture reads the clock, so when nothing is presented
// (headless) effects do not tick: elapsed() stays 0 and a non-looping effect stays playing.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class ParticleEffect : public Component {
    FR_COMPONENT(ParticleEffect)
public:
    std::string kind;
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5.0f;
    Color color;

    void play();
    void stop() { playing_ = false; }
    bool is_playing() const { return playing_ && is_active_and_enabled(); }
    float elapsed() const { return elapsed_; }  // since the last play()
    int play_count() const { return play_count_; }

    void on_enable() override;
    void on_disable() override { stop(); }
    void update() override;

private:
    bool playing_ = false;
    float elapsed_ = 0.0f;
    int play_count_ = 0;
};

}  // namespace fr
