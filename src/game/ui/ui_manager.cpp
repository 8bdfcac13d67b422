/*
 * Registers the manager's fields and operations and drives the level's interface: captions, tap
 * bar, gauge, turbo badge, hit flash and result panels. Amounts and events come in through its
 * methods; the longer effects run as tweens and routines, or as timers that PunchGauge() sets and
 * GaugeFeedbackStep() uses up from update() in ui_flow.cpp. Other components watch the state left
 * here: CameraFeel reads running and Turbo, SteeringHint reads the panels' active flags. A step
 * whose reference is unset is skipped, in many places with a one-time warning.
 */
#include "game/ui/ui_manager.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "game/economy/short_scale.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/video_player.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace fr {

// The quoted names are what scene data refers to, so a spelling such as LuckWheelClikced has to
// stay as long as a scene binds it.
FR_DEFINE_COMPONENT(UIManager) {
    type.name("UIManager");
    type.field("levelDuration", &UIManager::levelDuration);
    type.field("elapsedTime", &UIManager::elapsedTime);
    type.field("gameController", &UIManager::gameController);
    type.field("gamePlayPanel", &UIManager::gamePlayPanel);
    type.field("tapToStart", &UIManager::tapToStart).required();
    type.field("rateButton", &UIManager::rateButton).required();
    type.field("progressHolder", &UIManager::progressHolder).required();
    type.field("progressImage", &UIManager::progressImage).required();
    type.field("streakText", &UIManager::streakText).required();
    type.field("currentLevelText", &UIManager::currentLevelText).required();
    type.field("AllStartsUI", &UIManager::AllStartsUI).required();
    type.field("levelStar1", &UIManager::levelStar1);
    type.field("levelStar2", &UIManager::levelStar2);
    type.field("levelStar3", &UIManager::levelStar3);
    type.field("BrainScaleGO", &UIManager::BrainScaleGO).required();
    type.field("BrainScale", &UIManager::BrainScale).required();
    type.field("Turbo", &UIManager::Turbo).required();
    type.field("globalVolume", &UIManager::globalVolume).required();
    type.field("gameOverLostPanel", &UIManager::gameOverLostPanel).required();
    type.field("gameOverWonPanel", &UIManager::gameOverWonPanel).required();
    type.field("settingsPanel", &UIManager::settingsPanel).required();
    type.field("promoVids", &UIManager::promoVids);
    type.field("promoVidLinks", &UIManager::promoVidLinks);
    type.field("videoPlayer", &UIManager::videoPlayer).required();
    type.field("joyStick", &UIManager::joyStick);
    type.field("moneyHolder", &UIManager::moneyHolder);
    type.field("money", &UIManager::money).required();
    type.field("stageMoney", &UIManager::stageMoney).required();
    type.field("multipliedStageMoney", &UIManager::multipliedStageMoney).required();
    type.field("multipliedMoney", &UIManager::multipliedMoney);
    type.field("EarningsPanel", &UIManager::EarningsPanel);
    type.field("luckWheel", &UIManager::luckWheel);
    type.field("luckWheelController", &UIManager::luckWheelController).required();
    type.field("luckWheelArrowAnimator", &UIManager::luckWheelArrowAnimator).required();
    type.field("minWheelRotation", &UIManager::minWheelRotation);
    type.field("maxWheelRotation", &UIManager::maxWheelRotation);
    type.field("WheelSpeed", &UIManager::WheelSpeed);
    type.field("MusicButton", &UIManager::MusicButton).required();
    type.field("MusicKnob", &UIManager::MusicKnob).required();
    type.field("SoundButton", &UIManager::SoundButton).required();
    type.field("soundKnob", &UIManager::soundKnob).required();
    type.field("VibrationButton", &UIManager::VibrationButton).required();
    type.field("VibrationKnob", &UIManager::VibrationKnob).required();
    type.field("greenImage", &UIManager::greenImage);
    type.field("purpleImage", &UIManager::purpleImage);
    type.field("currentVideo", &UIManager::currentVideo);
    type.field("isLuckWheelClicked", &UIManager::isLuckWheelClicked);
    type.field("running", &UIManager::running);
    type.field("videoLoaded", &UIManager::videoLoaded);
    type.field("facebookLink", &UIManager::facebookLink);
    type.field("instagramLink", &UIManager::instagramLink);
    type.field("twitterLink", &UIManager::twitterLink);
    type.field("rateLink", &UIManager::rateLink);

    // Controls and animation events bound in the scene.
    type.operation("UpdateMoneyUI", &UIManager::UpdateMoneyUI);
    type.operation("ShowStreakUI", &UIManager::ShowStreakUI);
    type.operation("HideStreakText", &UIManager::HideStreakText);
    type.operation("HideProgress", &UIManager::HideProgress);
    type.operation("ShowTurbo", &UIManager::ShowTurbo);
    type.operation("ShowHitEffect", &UIManager::ShowHitEffect);
    type.operation("ShowGameOverPanel", &UIManager::ShowGameOverPanel);
    type.operation("ShowGameWonPanel", &UIManager::ShowGameWonPanel);
    type.operation("HideGameOverPanelPanel", &UIManager::HideGameOverPanelPanel);
    type.operation("LuckWheelClikced", &UIManager::LuckWheelClikced);
    type.operation("SkipLevel", &UIManager::SkipLevel);
    type.operation("rewardSkipLevel", &UIManager::rewardSkipLevel);
    type.operation("ShowReward", &UIManager::ShowReward);
    type.operation("Doublecoins", &UIManager::Doublecoins);
    type.operation("SetupSettings", &UIManager::SetupSettings);
    type.operation("ToggleSound", &UIManager::ToggleSound);
    type.operation("ToggleMusic", &UIManager::ToggleMusic);
    type.operation("ToggleVibration", &UIManager::ToggleVibration);
    type.operation("SoundSettingClicked", &UIManager::SoundSettingClicked);
    type.operation("MusicSettingClicked", &UIManager::MusicSettingClicked);
    type.operation("VibrationSettingClicked", &UIManager::VibrationSettingClicked);
    type.operation("ShowSettingsPanelPanel", &UIManager::ShowSettingsPanelPanel);
    type.operation("ShowSettingsMenu", &UIManager::ShowSettingsMenu);
    type.operation("HideSettingsPanel", &UIManager::HideSettingsPanel);
    type.operation("FacebookSettingClicked", &UIManager::FacebookSettingClicked);
    type.operation("InstagramSettingClicked", &UIManager::InstagramSettingClicked);
    type.operation("TwitterSettingClicked", &UIManager::TwitterSettingClicked);
    type.operation("openRateURL", &UIManager::openRateURL);
    type.operation("ShuffleVideoPlayer", &UIManager::ShuffleVideoPlayer);
    type.operation("openCurrentPromoURL", &UIManager::openCurrentPromoURL);
    type.operation("TapToStartClicked", &UIManager::TapToStartClicked);
    type.operation("Retry", &UIManager::Retry);
    type.operation("NextLevel", &UIManager::NextLevel);
    type.operation("GoToMainMenu", &UIManager::GoToMainMenu);
    type.operation("homeBtn", &UIManager::homeBtn);
    type.operation("HideClickedUI", &UIManager::HideClickedUI);
    type.operation("ShakeStars", &UIManager::ShakeStars);
    type.operation("MoneyUIJump", &UIManager::MoneyUIJump);
}

