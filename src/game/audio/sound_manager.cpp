/*
 * Turns requests for named effects into playback on several audio sources. awake settles which
 * copy is the shared Instance and adds three looping sources, two for walking and one for music.
 * One-shots go through Source(), which also gates the walk loops. The two walk sources fade
 * against each other, and Mute, UnMute and Stop leave the music source alone.
 */
#include "game/audio/sound_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/media/audio_source.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SoundManager) {
    type.name("SoundManager");
    type.field("audioSource", &SoundManager::audioSource);
    type.field("Button", &SoundManager::Button);
    type.field("collectCash", &SoundManager::collectCash);
    type.field("collectIce", &SoundManager::collectIce);
    type.field("collectFire", &SoundManager::collectFire);
    type.field("walkOnIce", &SoundManager::walkOnIce);
    type.field("walkOnFire", &SoundManager::walkOnFire);
    type.field("tap", &SoundManager::tap);
    type.field("bridgeFreeze", &SoundManager::bridgeFreeze);
    type.field("honeyIncrease", &SoundManager::honeyIncrease);
    type.field("win", &SoundManager::win);
    type.field("music", &SoundManager::music);
    type.operation("PlayButton", &SoundManager::PlayButton);
    type.operation("PlayCollectCash", &SoundManager::PlayCollectCash);
    type.operation("PlayCollectIce", &SoundManager::PlayCollectIce);
    type.operation("PlayCollectFire", &SoundManager::PlayCollectFire);
    type.operation("PlayWalkOnIce", &SoundManager::PlayWalkOnIce);
    type.operation("PlayWalkOnFire", &SoundManager::PlayWalkOnFire);
    type.operation("PlayTap", &SoundManager::PlayTap);
    type.operation("PlayWin", &SoundManager::PlayWin);
    type.operation("PlayBridgeFreeze", &SoundManager::PlayBridgeFreeze);
    type.operation("PlayHoneyIncrease", &SoundManager::PlayHoneyIncrease);
    type.operation("Mute", &SoundManager::Mute);
    type.operation("UnMute", &SoundManager::UnMute);
    type.operation("Stop", &SoundManager::Stop);
    type.operation("PlayMusic", &SoundManager::PlayMusic);
    type.operation("StopMusic", &SoundManager::StopMusic);
}

void SoundManager::awake() {
    if (!Instance) {
        Instance = this;
        engine().keep_across_loads(game_object());
    } else {
        // A later copy returns before the loop sources are added, so its walk and music references
        // stay empty; the methods that use them check for that.
        engine().destroy(game_object());
        audioSource = get_component<AudioSource>();
        return;
    }
    // Looked up before the loop sources are added; otherwise, on an object without an effects
    // source, this could pick up one of the loops.
    audioSource = get_component<AudioSource>();
    auto loop_source = [this] {
        auto& source = game_object().add_component<AudioSource>();
        source.playOnAwake = false;
        source.loop = true;
        return Ref<AudioSource>(&source);
    };
    iceWalk_ = loop_source();
    fireWalk_ = loop_source();
    music_ = loop_source();
}

AudioSource* SoundManager::Source() {
    if (AudioSource* s = audioSource.get()) return s;
    if (!reportedMissingSource_) {
        reportedMissingSource_ = true;
        engine().log().warning("SoundManager on \"" + game_object().name() +
                               "\" has no audio source; effects stay silent");
    }
    return nullptr;
}

void SoundManager::PlayOneShot(const std::string& clip) {
    if (clip.empty()) return;
    if (AudioSource* s = Source()) s->play_one_shot(clip);
}

void SoundManager::PlayCollectCash() {
    // Returns before the streak is touched, so without a clip no coins are counted.
    if (collectCash.empty()) return;
    const double now = engine().time();
    // Coins at 1.0, 1.3 and 1.6 s give streaks 0, 1 and 2; one at 2.2 s comes 0.6 s later and
    // starts again at 0. The negative initial time makes the first coin 0 too.
    streak_ = lastCoinAt_ >= 0.0 && now - lastCoinAt_ <= kStreakPause ? std::min(streak_ + 1, 12) : 0;
    lastCoinAt_ = now;
    // Streak 0 gives a factor of 1, streak 1 about 1.059, and the cap of 12 gives exactly 2.
    if (AudioSource* s = Source()) s->play_one_shot(collectCash, 1.0f, std::exp2(static_cast<float>(streak_) / 12.0f));
}

void SoundManager::PlayWalk(const std::string& clip, Ref<AudioSource>& walk, Ref<AudioSource>& other) {
    // The loops have their own sources, yet a missing effects source silences them as well.
    if (clip.empty() || !Source()) return;
    if (other) other->fade_out(kLoopFade);
    if (!walk) return;
    // Stops only for a different clip; the same clip, perhaps still fading out, keeps playing and
    // is faded back in.
    if (walk->clip != clip && walk->is_playing()) walk->stop();
    walk->clip = clip;
    walk->loop = true;
    walk->fade_in(kLoopFade);
}

void SoundManager::Mute() {
    if (AudioSource* s = Source()) s->set_volume(0.0f);
    for (auto* walk : {iceWalk_.get(), fireWalk_.get()}) {
        if (walk) walk->set_volume(0.0f);
    }
}

void SoundManager::UnMute() {
    // Sets full volume, not whatever level was in force before Mute.
    if (AudioSource* s = Source()) s->set_volume(1.0f);
    for (auto* walk : {iceWalk_.get(), fireWalk_.get()}) {
        if (walk) walk->set_volume(1.0f);
    }
}

void SoundManager::Stop() {
    if (!Source()) return;
    for (auto* walk : {iceWalk_.get(), fireWalk_.get()}) {
        if (walk) walk->fade_out(kLoopFade);
    }
}

AudioSource* SoundManager::IceWalkSource() const {
    return iceWalk_.get();
}

AudioSource* SoundManager::FireWalkSource() const {
    return fireWalk_.get();
}

AudioSource* SoundManager::MusicSource() const {
    return music_.get();
}

void SoundManager::PlayMusic() {
    if (music.empty() || !music_) return;
    music_->clip = music;
    music_->loop = true;
    music_->fade_in(kMusicFade);
}

void SoundManager::StopMusic() {
    if (music_) music_->fade_out(kMusicFade);
}

}  // namespace fr
