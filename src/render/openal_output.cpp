/*
 * Plays synthesised clips through OpenAL. Each game source gets one lasting AL source for play(),
 * while one-shots share a fixed pool of voices that remember their owner, so stop() and set_gain()
 * reach both kinds. Clip names lead to cached buffers that are made on first use. open() is the
 * way in: it makes the context current before any other AL call, and the destructor takes
 * everything down in the reverse order.
 */
#include "render/openal_output.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "render/synth.hpp"

namespace fr {

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // alcMakeContextCurrent can fail after the context was made, so the context is destroyed here
    // before its device is closed.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the audio device gave no context";
        return nullptr;
    }
    // From here on the object owns the device and context, so the early return below cleans up
    // through the destructor.
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    out->device_ = device;
    out->context_ = context;
    if (const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER)) out->device_name_ = name;
    // With 24 voices, a one-shot that finds them all playing takes over the oldest.
    out->voices_.resize(24);
    for (auto& v : out->voices_) alGenSources(1, &v.id);
    // The game's ten effects and the music, made now so the first play does not stall a frame.
    for (const char* name : {"Button", "collectCash", "collectIce", "collectFire", "walkOnIce", "walkOnFire",
                             "tap", "bridgeFreeze", "honeyIncrease", "win", "music"}) {
        out->buffer(name);
    }
    // AL keeps the first error until it is read, so this one check covers the sources and buffers
    // made above.
    if (alGetError() != AL_NO_ERROR) {
        error = "the audio device refused its sources";
        return nullptr;
    }
    return out;
}

OpenAlOutput::~OpenAlOutput() {
    for (auto& v : voices_) {
        alSourceStop(v.id);
        alDeleteSources(1, &v.id);
    }
    for (auto& [id, s] : mains_) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    // Buffers go after the sources, because AL refuses to delete a buffer that a source still
    // holds.
    for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b.id);
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
}

// Const to its callers, yet a miss synthesises the clip and adds it to the cache, so an unfamiliar
// name costs that work on its first use.
const OpenAlOutput::Buffer& OpenAlOutput::buffer(const std::string& clip) const {
    // Names that pick the same recipe share its buffer (only the chime differs by name), so the clips
    // made up front serve whatever names the scene gives them.
    const SoundRecipe recipe = sound_recipe(clip);
    const std::string key =
        recipe == SoundRecipe::Chime ? "chime:" + clip : "recipe:" + std::to_string(static_cast<int>(recipe));
    if (auto it = buffers_.find(key); it != buffers_.end()) return it->second;
    // For a shared recipe, the hash comes from whichever name asked first.
    const auto samples = synthesise(recipe, static_cast<std::uint32_t>(std::hash<std::string>{}(clip)));
    Buffer b;
    alGenBuffers(1, &b.id);
    alBufferData(b.id, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), kSynthRate);
    // The samples are mono, so their count over the rate is the length in seconds.
    b.seconds = static_cast<float>(samples.size()) / kSynthRate;
    return buffers_.emplace(key, b).first->second;
}

// May have to synthesise the clip to learn its length.
float OpenAlOutput::clip_length(std::string_view clip) const {
    if (clip.empty()) return 0.0f;
    return buffer(std::string(clip)).seconds;
}

// Makes the AL source on first use and keeps it until the destructor, so a game source that plays
// again reuses it.
ALuint OpenAlOutput::main_source(std::uint64_t source) {
    auto it = mains_.find(source);
    if (it != mains_.end()) return it->second;
    ALuint id = 0;
    alGenSources(1, &id);
    return mains_.emplace(source, id).first->second;
}

void OpenAlOutput::play(std::uint64_t source, const std::string& clip, bool loop, float gain) {
    if (clip.empty()) return;
    const ALuint s = main_source(source);
    // AL does not accept a new buffer on a source that is playing, so it is stopped first. A clip
    // still running on this source is cut off.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer(clip).id));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, gain);
    alSourcePlay(s);
    gains_[source] = gain;
}

void OpenAlOutput::play_one_shot(std::uint64_t source, const std::string& clip, float gain) {
    play_one_shot_pitched(source, clip, gain, 1.0f);
}

void OpenAlOutput::play_one_shot_pitched(std::uint64_t source, const std::string& clip, float gain, float pitch) {
    if (clip.empty()) return;
    // A free voice, else the one that started longest ago.
    Voice* voice = nullptr;
    for (auto& v : voices_) {
        ALint state = 0;
        alGetSourcei(v.id, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            voice = &v;
            break;
        }
    }
    if (!voice) {
        voice = &*std::min_element(voices_.begin(), voices_.end(),
                                   [](const Voice& a, const Voice& b) { return a.started < b.started; });
    }
    alSourceStop(voice->id);
    alSourcei(voice->id, AL_BUFFER, static_cast<ALint>(buffer(clip).id));
    alSourcei(voice->id, AL_LOOPING, AL_FALSE);
    // The count check avoids adding an entry for a source whose gain was never set; such a source
    // counts as 1.
    const float base = gains_.count(source) ? gains_[source] : 1.0f;
    voice->owner = source;
    // Keeps the one-shot's loudness relative to its source. A one-shot at 0.25 on a source at 0.5
    // has scale 0.5, so a later set_gain of 1 brings it to 0.5.
    voice->scale = gain / std::max(base, 1e-6f);
    // The serial only goes up, so the smallest value marks the voice that started longest ago.
    voice->started = ++serial_;
    alSourcef(voice->id, AL_GAIN, gain);
    alSourcef(voice->id, AL_PITCH, pitch);  // voices are reused: every one-shot sets its own
    alSourcePlay(voice->id);
}

// Silences the source's own clip and the one-shots it still owns. A voice taken over since then
// has a new owner and plays on.
void OpenAlOutput::stop(std::uint64_t source) {
    if (auto it = mains_.find(source); it != mains_.end()) alSourceStop(it->second);
    for (auto& v : voices_) {
        if (v.owner == source) alSourceStop(v.id);
    }
}

void OpenAlOutput::set_gain(std::uint64_t source, float gain) {
    // Stored even when nothing is playing yet, as later one-shots measure their scale against it.
    gains_[source] = gain;
    if (auto it = mains_.find(source); it != mains_.end()) alSourcef(it->second, AL_GAIN, gain);
    for (auto& v : voices_) {
        if (v.owner == source) alSourcef(v.id, AL_GAIN, gain * v.scale);
    }
}

}  // namespace fr