void UIManager::ReportOnce(const std::string& text) {
    // insert() tells whether the text is new, so a call repeated each frame logs one line. The
    // whole text is the key: two unset fields give two warnings.
    if (reported_.insert(text).second) engine().log().warning(text);
}

bool UIManager::Missing(const char* field) {
    ReportOnce("UIManager on \"" + game_object().name() + "\": " + field + " is not set");
    // The fixed false lets a check that ends in this call report and fail in one expression.
    return false;
}

namespace {

void set_active(const Ref<GameObject>& object, bool active) {
    // Skips an unset reference without a warning, so hiding a group of objects goes on past one
    // that isn't there.
    if (object) object->set_active(active);
}

template <class C>
void set_object_active(const Ref<C>& component, bool active) {
    if (component) component->game_object().set_active(active);
}

}  // namespace

// ---------------------------------------------------------------- captions

void UIManager::UpadteCurrentLevelText(int level) {
    const std::string number = std::to_string(level);
    if (Has(currentLevelText, "currentLevelText")) currentLevelText->text = "Level " + number;
    engine().log().info("Now Level : " + number);
}

void UIManager::UpdateMoneyUI() {
    ScoreManager* store = ScoreManager::Instance.get();
    if (!store) {
        ReportOnce("UIManager: there is no ScoreManager to show the money of");
        return;
    }
    const std::string total = ShortScale::ParseDouble(store->totalMoney, 3, kShortScaleStart, true);
    engine().log().info(total);
    // RefreshMoneyCaption() puts plain digits back into this label on the next update() that finds
    // a ScoreManager; stageMoney is not touched there.
    if (Has(money, "money")) money->text = total;
    if (Has(stageMoney, "stageMoney")) {
        stageMoney->text = ShortScale::ParseDouble(store->currentStageMoney, 3, kShortScaleStart, true);
    }
}

