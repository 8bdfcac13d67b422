// A small scene for the interface tests: the interface with every reference it uses bound, the money
// store, the sound manager with its audio source, a game controller and an ad manager. Each load of
// scene 0 builds it afresh, so the exits' reloads run the real start-up again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/base/prefs.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/video_player.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ad_manager.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"
#include "support/game_builders.hpp"
#include "support/quiet_engine.hpp"

namespace fr::test {

// The raw pointer is handed out before the move, since owned is empty afterwards. It does not own
// the backend, and the backend argument must not be null because it is written unconditionally.
inline EngineConfig memory_config(PrefsMap stored, MemoryPrefsBackend** backend) {
    EngineConfig config;
    auto owned = std::make_unique<MemoryPrefsBackend>(std::move(stored));
    *backend = owned.get();
    config.prefs = std::move(owned);
    return config;
}

class InterfaceTest : public ::testing::Test {
protected:
    explicit InterfaceTest(PrefsMap stored = {}) : engine(memory_config(std::move(stored), &backend)) {
        // The callback captures this and runs at every load of scene 0, so Build replaces ui,
        // controller and vignette each time. Pointers a test took from an earlier load do not
        // refer to the new scene.
        engine.add_scene([this](Engine& e) { Build(e); });
    }

    // Builds scene 0 and runs its first frame (start-up).
    void Load() {
        engine.load_scene_now(0);
        engine.frame(kFrame);
    }

    // Steps whole frames until the asked time is covered, so a length that is no multiple of dt
    // overshoots: 0.05 s at 0.02 s runs three frames, 0.06 s. The small margin keeps rounding in
    // the sum from adding a frame, and zero or negative lengths run none.
    void Run(float seconds, float dt = kFrame) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.frame(dt);
    }

    static constexpr float kFrame = 0.02f;

    test::QuietEngine engine;
    MemoryPrefsBackend* backend = nullptr;
    PrefsStore& prefs() { return engine.prefs(); }
    // These accessors dereference the managers' instances, which Build creates, so call them after
    // Load().
    ScoreManager& store() { return *ScoreManager::Instance; }
    SoundManager& sound() { return *SoundManager::Instance; }
    AudioSource& audio() { return *sound().audioSource; }

    // Null until the first Load(), then set again by Build on each one.
    UIManager* ui = nullptr;
    GameController* controller = nullptr;
    // A handle to the vignette of the built profile, kept so tests can read the intensity the
    // interface writes.
    Vignette vignette;

private:
    // Creates a child object under parent and returns the new component, not the object, so the
    // result can be bound straight to a reference field.
    template <class T>
    T& Part(Engine& e, const std::string& name, GameObject& parent) {
        return e.create_object(name, &parent).add_component<T>();
    }

    void Build(Engine& e) {
        GameObject& managers = e.create_object("Managers");
        managers.add_component<ScoreManager>();
        add_sound_manager(e, "Sound",
                          {.Button = "button", .collectCash = "cash", .walkOnIce = "walk_ice", .walkOnFire = "walk_fire",
                           .music = "music"});
        add_ad_manager(e, "Ads", {.Inter = "inter", .rewarded = "rewarded", .banner = "banner"});

        GameObject& canvas = e.create_object("Canvas");
        UIManager& u = canvas.add_component<UIManager>();
        // The references are filled in after add_component has returned, so any code the component
        // runs inside that call still sees them unset.
        ui = &u;
        u.tapToStart = &e.create_object("TapToStart", &canvas);
        u.rateButton = &e.create_object("Rate", &canvas);
        u.AllStartsUI = &e.create_object("AllStartsUI", &canvas);
        u.progressHolder = &e.create_object("ProgressHolder", &canvas);
        u.progressImage = &Part<Image>(e, "Progress", *u.progressHolder);
        // Built by hand because it needs two components: the text blinks, and the tilt is read
        // from the RectTransform on the same object.
        GameObject& streak = e.create_object("Streak", &canvas);
        streak.add_component<RectTransform>();
        u.streakText = &streak.add_component<Text>();
        u.currentLevelText = &Part<Text>(e, "LevelText", canvas);
        u.BrainScaleGO = &e.create_object("BrainScaleGO", &canvas);
        // A child of BrainScaleGO, so it is hidden along with it. Tests can still drive and read
        // its fill while the holder is inactive.
        u.BrainScale = &Part<Image>(e, "BrainScale", *u.BrainScaleGO);
        u.BrainScale->set_fill_amount(0.0f);
        u.BrainScaleGO->set_active(false);
        u.Turbo = &Part<RectTransform>(e, "Turbo", canvas).game_object();
        u.Turbo->set_active(false);

        GameObject& volume = e.create_object("GlobalVolume");
        auto& profile = volume.add_component<PostProcessProfile>();
        vignette = profile.add_vignette();
        volume.add_component<PostProcessVolume>().profile = &profile;
        u.globalVolume = &volume;

        // Built active, unlike the won and settings panels. The result panel test expects it to be
        // inactive once the won panel is shown, although the two panels do not hide each other.
        u.gameOverLostPanel = &e.create_object("LostPanel", &canvas);
        u.gameOverWonPanel = &e.create_object("WonPanel", &canvas);
        u.gameOverWonPanel->set_active(false);
        u.settingsPanel = &e.create_object("SettingsPanel", &canvas);
        u.settingsPanel->set_active(false);
        // Clips and links are listed in matching order and equal number, so an index into one also
        // fits the other.
        u.promoVids = {"clip_a", "clip_b", "clip_c"};
        u.promoVidLinks = {"https://example.org/a", "https://example.org/b", "https://example.org/c"};
        u.videoPlayer = &Part<VideoPlayer>(e, "Video", canvas);
        u.money = &Part<Text>(e, "Money", canvas);
        u.stageMoney = &Part<Text>(e, "StageMoney", canvas);
        u.multipliedStageMoney = &Part<Text>(e, "Multiplier", canvas);
        u.luckWheelController = &Part<RectTransform>(e, "Wheel", canvas);
        u.luckWheelArrowAnimator = &Part<Animator>(e, "Arrow", canvas);
        u.minWheelRotation = -28.0f;
        u.maxWheelRotation = 28.0f;
        u.WheelSpeed = 80.0f;
        u.SoundButton = &Part<Image>(e, "SoundSwitch", canvas);
        // The sound switch's parent is the canvas, so this knob ends up beside the other two.
        u.soundKnob = &Part<RectTransform>(e, "SoundKnob", *u.SoundButton->game_object().parent());
        u.MusicButton = &Part<Image>(e, "MusicSwitch", canvas);
        u.MusicKnob = &Part<RectTransform>(e, "MusicKnob", canvas);
        u.VibrationButton = &Part<Image>(e, "VibrationSwitch", canvas);
        u.VibrationKnob = &Part<RectTransform>(e, "VibrationKnob", canvas);
        u.greenImage = "green";
        u.purpleImage = "purple";
        u.facebookLink = "https://www.facebook.example/studio/videos";
        u.instagramLink = "https://www.instagram.example/studio/?hl=en";
        u.twitterLink = "https://twitter.example/studio";
        u.rateLink = "https://play.example/store/apps/details?id=game";

        // Comes last because the controller needs the finished interface to point at.
        GameObject& flow = e.create_object("GameController");
        controller = &flow.add_component<GameController>();
        controller->uIManager = &u;
    }
};

}  // namespace fr::test
