// SoundManager: plays the game's shared sound effects through the one audio source on its own object.
// Callers ask for a named effect; the manager picks the clip and how it plays (one-shot on top of what
// plays, or as the source's main clip for the walk sounds). Created with the first scene and kept across
// every reload; a copy that a reloaded scene brings destroys its own object.
//
// Choices: clips are named handles; an empty clip plays nothing. Without an audio source on its object
// the manager logs that once and stays silent.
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

    void awake() override;

    void PlayButton() { PlayOneShot(Button); }
    // A streak of coins rises a semitone a coin (up to an octave); a pause of kStreakPause resets it.
    void PlayCollectCash();
    static constexpr double kStreakPause = 0.5;  // seconds of game time
    void PlayCollectIce() { PlayOneShot(collectIce); }
    void PlayCollectFire() { PlayOneShot(collectFire); }
    void PlayWalkOnIce() { PlayMain(walkOnIce); }
    void PlayWalkOnFire() { PlayMain(walkOnFire); }
    void PlayTap() { PlayOneShot(tap); }
    void PlayWin() { PlayOneShot(win); }
    void PlayBridgeFreeze() { PlayOneShot(bridgeFreeze); }
    void PlayHoneyIncrease() { PlayOneShot(honeyIncrease); }
    void Mute();
    void UnMute();
    void Stop();

private:
    void PlayOneShot(const std::string& clip);
    // Replaces the source's main clip, not looping, from its beginning.
    void PlayMain(const std::string& clip);
    AudioSource* Source();

    bool reportedMissingSource_ = false;
    int streak_ = 0;
    double lastCoinAt_ = -1.0;
};

}  // namespace fr