void UIManager::UpdateTempMoneyUI(double val) {
    const std::string text = ShortScale::ParseDouble(val, 0, kShortScaleStart, true);
    engine().log().info(text);
    if (Has(money, "money")) money->text = text;
}

// ---------------------------------------------------------------- tap progress and prompt

void UIManager::IncreaseProgress(float amount) {
    if (Has(progressImage, "progressImage")) {
        progressImage->set_fill_amount(progressImage->fill_amount() + amount);
    }
}

void UIManager::DecreaseProgress(float amount) {
    if (Has(progressImage, "progressImage")) {
        progressImage->set_fill_amount(progressImage->fill_amount() - amount);
    }
}

bool UIManager::isTapProgressFull() {
    // An unset image counts as neither full nor empty: this test and isTapProgressEmpty() both
    // return false.
    if (!Has(progressImage, "progressImage")) return false;
    if (static_cast<double>(progressImage->fill_amount()) > kTapProgressFull) {
        // The test also writes: past the threshold the bar snaps to 1, so asking can change what
        // is on show.
        progressImage->set_fill_amount(1.0f);
        return true;
    }
    return false;
}

bool UIManager::isTapProgressEmpty() {
    if (!Has(progressImage, "progressImage")) return false;
    return static_cast<double>(progressImage->fill_amount()) <= kTapProgressEmpty;
}

void UIManager::ShowStreakUI() {
    set_active(progressHolder, true);
    set_object_active(progressImage, true);
    if (Has(progressImage, "progressImage")) progressImage->set_fill_amount(0.5f);
    set_object_active(streakText, true);
    if (!Has(streakText, "streakText")) return;
    // Every call starts one more: nothing looks for a sequence already blinking.
    start_routine(StreakBlinking());
}

Routine UIManager::StreakBlinking() {
    co_await seconds(0.25);
    // The loop has no exit of its own, and HideStreakText() only deactivates the label. One round
    // takes 0.5 s, half of it with the word on show and half blank.
    while (true) {
        if (Text* label = streakText.get()) label->text = "Tap";
        co_await seconds(0.25);
        // Fetched again after each wait, because the label may be destroyed while the routine
        // sleeps.
        if (Text* label = streakText.get()) {
            // The turn is made in the same step that clears the text, so the new angle first shows
            // with the next word.
            const int tilt = engine().random().range(-30, 31);
            if (auto* rect = label->get_component<RectTransform>()) {
                rect->set_rotation_z(static_cast<float>(tilt));
            } else {
                label->transform().set_local_euler_angles({0.0f, 0.0f, static_cast<float>(tilt)});
            }
            label->text.clear();
        }
        co_await seconds(0.25);
    }
}

void UIManager::HideStreakText() {
    set_object_active(streakText, false);
}

void UIManager::HideProgress() {
    set_object_active(progressImage, false);
    set_active(progressHolder, false);
}

// ---------------------------------------------------------------- brain scale, turbo, hit effect

