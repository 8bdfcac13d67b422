// AudioOutput: where audio sources send what they play. A real backend (the desktop mixer, the browser's
// audio) implements it; the default one does nothing, so headless runs and tests stay silent.
//
// Sources are named by their instance id. Gains are the effective volume (0 when muted), so a backend
// never needs to read a source back. AudioService is the engine-wide holder of the installed output;
// the backend installs itself at start-up (engine.service<AudioService>().set_output(...)). Sources only
// look the service up, so without one they play silently.
//
// Choice: clip lengths come from the output; a length of 0 means "unknown" and such a clip plays until
// it is stopped, while a known length lets a non-looping main clip end by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"

namespace fr {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual float clip_length(std::string_view /*clip*/) const { return 0.0f; }
    virtual void play(std::uint64_t /*source*/, const std::string& /*clip*/, bool /*loop*/, float /*gain*/) {}
    virtual void play_one_shot(std::uint64_t /*source*/, const std::string& /*clip*/, float /*gain*/) {}
    // At a playback rate other than 1 (2 is an octave up); a backend that cannot shift pitch plays it
    // as it is.
    virtual void play_one_shot_pitched(std::uint64_t source, const std::string& clip, float gain, float /*pitch*/) {
        play_one_shot(source, clip, gain);
    }
    virtual void stop(std::uint64_t /*source*/) {}
    virtual void set_gain(std::uint64_t /*source*/, float /*gain*/) {}
};

class AudioService : public EngineService {
public:
    explicit AudioService(Engine&) : output_(std::make_unique<AudioOutput>()) {}

    AudioOutput& output() { return *output_; }
    // An empty pointer puts the silent output back.
    void set_output(std::unique_ptr<AudioOutput> output) {
        output_ = output ? std::move(output) : std::make_unique<AudioOutput>();
    }

private:
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace fr
