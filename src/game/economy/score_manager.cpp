/*
 * Holds the money total in memory and mirrors it as text in the preferences store, next to stage
 * counters that are never saved here. Every method here that changes the total hands a signed
 * amount to ChangeTotal(), which tests the sum before it assigns and saves it, so a refused amount
 * touches neither copy. Stage money is gathered apart and reaches the total only when
 * AddStageMoneyToTotal() is called, which has to come before ResetStarsAndStageMoney() sets it to
 * 0.
 */
#include "game/economy/score_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/economy/number_text.hpp"
#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(ScoreManager) {
    type.name("ScoreManager");
    type.field("stars", &ScoreManager::stars);
    type.field("totalMoney", &ScoreManager::totalMoney);
    type.field("currentStageMoney", &ScoreManager::currentStageMoney);
    type.field("goodActions", &ScoreManager::goodActions);
    type.field("badActions", &ScoreManager::badActions);
}

void ScoreManager::awake() {
    const bool first = !Instance;
    if (first) {
        Instance = this;
        engine().keep_across_loads(game_object());
    } else {
        engine().destroy(game_object());
    }
    LoadTotal(first);
}

void ScoreManager::LoadTotal(bool report) {
    PrefsStore& prefs = engine().prefs();
    totalMoney = 0.0;
    if (!prefs.has_key(kScoreKey)) return;
    if (prefs.holds_int(kScoreKey)) {
        // An integer total written by hand or by another tool.
        totalMoney = prefs.get_int(kScoreKey);
        return;
    }
    const std::string text = prefs.get_string(kScoreKey);
    if (const auto value = money_from_text(text)) {
        totalMoney = *value;
        return;
    }
    if (!report) return;
    // The "score" key itself is left alone, so until a change of the total saves over it the next
    // start finds the same text and reports it again.
    prefs.set_string(kUnreadableKey, text);
    engine().log().error(std::string("The stored money total cannot be read; it is kept under \"") +
                         kUnreadableKey + "\" and the total starts at 0");
}

bool ScoreManager::ChangeTotal(double delta, const char* operation) {
    // Testing the sum covers both cases at once: a delta that is infinite or not a number, and two
    // finite values that overflow together, such as 1e308 + 1e308.
    const double result = totalMoney + delta;
    if (!std::isfinite(result)) {
        engine().log().warning(std::string(operation) +
                               ": the amount is not a finite number or the total would overflow; it stays " +
                               money_caption_text(totalMoney));
        return false;
    }
    totalMoney = result;
    Save();
    return true;
}

void ScoreManager::Save() {
    engine().prefs().set_string(kScoreKey, money_to_text(totalMoney));
}

void ScoreManager::AddMoneyToTotal(double money) {
    ChangeTotal(money, "AddMoneyToTotal");
}

void ScoreManager::AddStageMoneyToTotal() {
    ChangeTotal(currentStageMoney, "AddStageMoneyToTotal");
}

void ScoreManager::AddMultipliedStageMoneyTotal(double multipliedMoney) {
    ChangeTotal(multipliedMoney, "AddMultipliedStageMoneyTotal");
}

void ScoreManager::DeduceFromTotal(double money) {
    // A total of 5 less 8 becomes -3. The log line comes after the change and shows the new total;
    // a refused deduction has already logged its warning.
    if (!ChangeTotal(-money, "DeduceFromTotal")) return;
    engine().log().info("After Deduction" + money_caption_text(totalMoney));
}

void ScoreManager::AddStageMoney(double money) {
    if (!std::isfinite(currentStageMoney + money)) {
        engine().log().warning(
            "AddStageMoney: the amount is not a finite number or the stage money would overflow; "
            "it stays " +
            money_caption_text(currentStageMoney));
        return;
    }
    currentStageMoney += money;
}

void ScoreManager::ResetStarsAndStageMoney() {
    currentStageMoney = 0.0;
    goodActions = 0;
    badActions = 0;
    stars = 3;
}

int ScoreManager::RemoveFromStars() {
    // Whole-number division: 0 to 3 bad actions keep 3 stars, 4 to 7 leave 2, 8 to 11 leave 1, 12
    // or more none. The rating comes from the count and not from the old stars, so calling again
    // takes nothing more away.
    const int q = std::clamp(badActions / 4, 0, 3);
    stars = 3 - q;
    return stars;
}

}  // namespace fr
