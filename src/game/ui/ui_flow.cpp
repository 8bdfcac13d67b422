// UIManager: start-up, the per-frame step, tap to start and the ways out of a level.
#include "game/flow/game_controller.hpp"
#include "game/economy/number_text.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

void UIManager::RefreshMoneyCaption() {
    ScoreManager* store = ScoreManager::Instance.get();
    if (!store || !money) return;
    // Plain digits, no grouping, no suffix: 1500 shows as "1500", 100000 as "100000".
    const std::string& caption = caption_.text(store->totalMoney);
    if (money->text != caption) money->text = caption;
}

void UIManager::start() {
    if (!ScoreManager::Instance) ReportOnce("UIManager: there is no ScoreManager to show the money of");
    Has(money, "money");
    RefreshMoneyCaption();
    ShuffleVideoPlayer();
    SetupSettings();
    HideGameOverPanelPanel();
    elapsedTime = 0.0f;
    ins = this;
}

void UIManager::update() {
    RefreshMoneyCaption();
    WheelStep();
    GaugeFeedbackStep();
}

void UIManager::TapToStartClicked() {
    GameController* controller = GameController::Instance.get();
    if (controller) {
        // The tap that starts play begins the level's stage money and star count afresh.
        if (!controller->isGameStarted) {
            if (ScoreManager* store = ScoreManager::Instance.get()) store->ResetStarsAndStageMoney();
        }
        controller->StartGame();
    } else {
        ReportOnce("UIManager: there is no GameController to start");
    }
    if (Has(tapToStart, "tapToStart")) tapToStart->set_active(false);
    if (Has(rateButton, "rateButton")) rateButton->set_active(false);
    if (Has(BrainScaleGO, "BrainScaleGO")) BrainScaleGO->set_active(true);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButton();
}

bool UIManager::Leaving() {
    return engine().scene_load_pending();
}

void UIManager::LeaveLevel() {
    engine().prefs().save_at_frame_end();
    engine().load_scene(0);
}

// Once one exit has asked for the reload, later exits in the same frame (two clicks of one control
// in a frame, say) do nothing: a second NextLevel would skip a level and ask for a second interstitial.
void UIManager::Retry() {
    if (Leaving()) return;
    LeaveLevel();
}

void UIManager::NextLevel() {
    if (Leaving()) return;
    GameController* controller = GameController::Instance.get();
    if (!controller) {
        ReportOnce("UIManager: there is no GameController to advance the level");
        LeaveLevel();
        return;
    }
    if (controller->currentLevel % 3 == 0) {
        engine().log().error(kInterstitialLine);
        ShowInterstitial();
    }
    controller->NextLevel();
    LeaveLevel();
}

void UIManager::GoToMainMenu() {
    if (Leaving()) return;
    HideGameOverPanelPanel();
    LeaveLevel();
    engine().set_time_scale(1.0f);
}

void UIManager::homeBtn() {
    if (Leaving()) return;
    engine().log().error(kInterstitialLine);
    ShowInterstitial();
    LeaveLevel();
}

void UIManager::HideClickedUI() {
    auto* events = engine().find_service<EventSystem>();
    GameObject* selected = events ? events->current_selected() : nullptr;
    if (selected) selected->set_active(false);
}

}  // namespace fr
