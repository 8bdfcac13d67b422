/*
 * Fades a caption by scaling the alpha it had at start() with a factor, alpha_. During the run
 * update() sets gone_ on a long enough drag or once showSeconds have passed, and from then on
 * lowers alpha_ to 0; a result or an open panel sets it to 0 at once.
 */
#include "game/ui/steering_hint.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SteeringHint) {
    type.name("SteeringHint");
    type.field("showSeconds", &SteeringHint::showSeconds);
    type.field("fadeSeconds", &SteeringHint::fadeSeconds);
    type.field("dragPixels", &SteeringHint::dragPixels);
}

void SteeringHint::start() {
    if (auto* text = Caption()) baseAlpha_ = text->color.a;
}

Text* SteeringHint::Caption() {
    Text* text = caption_.get();
    if (text && !text->destroy_pending()) return text;
    caption_ = get_component<Text>();
    return caption_.get();
}

bool SteeringHint::UnderPanelOrFinale(const GameController* controller) const {
    if (controller && (controller->isGameWon || controller->isGameOver)) return true;
    const UIManager* ui = UIManager::ins.get();
    if (!ui) return false;
    for (const Ref<GameObject>* panel : {&ui->settingsPanel, &ui->gameOverLostPanel, &ui->gameOverWonPanel}) {
        if (*panel && (*panel)->active_self()) return true;
    }
    return false;
}

void SteeringHint::update() {
    if (gone_ && alpha_ == 0.0f) {
        // Faded out for the rest of the level: nothing below can bring it back.
        if (auto* text = Caption()) text->color.a = baseAlpha_ * alpha_;
        return;
    }
    const InputState& input = engine().input();
    const GameController* controller = GameController::Instance.get();
    const bool running = controller && controller->isGameStarted;
    if (running) {
        // Counted in game time, so a pause doesn't use up showSeconds, while the fade below runs
        // on unscaled time.
        running_ += engine().delta_time();
        if (running_ >= showSeconds) gone_ = true;
        if (input.pointer_went_down()) {
            pressed_ = true;
            pressAt_ = input.pointer_position();
        }
        // Straight distance from the press point: with dragPixels at 12, 9 across and 8 up is
        // about 12.04 and counts, 8 and 8 is about 11.3 and doesn't.
        if (pressed_ && input.pointer_held() &&
            glm::length(input.pointer_position() - pressAt_) >= dragPixels) {
            gone_ = true;
        }
        if (input.pointer_went_up()) pressed_ = false;
    }
    const float dt = engine().unscaled_delta_time();
    if (UnderPanelOrFinale(controller)) {
        alpha_ = 0.0f;
    } else if (gone_) {
        // Stops at exactly 0, which the early return at the top tests for; a fadeSeconds of 0
        // skips the division.
        alpha_ = fadeSeconds > 0.0f ? std::max(0.0f, alpha_ - dt / fadeSeconds) : 0.0f;
    }
    if (auto* text = Caption()) text->color.a = baseAlpha_ * alpha_;
}

}  // namespace fr
