/*
 * Plays one main clip and separate one-shots, sending them to the installed AudioOutput when there
 * is one. The playing state, the play log and the fade are kept here, so they also work without an
 * output. A main clip starts in begin_main(), and update() then advances its fade and ends it once
 * its known length has passed. Changes of volume, mute and fade pass the resulting gain to the
 * output.
 */
#include "engine/media/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/media/audio_output.hpp"

namespace fr {

FR_DEFINE_COMPONENT(AudioSource) {
    type.name("AudioSource");
    type.field("clip", &AudioSource::clip);
    type.field("loop", &AudioSource::loop);
    type.field("playOnAwake", &AudioSource::playOnAwake);
    type.field("volume", &AudioSource::volume_);
    type.field("mute", &AudioSource::mute_);
}

namespace {

float clamp_volume(float v) {
    // NaN is caught first, because clamp would hand it through; 1.5 becomes 1.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Looked up, never created: a service created from inside another service's step would upset the
// engine's service list, and without one nobody listens anyway.
AudioOutput* output_of(const Engine& engine) {
    auto* service = engine.find_service<AudioService>();
    return service ? &service->output() : nullptr;
}

}  // namespace

// Scene files write the raw field, so the clamp also applies on the way out.
float AudioSource::volume() const {
    return clamp_volume(volume_);
}

void AudioSource::set_volume(float volume) {
    volume_ = clamp_volume(volume);
    if (auto* out = output_of(engine())) out->set_gain(instance_id(), gain());
}

void AudioSource::set_mute(bool mute) {
    mute_ = mute;
    if (auto* out = output_of(engine())) out->set_gain(instance_id(), gain());
}

void AudioSource::play() {
    begin_main(1.0f);
}

void AudioSource::begin_main(float fade) {
    if (clip.empty()) return;
    auto* out = output_of(engine());
    fade_ = fade;
    // A rate left from an earlier fade would go on changing the new clip, so it is cleared here;
    // fade_in() sets its own afterwards.
    fade_rate_ = 0.0f;
    playing_ = true;
    started_at_ = engine().unscaled_time();
    length_ = out ? std::max(0.0f, out->clip_length(clip)) : 0.0f;
    record(clip, 1.0f, false);
    if (out) out->play(instance_id(), clip, loop, gain());
}

void AudioSource::stop() {
    playing_ = false;
    fade_ = 1.0f;
    fade_rate_ = 0.0f;
    if (auto* out = output_of(engine())) out->stop(instance_id());
}

void AudioSource::set_fade(float fade) {
    fade_ = std::clamp(fade, 0.0f, 1.0f);
    if (auto* out = output_of(engine())) out->set_gain(instance_id(), gain());
}

void AudioSource::fade_in(float seconds) {
    if (!playing_) {
        begin_main(0.0f);
        // begin_main() does nothing for an empty clip, and then there is nothing to fade.
        if (!playing_) return;
    }
    // The negated comparison sends NaN into this branch along with zero and negative times.
    if (!(seconds > 0.0f)) {
        fade_rate_ = 0.0f;
        set_fade(1.0f);
        return;
    }
    fade_rate_ = 1.0f / seconds;
}

void AudioSource::fade_out(float seconds) {
    if (!playing_) return;
    if (!(seconds > 0.0f)) {
        stop();
        return;
    }
    // The rate is for a whole fade from 1 to 0: with 2 seconds it is -0.5 per second, so starting
    // from a fade of 0.5 it ends after 1 second.
    fade_rate_ = -1.0f / seconds;
}

void AudioSource::play_one_shot(const std::string& one_shot_clip, float volume_scale, float pitch) {
    if (one_shot_clip.empty()) return;
    const float scale = clamp_volume(volume_scale);
    const float rate = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.25f, 4.0f);
    record(one_shot_clip, scale, true, rate);
    if (auto* out = output_of(engine())) {
        if (rate == 1.0f) {
            out->play_one_shot(instance_id(), one_shot_clip, gain() * scale);
        } else {
            out->play_one_shot_pitched(instance_id(), one_shot_clip, gain() * scale, rate);
        }
    }
}

int AudioSource::play_count(std::string_view clip_name) const {
    // Counts main plays and one-shots alike, but only those still in the log, which record()
    // limits to kPlayLogCapacity entries.
    return static_cast<int>(std::count_if(played_.begin(), played_.end(),
                                          [&](const AudioPlay& p) { return p.clip == clip_name; }));
}

void AudioSource::on_enable() {
    if (playOnAwake) play();
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::update() {
    if (playing_ && fade_rate_ != 0.0f) {
        const float next = fade_ + fade_rate_ * engine().unscaled_delta_time();
        if (next <= 0.0f) {
            stop();
            return;
        }
        if (next >= 1.0f) fade_rate_ = 0.0f;
        set_fade(next);
    }
    // A clip of length 2.5 started at time 10 ends at the first update at or after 12.5. Only the
    // flag is cleared; the output gets no stop call.
    if (playing_ && !loop && length_ > 0.0f && engine().unscaled_time() - started_at_ >= length_) {
        playing_ = false;
    }
}

void AudioSource::record(const std::string& clip_name, float scale, bool one_shot, float pitch) {
    played_.push_back({clip_name, engine().frame_count(), scale, one_shot, pitch});
    if (played_.size() > kPlayLogCapacity) played_.pop_front();
}

}  // namespace fr
