// UIManager: the one interface component of the scene. It shows the level and money captions, the brain
// scale bar (the character's ice gauge), the tap progress bar with its blinking prompt, the turbo badge,
// the vignette flash on hits and the result panels; it swings and stops the luck wheel and asks the ad
// manager for rewarded ads; it runs the settings switches, the pause, the outbound links and the
// promotional clip; and it starts each scene pass and leaves it through the exits. Each scene load makes
// a fresh one, entered in UIManager::ins as the last step of its start-up.
//
// The bodies are split by concern: ui_manager.cpp (fields, display, panels), ui_wheel.cpp (luck wheel
// and reward buttons), ui_settings.cpp (switches, pause, links, promotional clip) and ui_flow.cpp
// (start-up, per-frame step, tap to start and the exits).
//
// Choices where the design is silent:
// - Stage money and the wheel pay out: the tap that starts play resets the stage money, counters and
//   stars; the first tap on the wheel that lands in a band credits multipliedMoney minus the stage money
//   (the finale has already credited the stage money once), once per scene pass, before the captions
//   are refreshed. A tap outside every band credits nothing.
// - The four outbound links are scene settings (facebookLink, instagramLink, twitterLink, rateLink);
//   only http and https links are opened.
// - No promotional clip: the video player is left alone and currentVideo stays 0; a promotional link
//   missing at currentVideo opens nothing. Both are logged.
// - A profile without a vignette override: the hit effect does nothing and logs that once.
// - No selected control for HideClickedUI: nothing is hidden.
// - Once an exit has asked for the reload, further exits in the same frame do nothing.
// - A reference that a step needs but the scene left empty is logged once per field and the step is
//   skipped.
// - The wheel's swing with maxWheelRotation not above minWheelRotation stays at minWheelRotation.
// - Each brain scale change punches the gauge's ice or fire icon (to 1.15 and back) and flashes its fill
//   toward white; both only look, so the gauge's amount and every caller see the same values.
#pragma once

#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/economy/number_text.hpp"
#include "game/economy/reward_type.hpp"
#include "game/flow/level_views.hpp"
#include "engine/core/reflect.hpp"
#include "engine/media/post_process_profile.hpp"
#include "engine/tween/tweens.hpp"

namespace fr {

class Animator;
class GameController;
class Image;
class RectTransform;
class Text;
class VideoPlayer;

class UIManager : public Component, public LevelScreen {
    FR_COMPONENT(UIManager)
public:
    // The knob positions of a switch and the bounds of the tap progress bar.
    static constexpr glm::vec2 kKnobOn{26.0f, 0.0f};
    static constexpr glm::vec2 kKnobOff{-33.0f, 0.0f};
    static constexpr double kTapProgressFull = 0.95;
    static constexpr double kTapProgressEmpty = 0.01;
    // Money captions: symbols from one million on.
    static constexpr double kShortScaleStart = 1000000.0;
    static constexpr float kFillSeconds = 1.0f;  // the gauge's fill moves to a new level over this
    static constexpr const char* kSoundKey = "IsSoundOn";
    static constexpr const char* kMusicKey = "IsMusicOn";
    static constexpr const char* kVibrationKey = "IsVibrationOn";
    static constexpr const char* kInterstitialLine = "Add Interstial ADs Here";

    float levelDuration = 0.0f;          // no operation uses it
    float elapsedTime = 0.0f;            // set to 0 at start-up; nothing reads it
    Ref<GameController> gameController;  // no operation uses it
    Ref<GameObject> gamePlayPanel;       // no operation uses it
    Ref<GameObject> tapToStart;
    Ref<GameObject> rateButton;
    Ref<GameObject> progressHolder;
    Ref<Image> progressImage;
    Ref<Text> streakText;
    Ref<Text> currentLevelText;
    Ref<GameObject> AllStartsUI;
    Ref<Image> levelStar1, levelStar2, levelStar3;  // no operation uses them
    static inline Ref<UIManager> ins;
    Ref<GameObject> BrainScaleGO;
    Ref<Image> BrainScale;
    Ref<GameObject> Turbo;
    Ref<GameObject> globalVolume;
    Vignette vignette;  // looked up again at each hit effect, so not a scene field
    Ref<GameObject> gameOverLostPanel;
    Ref<GameObject> gameOverWonPanel;
    Ref<GameObject> settingsPanel;
    std::vector<std::string> promoVids;
    std::vector<std::string> promoVidLinks;
    Ref<VideoPlayer> videoPlayer;
    Ref<GameObject> joyStick;     // no operation uses it
    Ref<GameObject> moneyHolder;  // no operation uses it
    Ref<Text> money;
    Ref<Text> stageMoney;
    Ref<Text> multipliedStageMoney;
    double multipliedMoney = 0.0;
    Ref<GameObject> EarningsPanel;  // no operation uses it
    Ref<RectTransform> luckWheel;   // no operation uses it
    Ref<RectTransform> luckWheelController;
    Ref<Animator> luckWheelArrowAnimator;
    float minWheelRotation = 0.0f;
    float maxWheelRotation = 0.0f;
    float WheelSpeed = 0.0f;
    Ref<Image> MusicButton;
    Ref<RectTransform> MusicKnob;
    Ref<Image> SoundButton;
    Ref<RectTransform> soundKnob;
    Ref<Image> VibrationButton;
    Ref<RectTransform> VibrationKnob;
    std::string greenImage;   // switch background sprite when on
    std::string purpleImage;  // switch background sprite when off
    int currentVideo = 0;
    bool isLuckWheelClicked = false;
    bool running = false;            // a hit effect's rise is in progress
    static inline int WinCount = 0;  // no operation uses it
    bool videoLoaded = false;        // no operation uses it
    // Outbound links.
    std::string facebookLink;
    std::string instagramLink;
    std::string twitterLink;
    std::string rateLink;