void UIManager::TweenBrainScaleTo(float target) {
    // Not clamped: the image clamps each written value, so an overshoot holds the bar at its bound.
    fillTween_.kill();
    // BrainScale is dereferenced unchecked, so callers test it first. The earlier tween has to be
    // killed before this one starts, or both would write the fill in the same frames.
    fillTween_ = engine().service<Tweens>().to(*BrainScale, &Image::fill_amount, &Image::set_fill_amount,
                                               target, kFillSeconds);
}

void UIManager::IncreaseBrainScale(float amount) {
    // Aims from the fill on show, not from a running tween's target: 0.3 at fill 0.40 aims at
    // 0.60, and another 0.3 once the bar has reached 0.50 aims at 0.70.
    if (Has(BrainScale, "BrainScale")) TweenBrainScaleTo(BrainScale->fill_amount() + amount / 1.5f);
    PunchGauge(true);
}

void UIManager::DecreaseBrainScale(float amount) {
    // The amount is given as a positive number: 0.3 at fill 0.10 aims at -0.10, so the bar is at 0
    // before the tween is over.
    if (Has(BrainScale, "BrainScale")) TweenBrainScaleTo(BrainScale->fill_amount() - amount / 1.5f);
    PunchGauge(false);
}

namespace {

constexpr float kPunchSeconds = 0.25f;
constexpr float kFlashSeconds = 0.3f;

// Up to 1.15 over the first third, back with an overshoot.
float punch_scale_at(float t) {
    if (!(t >= 0.0f && t < kPunchSeconds)) return 1.0f;
    const float u = t / kPunchSeconds;
    // At 0.05 s u is 0.2 and OutQuad of 0.6 is 0.84, which gives a scale of 1.126.
    if (u < 1.0f / 3.0f) return 1.0f + 0.15f * eased(Ease::OutQuad, u * 3.0f);
    // Begins at 1.15, where the rise ends, and dips under 1 before it settles there.
    return 1.15f - 0.15f * eased(Ease::OutBack, (u - 1.0f / 3.0f) * 1.5f);
}

}  // namespace

void UIManager::PunchGauge(bool ice) {
    // A pickup starts a punch; standing on an ice or fire floor pulses it once a punch has ended.
    float& t = ice ? icePunch_ : firePunch_;
    // A punch in progress is left to finish; restarting it on every call would hold the icon near
    // the start of its rise.
    if (!(t >= 0.0f && t < kPunchSeconds)) t = 0.0f;
    // Set on every call, so repeated calls keep the fill bright and the fade runs from the last
    // one.
    flash_ = 1.0f;
}

namespace {

// The gauge's fill colour `k` of the way to white.
Color flashed(Color c, float k) {
    // A channel at 0.2 with k at 0.6 becomes 0.68; alpha is left alone.
    c.r += (1.0f - c.r) * k;
    c.g += (1.0f - c.g) * k;
    c.b += (1.0f - c.b) * k;
    return c;
}

// One icon's punch for this frame; once its time is up the icon is back at scale 1 and `t` is -1.
void step_icon_punch(const GameObject& gauge, std::string_view name, float& t, float dt) {
    if (GameObject* icon = gauge.find_child(name)) {
        icon->transform().set_local_scale(glm::vec3(punch_scale_at(t)));
    }
    t = t + dt < kPunchSeconds ? t + dt : -1.0f;
    // GaugeFeedbackStep() skips negative times from the next frame on, so without this last write
    // the icon would stay at the scale set above.
    if (t < 0.0f) {
        if (GameObject* icon = gauge.find_child(name)) icon->transform().set_local_scale(glm::vec3(1.0f));
    }
}

}  // namespace

void UIManager::GaugeFeedbackStep() {
    const GameObject* gauge = BrainScaleGO.get();
    if (!gauge) return;
    const float dt = engine().delta_time();
    if (!(icePunch_ < 0.0f)) step_icon_punch(*gauge, "IceIcon", icePunch_, dt);
    if (!(firePunch_ < 0.0f)) step_icon_punch(*gauge, "FireIcon", firePunch_, dt);
    Image* fill = BrainScale.get();
    if (!fill) return;
    if (!fillBaseSet_) {
        // Taken before the first write below: a base read later could already be part white, and
        // each flash would lighten it further.
        fillBase_ = fill->color;
        fillRest_ = flashed(fillBase_, 0.0f);
        fillBaseSet_ = true;
    }
    // A full flash goes 60% of the way to white. The colour is written on every step, so one set
    // on the fill elsewhere is replaced at the next.
    fill->color = flash_ == 0.0f ? fillRest_ : flashed(fillBase_, 0.6f * std::clamp(flash_, 0.0f, 1.0f));
    // Stops at exactly 0, which the test above relies on to pick the resting colour; from 1 it
    // takes 0.3 s.
    flash_ = std::max(0.0f, flash_ - dt / kFlashSeconds);
}

