// AudioSource: one emitter of sound on an object. It has a main clip (played, looped, stopped) and
// plays one-shots on top of it; clips are named handles. Everything played is logged with its frame
// so tests and the audio output can read it; the output itself hears it through AudioService.
//
// Choices: volume is kept in 0..1 (NaN reads as 0); mute silences without touching volume. stop()
// cuts the main clip and any one-shots still sounding. is_playing() is about the main clip only. A
// non-looping main clip of known length ends by itself after that much real (unscaled) time, as sound
// does not follow the game's time scale. Disabling the source or deactivating its object stops it;
// playOnAwake starts the main clip again on enable. The play log keeps the newest kPlayLogCapacity
// entries. Fades ramp the main clip's gain (volume x fade) on unscaled time, so a loop starts and stops
// without a click, also while the game is paused.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

struct AudioPlay {
    std::string clip;
    int frame = 0;
    float volume_scale = 1.0f;  // one-shots: the scale asked for; main clip: 1
    bool one_shot = false;
    float pitch = 1.0f;  // playback rate: 2 is an octave up
};

class AudioSource : public Component {
    FR_COMPONENT(AudioSource)
public:
    static constexpr std::size_t kPlayLogCapacity = 1024;

    std::string clip;  // the main clip
    bool loop = false;
    bool playOnAwake = true;

    float volume() const;
    void set_volume(float volume);
    bool mute() const { return mute_; }
    void set_mute(bool mute);
    float gain() const { return mute_ ? 0.0f : volume() * fade_; }

    // Starts the main clip from its beginning; nothing happens without a clip.
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Starts the main clip from silence (or, when it plays, from where a fade left it) and ramps it to full
    // over `seconds`; fade_out ramps it to silence and then stops it. 0 seconds acts at once.
    void fade_in(float seconds);
    void fade_out(float seconds);
    float fade() const { return fade_; }
    bool fading_out() const { return fade_rate_ < 0.0f; }
    // Plays a clip once on top of whatever plays; the main clip is not changed. The pitch is a playback
    // rate, kept in 0.25..4 (NaN plays at 1).
    void play_one_shot(const std::string& one_shot_clip, float volume_scale = 1.0f, float pitch = 1.0f);

    const std::deque<AudioPlay>& played() const { return played_; }
    int play_count(std::string_view clip_name) const;

    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    void record(const std::string& clip_name, float scale, bool one_shot, float pitch = 1.0f);
    void begin_main(float fade);
    void set_fade(float fade);

    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
    double started_at_ = 0.0;  // unscaled time
    float length_ = 0.0f;      // of the playing main clip; 0 = unknown
    float fade_ = 1.0f;        // 0..1
    float fade_rate_ = 0.0f;   // per second; < 0 fades out and stops
    std::deque<AudioPlay> played_;
};

}  // namespace fr
