// ScoreManager: the money total (stored under "score"), the money of the current stage and a three-star
// rating from counted bad actions. Created with the first scene and kept across every reload; a copy that
// a reloaded scene brings destroys its own object, so ScoreManager::Instance stays the first one.
//
// The stored text is the shortest decimal that reads back to the very same double, with '.' as the
// separator and no grouping, whatever the device's language: a total must not change or get lost just
// because the phone's number format did. Reading also takes a ',' separator, which older builds wrote.
//
// Choices where the design is silent:
// - A "score" that cannot be read is logged and copied to "score_unreadable" before any save can
//   overwrite it; the total then starts at 0. A "score" stored as an integer reads as that number.
// - A copy that destroys itself reads the stored total like the first one but reports nothing.
// - An amount that is not a finite number, or a change whose result would not be one, is refused with a
//   warning and leaves the total as it is: the stored text must always read back.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class ScoreManager : public Component {
    FR_COMPONENT(ScoreManager)
public:
    static constexpr const char* kScoreKey = "score";
    static constexpr const char* kUnreadableKey = "score_unreadable";

    // Readable by all; only the store itself sets it.
    static inline Ref<ScoreManager> Instance;

    int stars = 3;
    double totalMoney = 0.0;
    double currentStageMoney = 0.0;
    int goodActions = 0;
    int badActions = 0;

    void awake() override;

    void AddMoneyToTotal(double money);
    // The stage money itself is not cleared.
    void AddStageMoneyToTotal();
    void AddMultipliedStageMoneyTotal(double multipliedMoney);
    // No lower bound: the total may go negative.
    void DeduceFromTotal(double money);
    void AddStageMoney(double money);
    double GetTotalMoney() const { return totalMoney; }
    double GetStageMoney() const { return currentStageMoney; }
    void ResetStarsAndStageMoney();
    // stars = 3 - clamp(badActions / 4, 0, 3), returned.
    int RemoveFromStars();
    int GetCalculatedStars() const { return stars; }

private:
    void LoadTotal(bool report);
    // Applies a change of the total and saves; false (with a warning) when the result is not finite.
    bool ChangeTotal(double delta, const char* operation);
    void Save();
};

}  // namespace fr
