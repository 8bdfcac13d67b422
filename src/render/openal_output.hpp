// OpenAlOutput: the desktop's AudioOutput (the browser's too, through emscripten's OpenAL). It opens the
// default OpenAL device, synthesises a buffer per recipe on first use (synth.hpp; the ten game clips
// and the music are made up front, and names of one recipe share its buffer), and plays each audio
// source's main clip on an OpenAL source of its own and one-shots on a small pool of voices.
//
// Choices: 24 one-shot voices; when all are busy the oldest is cut. Gain changes reach the main clip
// and that source's sounding one-shots. open() returns empty when no device or context can be had, and
// the caller runs muted (the engine's default output) with one log line.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/audio_output.hpp"

namespace fr {

class OpenAlOutput : public AudioOutput {
public:
    // Empty, with the reason in `error`, when no device opens.
    static std::unique_ptr<OpenAlOutput> open(std::string& error);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    const std::string& device_name() const { return device_name_; }

    float clip_length(std::string_view clip) const override;
    void play(std::uint64_t source, const std::string& clip, bool loop, float gain) override;
    void play_one_shot(std::uint64_t source, const std::string& clip, float gain) override;
    void play_one_shot_pitched(std::uint64_t source, const std::string& clip, float gain, float pitch) override;
    void stop(std::uint64_t source) override;
    void set_gain(std::uint64_t source, float gain) override;

private:
    OpenAlOutput() = default;
    struct Buffer {
        ALuint id = 0;
        float seconds = 0;
    };
    struct Voice {
        ALuint id = 0;
        std::uint64_t owner = 0;
        float scale = 1;
        std::uint64_t started = 0;
    };
    const Buffer& buffer(const std::string& clip) const;
    ALuint main_source(std::uint64_t source);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string device_name_;
    mutable std::map<std::string, Buffer, std::less<>> buffers_;
    std::map<std::uint64_t, ALuint> mains_;
    std::map<std::uint64_t, float> gains_;
    std::vector<Voice> voices_;
    std::uint64_t serial_ = 0;
};

}  // namespace fr
