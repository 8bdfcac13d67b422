/*
 * Turns the store's total and the number of coins in flight into a figure that climbs and a
 * counter that jumps. Each frame update() compares the active coins with the last frame's, derives
 * a target from the total and the share paid by the landed coins, eases shown_ toward it and lets
 * Show() swap the caption for the count. start() has to read the caption's alpha and the resting
 * scale first, because later frames overwrite both.
 */
#include "game/ui/money_counter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/number_text.hpp"
#include "game/economy/score_manager.hpp"

namespace fr {

FR_DEFINE_COMPONENT(MoneyCounter) {
    type.name("MoneyCounter");
    type.field("caption", &MoneyCounter::caption);
    type.field("count", &MoneyCounter::count);
    type.field("coinTarget", &MoneyCounter::coinTarget);
    type.field("countSeconds", &MoneyCounter::countSeconds);
}

namespace {

constexpr float kPunchSeconds = 0.25f;
constexpr float kSettleSeconds = 3.0f;  // after the last landing, the flight is over

float punch_at(float t) {
    if (!(t >= 0.0f && t < kPunchSeconds)) return 1.0f;
    const float u = t / kPunchSeconds;
    if (u < 1.0f / 3.0f) return 1.0f + 0.15f * eased(Ease::OutQuad, u * 3.0f);
    // Begins at 1.15, where the rise ends; OutBack runs past 1 before it settles, so the scale
    // dips a little under 1.
    return 1.15f - 0.15f * eased(Ease::OutBack, (u - 1.0f / 3.0f) * 1.5f);
}

}  // namespace

void MoneyCounter::start() {
    if (caption) captionAlpha_ = caption->color.a;
    scale_ = transform().local_scale();
}

int MoneyCounter::FlyingCoins() const {
    return coinTarget ? coinTarget->active_child_count() : 0;
}

void MoneyCounter::Show(double total) {
    const bool counting = shown_ != total;
    Text* captionLabel = caption.get();
    if (captionLabel) captionLabel->color.a = counting ? 0.0f : captionAlpha_;
    if (Text* countLabel = count.get()) {
        if (counting) {
            const std::string& text = countText_.text(std::floor(shown_));
            if (countLabel->text != text) countLabel->text = text;
        } else if (!countLabel->text.empty()) {
            countLabel->text.clear();
        }
        if (captionLabel) {
            countLabel->color = captionLabel->color;
            countLabel->color.a = counting ? captionAlpha_ : 0.0f;
        }
    }
}

void MoneyCounter::update() {
    const ScoreManager* store = ScoreManager::Instance.get();
    if (!store) return;
    const double total = store->totalMoney;
    const float dt = engine().delta_time();
    if (!started_) {
        started_ = true;
        // The first frame takes the total as already counted, so a level doesn't open with a count
        // up from 0.
        shown_ = from_ = to_ = total;
        t_ = countSeconds;
    }

    // Coins taking off and landing.
    const int flying = FlyingCoins();
    if (flying > flying_) {
        // As many landed as launched, 0 of 0 included, means no earlier flight is still in the
        // air.
        if (launched_ == landed_) {
            // A new flight: it pays the stage money on top of what the counter shows now.
            launched_ = landed_ = 0;
            base_ = total;
            gain_ = std::max(0.0, store->currentStageMoney);
        }
        launched_ += flying - flying_;
    } else if (flying < flying_) {
        landed_ = std::min(launched_, landed_ + (flying_ - flying));
        punch_ = 0.0f;
        settle_ = 0.0f;
    }
    flying_ = flying;

    double target = total;
    if (launched_ > 0) {
        settle_ += dt;
        // With base_ 1000, gain_ 500 and 4 of 10 coins landed, paid is 1200.
        const double paid = base_ + gain_ * static_cast<double>(landed_) / static_cast<double>(launched_);
        if (settle_ < kSettleSeconds && total < base_ + gain_) target = std::max(total, paid);
        if (settle_ >= kSettleSeconds || total >= base_ + gain_) launched_ = landed_ = 0;
    }
    if (target != to_) {
        // Starts from the number on show, so a coin landing in mid-count doesn't make it jump.
        from_ = shown_;
        to_ = target;
        t_ = 0.0f;
    }
    if (t_ < countSeconds && countSeconds > 0.0f) {
        t_ += dt;
        const float u = std::clamp(t_ / countSeconds, 0.0f, 1.0f);
        shown_ = from_ + (to_ - from_) * static_cast<double>(eased(Ease::OutQuad, u));
        // Ends on the exact value, not a rounded sum, since Show() hides the count only when
        // shown_ equals the total.
        if (u >= 1.0f) shown_ = to_;
    } else {
        shown_ = to_;
    }
    // A counter that never counted down: a spend shows at once.
    if (to_ < from_) shown_ = to_;
    Show(total);

    if (punch_ >= 0.0f) {
        transform().set_local_scale(scale_ * punch_at(punch_));
        punch_ = punch_ + dt < kPunchSeconds ? punch_ + dt : -1.0f;
        // A negative punch_ is not stepped again, so the resting scale is put back here.
        if (punch_ < 0.0f) transform().set_local_scale(scale_);
    }
}

}  // namespace fr