float UIManager::GetBrainScaleAmount() {
    if (!Has(BrainScale, "BrainScale")) return 0.0f;
    // The value on show, which lags behind the target while a tween runs.
    return BrainScale->fill_amount();
}

void UIManager::ShowTurbo() {
    if (!Has(Turbo, "Turbo")) return;
    // CameraFeel starts its kick when it sees the badge go from hidden to shown, so a call while
    // the badge is still up adds no kick.
    Turbo->set_active(true);
    // The callback keeps its own reference and tests it, since the badge may be gone by the time
    // the punch ends.
    Ref<GameObject> badge = Turbo;
    engine()
        .service<Tweens>()
        .punch_scale(Turbo->transform(), glm::vec3(1.2f), 1.2f, 4, 0.2f)
        .on_complete([badge] {
            if (badge) badge->set_active(false);
        });
}

void UIManager::ShowHitEffect() {
    // A hit during the rise is dropped; once the fall begins, a new one is taken.
    if (running) return;
    if (!Has(globalVolume, "globalVolume")) return;
    auto* volume = globalVolume->get_component<PostProcessVolume>();
    PostProcessProfile* profile = volume ? volume->shared_profile() : nullptr;
    vignette = profile ? profile->vignette() : Vignette();
    // Leaves before running is set: otherwise it would stay true with no tween to clear it, and
    // every later hit would be dropped.
    if (!vignette) {
        ReportOnce("UIManager: the global volume on \"" + globalVolume->name() +
                   "\" has no vignette override; hits show no flash");
        return;
    }
    // CameraFeel reads this as the flash being on, and shakes for it only after hitCalmSeconds
    // without one.
    running = true;
    Tweens& tweens = engine().service<Tweens>();
    Vignette v = vignette;
    // The manager may be destroyed before the rise completes, so the callback holds a reference it
    // can test instead of a bare this.
    Ref<UIManager> self = this;
    auto get = [v]() { return v.intensity(); };
    auto set = [v](float x) mutable { v.set_intensity(x); };
    // Half a second up to 0.225, then the callback starts the half second back down to 0.
    tweens.to(*profile, get, set, 0.225f, 0.5f).on_complete([self, profile, get, set, &tweens] {
        // The profile is alive here: a tween whose target is gone never completes.
        tweens.to(*profile, get, set, 0.0f, 0.5f);
        // A new flash may begin during the fall.
        if (self) self->running = false;
    });
}

// ---------------------------------------------------------------- result panels

void UIManager::ShowResultPanel(GameObject* panel) {
    set_active(AllStartsUI, false);
    set_object_active(currentLevelText, false);
    set_object_active(progressImage, false);
    set_active(progressHolder, false);
    if (streakText) streakText->text.clear();
    // Null is accepted: both callers pass on an unset panel, and the preferences are saved all the
    // same.
    if (panel) panel->set_active(true);
    engine().prefs().save_at_frame_end();
}

void UIManager::ShowGameOverPanel() {
    // Called for its report alone; the result isn't used, so the run's displays are cleared even
    // with no panel to show.
    Has(gameOverLostPanel, "gameOverLostPanel");
    ShowResultPanel(gameOverLostPanel.get());
}

void UIManager::ShowGameWonPanel() {
    Has(gameOverWonPanel, "gameOverWonPanel");
    ShowResultPanel(gameOverWonPanel.get());
}

void UIManager::HideGameOverPanelPanel() {
    // Touches the lost panel alone and skips it quietly if unset. start() calls this so that a
    // panel left visible in the scene is closed, and GoToMainMenu() calls it before leaving.
    set_active(gameOverLostPanel, false);
}

}  // namespace fr
