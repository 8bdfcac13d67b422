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
}

void SoundManager::awake() {
    if (!Instance) {
        Instance = this;
        engine().keep_across_loads(game_object());
    } else {
        engine().destroy(game_object());
    }
    audioSource = get_component<AudioSource>();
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
    if (collectCash.empty()) return;
    const double now = engine().time();
    streak_ = lastCoinAt_ >= 0.0 && now - lastCoinAt_ <= kStreakPause ? std::min(streak_ + 1, 12) : 0;
    lastCoinAt_ = now;
    if (AudioSource* s = Source()) s->play_one_shot(collectCash, 1.0f, std::exp2(static_cast<float>(streak_) / 12.0f));
}

void SoundManager::PlayMain(const std::string& clip) {
    if (clip.empty()) return;
    AudioSource* s = Source();
    if (!s) return;
    s->clip = clip;
    s->loop = false;
    s->play();
}

void SoundManager::Mute() {
    if (AudioSource* s = Source()) s->set_volume(0.0f);
}

void SoundManager::UnMute() {
    if (AudioSource* s = Source()) s->set_volume(1.0f);
}

void SoundManager::Stop() {
    if (AudioSource* s = Source()) s->stop();
}

}  // namespace fr
