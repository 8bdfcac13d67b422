// SoundManager: plays the game's shared sound effects through the one audio source on its own object.
// Callers ask for a named effect; the manager picks the clip and how it plays (one-shot on top of what
// plays, or as the source's main clip for the walk sounds). Created with the first scene and kept across
// every reload; a copy that a reloaded scene brings destroys its own object.
//
// The walk sounds loop while the runner is on an ice or fire floor and the music loops while its switch
// is on; each loop plays on an audio source of its own (added to the manager's object at creation), so
// its fades in and out (kLoopFade, kMusicFade) leave the one-shots alone. Mute and UnMute set the
// volume of the effects and the walk loops; the music has its own switch (PlayMusic, StopMusic).
//
// Choices: clips are named handles; an empty clip plays nothing. Without an audio source on its object
// the manager logs that once and stays silent. Stop fades the walk loops out and leaves one-shots
// sounding.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class AudioSource;

class SoundManager : public Component {
    FR_COMPONENT(SoundManager)
public:
    // Readable by all; only the manager itself sets it.
    static inline Ref<SoundManager> Instance;

    static constexpr float kLoopFade = 0.1f;   // seconds
    static constexpr float kMusicFade = 0.6f;

    Ref<AudioSource> audioSource;  // taken from the own object at creation
    std::string Button;
    std::string collectCash;
    std::string collectIce;
    std::string collectFire;
    std::string walkOnIce;
    std::string walkOnFire;
    std::string tap;
    std::string bridgeFreeze;
    std::string honeyIncrease;
    std::string win;
    std::string music;  // the music loop

    void awake() override;

    void PlayButton() { PlayOneShot(Button); }
    // A streak of coins rises a semitone a coin (up to an octave); a pause of kStreakPause resets it.
    void PlayCollectCash();
    static constexpr double kStreakPause = 0.5;  // seconds of game time
    void PlayCollectIce() { PlayOneShot(collectIce); }
    void PlayCollectFire() { PlayOneShot(collectFire); }
    void PlayWalkOnIce() { PlayWalk(walkOnIce, iceWalk_, fireWalk_); }
    void PlayWalkOnFire() { PlayWalk(walkOnFire, fireWalk_, iceWalk_); }
    void PlayTap() { PlayOneShot(tap); }
    void PlayWin() { PlayOneShot(win); }
    void PlayBridgeFreeze() { PlayOneShot(bridgeFreeze); }
    void PlayHoneyIncrease() { PlayOneShot(honeyIncrease); }
    void Mute();
    void UnMute();
    void Stop();
    // Starts the music loop (fading in) unless it plays already; StopMusic fades it out.
    void PlayMusic();
    void StopMusic();

    // The loops' own sources (empty on a copy that destroyed itself).
    AudioSource* IceWalkSource() const;
    AudioSource* FireWalkSource() const;
    AudioSource* MusicSource() const;

private:
    void PlayOneShot(const std::string& clip);
    // Fades `walk` in with its clip looping and `other` out.
    void PlayWalk(const std::string& clip, Ref<AudioSource>& walk, Ref<AudioSource>& other);
    AudioSource* Source();

    Ref<AudioSource> iceWalk_, fireWalk_, music_;
    bool reportedMissingSource_ = false;
    int streak_ = 0;
    double lastCoinAt_ = -1.0;
};

}  // namespace fr
