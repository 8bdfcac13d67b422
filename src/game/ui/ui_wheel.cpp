// UIManager: the luck wheel's swing, its tap and payout, and the reward buttons.
#include <cmath>

#include "game/flow/game_controller.hpp"
#include "game/economy/reward_type.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ad_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

float UIManager::WheelAngle(double time, float minRotation, float maxRotation, float speed) {
    const float length = maxRotation - minRotation;
    if (!(length > 0.0f) || !std::isfinite(length)) return minRotation;
    // Triangle wave of period 2 * length: up from 0 to length, back down to 0.
    const float x = static_cast<float>(time) * speed;
    const float period = 2.0f * length;
    float phase = x - std::floor(x / period) * period;
    if (!(phase >= 0.0f && phase <= period)) phase = 0.0f;  // NaN speed or time
    return minRotation + (length - std::fabs(phase - length));
}

int UIManager::WheelMultiplier(float a) {
    // The bounds are not symmetric about 0, and the two at 343.3 compare in double precision.
    const double wide = static_cast<double>(a);
    if ((17.5f < a && a < 28.0f) || (332.0f < a && wide <= 343.3)) return 2;
    if ((6.5f < a && a <= 17.5f) || (343.3 < wide && a <= 354.0f)) return 3;
    if ((0.0f <= a && a <= 6.5f) || (354.0f < a && a <= 360.0f)) return 5;
    return 0;
}

void UIManager::WheelStep() {
    GameController* controller = GameController::Instance.get();
    if (!controller || !controller->isGameWon || isLuckWheelClicked) return;
    if (!Has(luckWheelController, "luckWheelController")) return;
    luckWheelController->set_rotation_z(
        WheelAngle(engine().time(), minWheelRotation, maxWheelRotation, WheelSpeed));
}

void UIManager::UpdateMultipliedWheelText() {
    if (!Has(luckWheelController, "luckWheelController")) return;
    const int multiplier = WheelMultiplier(luckWheelController->rotation_z());
    if (multiplier == 0) return;  // between the bands: caption and amount stay as they were
    if (Has(multipliedStageMoney, "multipliedStageMoney")) {
        multipliedStageMoney->text = "x" + std::to_string(multiplier);
    }
    ScoreManager* store = ScoreManager::Instance.get();
    const double stage = store ? store->currentStageMoney : 0.0;
    multipliedMoney = multiplier == 2 ? stage + stage : stage * multiplier;
    CreditWheelPayout();
}

void UIManager::CreditWheelPayout() {
    // Once per scene pass: the finale has already added the stage money once, so the wheel adds the rest
    // of the multiplied amount and the level's coins count the multiplier's number of times in all.
    if (wheelPaid_) return;
    ScoreManager* store = ScoreManager::Instance.get();
    if (!store) return;
    wheelPaid_ = true;
    store->AddMultipliedStageMoneyTotal(multipliedMoney - store->currentStageMoney);
}

void UIManager::LuckWheelClikced() {
    isLuckWheelClicked = true;
    if (Has(luckWheelArrowAnimator, "luckWheelArrowAnimator")) {
        luckWheelArrowAnimator->set_bool("isClicked", true);
    }
    UpdateMultipliedWheelText();
    UpdateMoneyUI();
    if (GameController* controller = GameController::Instance.get()) controller->isGameWon = false;
}

// What a shown ad pays, and what happens when none is ready, is the ad manager's.
void UIManager::RequestReward(RewardType reward) {
    if (AdManager* ads = AdManager::ins.get()) {
        ads->ShowRewardedAd(reward);
    } else {
        ReportOnce("UIManager: there is no AdManager to show a rewarded ad");
    }
}

void UIManager::ShowInterstitial() {
    if (AdManager* ads = AdManager::ins.get()) {
        ads->ShowInterstitial();
    } else {
        ReportOnce("UIManager: there is no AdManager to show an interstitial");
    }
}

void UIManager::SkipLevel() {
    RequestReward(RewardType::addCoins);
}

void UIManager::rewardSkipLevel() {
    RequestReward(RewardType::addCoins);
}

void UIManager::ShowReward() {
    RequestReward(RewardType::addCoins);
}

void UIManager::Doublecoins() {
    RequestReward(RewardType::doubleCoins);
}

}  // namespace fr