    void start() override;
    void update() override;

    // --- display (ui_manager.cpp)
    void UpadteCurrentLevelText(int level) override;
    void UpdateTempMoneyUI(double val) override;
    void UpdateMoneyUI();
    void IncreaseProgress(float amount);
    void DecreaseProgress(float amount);
    bool isTapProgressFull();
    bool isTapProgressEmpty();
    void ShowStreakUI();
    void HideStreakText();
    void HideProgress();
    void IncreaseBrainScale(float amount);
    void DecreaseBrainScale(float amount);
    float GetBrainScaleAmount();
    void ShowTurbo();
    void ShowHitEffect();
    void ShowGameOverPanel() override;
    void ShowGameWonPanel();
    void HideGameOverPanelPanel();

    // --- luck wheel and rewards (ui_wheel.cpp)
    void LuckWheelClikced();
    void SkipLevel();
    void rewardSkipLevel();
    void ShowReward();
    void Doublecoins();
    // The multiplier of the band a read-back wheel angle (in [0, 360)) lies in, or 0 for none.
    static int WheelMultiplier(float angle);
    // minWheelRotation + pingpong(time * WheelSpeed, maxWheelRotation - minWheelRotation).
    static float WheelAngle(double time, float minRotation, float maxRotation, float speed);

    // --- settings, links and promotional clip (ui_settings.cpp)
    void SetupSettings();
    void ToggleSound(bool OnOff);
    void ToggleMusic(bool OnOff);
    void ToggleVibration(bool OnOff);
    void SoundSettingClicked();
    void MusicSettingClicked();
    void VibrationSettingClicked();
    void ShowSettingsPanelPanel();
    void ShowSettingsMenu();
    void HideSettingsPanel();
    void FacebookSettingClicked();
    void InstagramSettingClicked();
    void TwitterSettingClicked();
    void openRateURL();
    void ShuffleVideoPlayer();
    void openCurrentPromoURL();

    // --- start-up and exits (ui_flow.cpp)
    void TapToStartClicked();
    void Retry();
    void NextLevel();
    void GoToMainMenu();
    void homeBtn();
    void HideClickedUI();
    void ShakeStars() {}
    void MoneyUIJump() {}

private:
    Routine StreakBlinking();
    void TweenBrainScaleTo(float target);
    void ShowResultPanel(GameObject* panel);
    void WheelStep();
    void UpdateMultipliedWheelText();
    void CreditWheelPayout();
    void RequestReward(RewardType reward);
    void ShowInterstitial();
    void ApplySwitch(const char* key, bool on, RectTransform* knob, Image* background);
    void SetupSwitch(const char* key, RectTransform* knob, void (UIManager::*toggle)(bool));
    void ClickSwitch(const char* key, void (UIManager::*toggle)(bool));
    void OpenLink(const std::string& link, const char* field);
    void RefreshMoneyCaption();
    void LeaveLevel();
    bool Leaving();  // a reload has been asked for in this frame
    // True when the reference is set; otherwise logs once that the field is empty.
    bool Has(const RefBase& ref, const char* field) { return ref || Missing(field); }
    bool Missing(const char* field);  // logs once that the field is empty; false
    void ReportOnce(const std::string& text);

    bool wheelPaid_ = false;
    std::set<std::string> reported_;
    MoneyCaption caption_;  // the money caption's text, formatted only when the total changes
    // The gauge's answer to a pickup (drawn only): its icon's punch and its fill's flash.
    void GaugeFeedbackStep();
    void PunchGauge(bool ice);
    float icePunch_ = -1.0f, firePunch_ = -1.0f, flash_ = 0.0f;
    bool fillBaseSet_ = false;
    Color fillBase_;
    Color fillRest_;  // fillBase_ as the flash leaves it at rest, worked out once
    // The gauge's latest fill tween. Every fill tween lasts kFillSeconds, so an earlier one still running
    // would only be written over by the latest each frame, and ends no later: it is stopped instead.
    Tween fillTween_;
};

}  // namespace fr
