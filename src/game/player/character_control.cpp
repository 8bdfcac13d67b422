/*
 * Drives a character from the start of play to the end of its finale, mostly through coroutines
 * that wait on the gauge, on timers or on flags. The start event launches the ice cycle, which
 * then runs beside everything else. FinaleAnimation opens the tapping phase by raising
 * startEndTaping; update works only while that flag is up and answers through tappingLost_. The
 * controller, interface, sound and score store are looked up where needed and may be null.
 */
#include "game/player/character_control.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "game/fx/threshold_control.hpp"
#include "game/flow/game_controller.hpp"
#include "game/economy/number_text.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/audio/haptic_cues.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

namespace {

// Log text of a float, '.' as the separator whatever the locale, to the 7 significant digits it holds
// (0.385, not 0.38500002).
std::string float_text(float value) {
    // to_chars writes no terminator, so the string is built from the returned end pointer. 64
    // bytes are ample: with 7 digits the longest result is 13 characters, as in -1.234567e-38.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, result.ptr);
}

// The level score as a number of coins, truncated toward zero; the cast alone is undefined for
// not-a-number and for values beyond int, which a scene file may hold.
int coin_count(double levelScore) {
    if (std::isnan(levelScore)) return 0;
    // A double holds both int limits exactly, so the clamped value fits the cast: 1e12 becomes
    // 2147483647, 2.9 becomes 2 and -2.9 becomes -2.
    constexpr double kMost = std::numeric_limits<int>::max();
    constexpr double kLeast = std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(levelScore, kLeast, kMost));
}

constexpr glm::vec2 kCoinStart{250.0f, -350.0f};
constexpr float kConfettiTilt = -90.0f;

}  // namespace

FR_DEFINE_COMPONENT(CharacterControl) {
    type.name("CharacterControl");
    type.field("isBot", &CharacterControl::isBot);
    type.field("canMove", &CharacterControl::canMove);
    type.field("animator", &CharacterControl::animator).required();
    type.field("moneyVFx", &CharacterControl::moneyVFx).required();
    type.field("camFinaleWin", &CharacterControl::camFinaleWin).required();
    type.field("WinCameraTarget", &CharacterControl::WinCameraTarget).required();
    type.field("ConfettiPatricle", &CharacterControl::ConfettiPatricle).required();
    type.field("maxCoins", &CharacterControl::maxCoins).at_most(kMaxCoins);
    type.field("coinsTemplate", &CharacterControl::coinsTemplate).required();
    type.field("targetCoinsPos", &CharacterControl::targetCoinsPos).required();
    type.field("GirlModel", &CharacterControl::GirlModel).required();
    type.field("canRotate", &CharacterControl::canRotate);
    type.field("levelScore", &CharacterControl::levelScore);
    type.field("honeyWinScene", &CharacterControl::honeyWinScene);
    type.field("honeyWinSceneAnimator", &CharacterControl::honeyWinSceneAnimator);
    type.field("smokeVFX", &CharacterControl::smokeVFX);
    type.field("iceVFX", &CharacterControl::iceVFX);
    type.field("fireVFX", &CharacterControl::fireVFX);
    type.field("startEndTaping", &CharacterControl::startEndTaping);
    type.operation("GameStarted", &CharacterControl::GameStarted);
    type.operation("GameOver", &CharacterControl::GameOver);
}

// ---------------------------------------------------------------- partners

void CharacterControl::ReportOnce(const std::string& what) {
    // The message text is the key, so a text that varied between calls would be logged each time.
    // Some callers run every frame, such as update through Ui, and would otherwise repeat their
    // warning.
    if (!reported_.insert(what).second) return;
    engine().log().warning("CharacterControl on '" + game_object().name() + "': " + what);
}

UIManager* CharacterControl::Ui() {
    GameController* gc = GameController::Instance.get();
    if (gc && gc->uIManager) return gc->uIManager.get();
    ReportOnce("no interface on the game controller");
    return nullptr;
}

UIManager* CharacterControl::UiIns() {
    if (UIManager* ui = UIManager::ins.get()) return ui;
    ReportOnce("no registered interface");
    return nullptr;
}

SoundManager* CharacterControl::Sound() {
    if (SoundManager* s = SoundManager::Instance.get()) return s;
    ReportOnce("no sound manager");
    return nullptr;
}

ScoreManager* CharacterControl::Score() {
    if (ScoreManager* s = ScoreManager::Instance.get()) return s;
    ReportOnce("no score store");
    return nullptr;
}

void CharacterControl::SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

// No interface reads as an empty gauge: a freeze does not begin, a frozen character starts to
// melt, and a finale begun then takes the losing branch.
float CharacterControl::GaugeFill() {
    UIManager* ui = Ui();
    return ui ? ui->GetBrainScaleAmount() : 0.0f;
}

// Relies on GameStarted having set honeyWinScene. The message is word for word the one used there,
// so ReportOnce logs the absence once for both.
GameObject* CharacterControl::BonusBarChild(int index) {
    if (!honeyWinScene) {
        ReportOnce("no active \"BonusBar\" found when play began");
        return nullptr;
    }
    return honeyWinScene->child(index);
}

// ---------------------------------------------------------------- set-up and play

void CharacterControl::start() {
    instance = this;
    if (GameController* gc = GameController::Instance.get()) {
        // The callbacks hold a Ref and test it, so an event that arrives after this component is
        // gone does nothing.
        Ref<CharacterControl> self(this);
        gc->onGameStarted.add(*this, [self] {
            if (self) self->GameStarted();
        });
        gc->onGameOverLost.add(*this, [self] {
            if (self) self->GameOver();
        });
    } else {
        ReportOnce("no game controller; play never starts");
    }
    PrepareCoins();
}

void CharacterControl::GameOver() {
    if (GameController* gc = GameController::Instance.get()) gc->isGameOver = true;
}

void CharacterControl::GameStarted() {
    honeyWinScene = engine().find_object("BonusBar");
    honeyWinSceneAnimator = honeyWinScene ? honeyWinScene->get_component<Animator>() : nullptr;
    if (!honeyWinScene) ReportOnce("no active \"BonusBar\" found when play began");
    canMove = true;
    if (animator) animator->set_trigger("Run");
    // The routine never returns by itself, so each call to GameStarted launches a further cycle on
    // the same iceAmount_ and iceElapsed_; one call per character is assumed.
    start_routine(TransformIntoIce());
}

// ---------------------------------------------------------------- ice cycle

void CharacterControl::SetIceProperty(float value) {
    auto* renderer = GirlModel ? GirlModel->get_component<SkinnedMeshRenderer>() : nullptr;
    if (!renderer) {
        ReportOnce("no skinned mesh renderer on GirlModel; the ice amount is not shown");
        return;
    }
    renderer->material()->set_float(kIceProperty, value);
}

void CharacterControl::ShowIce(bool show) {
    auto* cover = GirlModel ? GirlModel->get_component<Ice_animation_control>() : nullptr;
    if (!cover) {
        ReportOnce("no Ice_animation_control on GirlModel");
        return;
    }
    if (show) {
        cover->show();
    } else {
        cover->hide();
    }
}

// Alternates between waiting on the gauge and changing the ice amount. Freezing adds frame time
// for one second, ending at 1 or slightly above; melting takes off 0.3 x 3 = 0.9, leaving about
// 0.1 when the cover is hidden. A fill of exactly 0.95 satisfies neither wait, so the cycle stays
// in the state it is in.
Routine CharacterControl::TransformIntoIce() {
    for (;;) {
        iceAmount_ = 0.0f;
        iceElapsed_ = 0.0f;
        iceDuration_ = 1.0f;
        co_await until([this] { return GaugeFill() > kFreezeAbove; });

        // Once begun, freezing runs its full second even if the gauge drops; the fill is read
        // again only after the cover is up.
        while (iceElapsed_ < iceDuration_) {
            const float dt = engine().delta_time();
            iceAmount_ += dt;
            SetIceProperty(iceAmount_);
            iceElapsed_ += dt;
            co_await next_frame();
        }
        ShowIce(true);
        if (UIManager* ui = Ui()) ui->ShowTurbo();
        if (GameController* gc = GameController::Instance.get()) gc->StartSnowStorm();

        co_await until([this] { return GaugeFill() < kFreezeAbove; });
        if (GameController* gc = GameController::Instance.get()) gc->StopSnowStorm();
        iceElapsed_ = 0.0f;
        do {
            const float dt = engine().delta_time();
            iceAmount_ -= kMeltRate * dt;
            SetIceProperty(iceAmount_);
            iceElapsed_ += dt;
            co_await next_frame();
        } while (iceElapsed_ < kMeltDuration);
        ShowIce(false);
    }
}

// ---------------------------------------------------------------- tapping finale

void CharacterControl::update() {
    // A tap adds 0.08 and the drain takes 0.2 per second, so about 2.5 taps a second hold the
    // level. An empty bar is handled here, while a full one is noticed by FinaleAnimation.
    if (!startEndTaping) return;
    UIManager* ui = Ui();
    if (!ui) return;
    const InputState& input = engine().input();
    // Folding pointer and touch into one flag keeps a finger reported as both from counting as two
    // taps in a frame.
    const bool pressed =
        input.pointer_went_down() || (input.touch_count() > 0 && input.touch(0).phase == TouchPhase::Began);
    if (pressed) {
        if (honeyWinSceneAnimator) honeyWinSceneAnimator->set_trigger("Solid");
        ui->IncreaseProgress(kTapGain);
        play_haptic(engine(), HapticCue::FinaleTap);
    }
    if (input.pointer_went_up() && honeyWinSceneAnimator) honeyWinSceneAnimator->reset_trigger("Solid");
    ui->DecreaseProgress(kTapDrain * engine().delta_time());
    if (startEndTaping && ui->isTapProgressEmpty()) {
        // Lost for good: no more taps, one ending, and the finale does not go on to the winning steps.
        startEndTaping = false;
        tappingLost_ = true;
        ui->HideStreakText();
        start_routine(LostTapping());
    }
}

// Runs beside FinaleAnimation, which sees tappingLost_ and ends without showing a panel. The game
// over panel follows 3 seconds after the loss.
Routine CharacterControl::LostTapping() {
    co_await seconds(0.5);
    if (honeyWinSceneAnimator) honeyWinSceneAnimator->set_trigger("Fluid");
    co_await seconds(2.5);
    GameOver();
    if (UIManager* ui = Ui()) ui->ShowGameOverPanel();
}

Routine CharacterControl::SmokeVFX() {
    SetActive(smokeVFX, true);
    co_await seconds(0.5);
    SetActive(smokeVFX, false);
}

// Chooses the ending, moves the camera target, then either shows the loss or opens the tapping
// and, once the bar is full, plays the win. Steps are paced by fixed waits, not by tween
// completion, so a changed tween length means checking the waits after it.
Routine CharacterControl::FinaleAnimation() {
    auto& tweens = engine().service<Tweens>();
    // Clearing this flag also halts PathFollower; otherwise the platform would keep advancing and
    // drags would still shift the character.
    if (GameController* gc = GameController::Instance.get()) gc->isGameStarted = false;
    if (Transform* model = transform().child(0)) {
        glm::vec3 p = model->local_position();
        model->set_local_position({0.0f, p.y, p.z});
    }
    // The branch is fixed here, before the waits, so a later change of the gauge does not switch
    // it. A fill of exactly 0.5 wins.
    const bool winning = !(GaugeFill() < kWinningFill);
    Transform* target = WinCameraTarget ? &WinCameraTarget->transform() : nullptr;
    if (!target) ReportOnce("no WinCameraTarget; the finale camera does not move");

    if (winning) {
        GameObject* holder = BonusBarChild(0);
        honeyBar_ = holder ? holder->child(2) : nullptr;
    }
    if (target) tweens.local_x(*target, 0.632f, winning ? 0.5f : 0.25f);
    if (camFinaleWin) {
        camFinaleWin->game_object().set_active(true);
        camFinaleWin->priority = kFinaleCameraPriority;
    }
    co_await seconds(2.0);

    if (target) tweens.local_y(*target, 0.097f, 0.5f);
    co_await seconds(0.5);

    if (!winning) {
        if (GameObject* c = BonusBarChild(0)) c->set_active(true);
        if (GameObject* c = BonusBarChild(2)) c->set_active(true);
        co_await seconds(0.5);
        if (honeyWinSceneAnimator) honeyWinSceneAnimator->set_trigger("Fluid");
        co_await seconds(2.5);
        if (UIManager* ui = Ui()) ui->ShowGameOverPanel();
        co_return;
    }

    if (Transform* model = transform().child(0)) model->game_object().set_active(false);
    if (GameObject* c = BonusBarChild(0)) c->set_active(true);
    if (GameObject* c = BonusBarChild(2)) c->set_active(true);
    if (UIManager* ui = Ui()) ui->ShowStreakUI();
    // Cleared before the tapping opens, since a loss left from an earlier finale would end the
    // wait below at once.
    tappingLost_ = false;
    startEndTaping = true;
    co_await until([this] {
        if (tappingLost_) return true;
        UIManager* ui = Ui();
        return ui && ui->isTapProgressFull();
    });
    if (tappingLost_) {
        honeyBar_ = nullptr;
        co_return;
    }

    // This must drop before the celebration: update would go on draining the bar and could start
    // LostTapping during the win.
    startEndTaping = false;
    UIManager* ui = Ui();
    if (ui) {
        ui->HideProgress();
        ui->HideStreakText();
    }
    // The gauge is read afresh, so the heights below follow the fill after the tapping. At 0.5 the
    // logged top is 0.02 + 0.73 x 0.5 = 0.385; that value moves nothing.
    const float fill = GaugeFill();
    const float top = 0.02f + (0.75f - 0.02f) * std::clamp(fill, 0.0f, 1.0f);
    engine().log().info("Move Top: " + float_text(top));
    // The rise takes 3 / fill seconds; an empty gauge would never get there, so it does not rise.
    const float rise = fill > 0.0f ? 3.0f / fill : std::numeric_limits<float>::infinity();
    // At fill 0.5 the target heads for 0.8 over 6 seconds; at fill 1, for 1.6 over 3 seconds. The
    // confetti comes 4.5 seconds from here, so a slow rise is still under way then and the burst
    // appears wherever the target has got to.
    if (target && std::isfinite(rise)) tweens.local_y(*target, fill * 1.6f, rise);
    if (honeyBar_) tweens.scale_y(honeyBar_->transform(), fill * 219.0f, 3.9f);
    co_await seconds(0.6);

    if (SoundManager* sound = Sound()) sound->PlayHoneyIncrease();
    co_await seconds(3.9);

    if (ConfettiPatricle && target) {
        engine().instantiate(*ConfettiPatricle, target->position(),
                             euler_to_quat({kConfettiTilt, 0.0f, 0.0f}));
    } else if (!ConfettiPatricle) {
        ReportOnce("no ConfettiPatricle template");
    }
    co_await seconds(0.5);

    if (Transform* shown = transform().child(1)) shown->game_object().set_active(true);
    engine().log().info("Score: " + money_caption_text(levelScore));
    // The 2 second wait after this call equals the longest coin flight, so the won panel comes at
    // about the time the last coin lands.
    AnimateCoins(coin_count(levelScore));
    co_await seconds(2.0);

    if (ScoreManager* score = Score()) score->AddStageMoneyToTotal();
    if (UIManager* u = Ui()) u->ShowGameWonPanel();
    honeyBar_ = nullptr;
}

// ---------------------------------------------------------------- flying coins

void CharacterControl::PrepareCoins() {
    coinsQueue.clear();
    if (maxCoins > 0 && (!coinsTemplate || !targetCoinsPos)) {
        ReportOnce("no coinsTemplate or targetCoinsPos; no coins will fly");
        return;
    }
    if (maxCoins > kMaxCoins) {
        engine().log().error("CharacterControl: maxCoins is above " + std::to_string(kMaxCoins) +
                             "; the pool holds " + std::to_string(kMaxCoins));
    }
    for (int i = 0; i < std::min(maxCoins, kMaxCoins); ++i) {
        GameObject& coin = engine().instantiate(*coinsTemplate);
        // Position and scale are set after parenting, since both are relative to the parent and
        // re-parenting may change them.
        coin.transform().set_parent(&targetCoinsPos->transform(), true);
        if (auto* rect = coin.get_component<RectTransform>()) rect->set_anchored_position(kCoinStart);
        coin.transform().set_local_scale(glm::vec3(1.0f));
        coin.set_active(false);
        coinsQueue.emplace_back(&coin);
    }
}

// Launches coins from the front of the pool; each rejoins at the back when its flight completes.
// With 3 pooled and an amount of 5, 3 fly; zero or a negative amount launches none.
void CharacterControl::AnimateCoins(int amount) {
    auto& tweens = engine().service<Tweens>();
    Random& random = engine().random();
    for (int i = 0; i < amount; ++i) {
        // A coin destroyed meanwhile is simply gone from the pool.
        while (!coinsQueue.empty() && !coinsQueue.front()) coinsQueue.pop_front();
        // The rest are skipped too: no coin comes back before its tween completes, in a later frame.
        if (coinsQueue.empty()) break;
        Ref<GameObject> coin = coinsQueue.front();
        coinsQueue.pop_front();
        coin->set_active(true);
        if (auto* rect = coin->get_component<RectTransform>()) {
            // On a first flight the shift spreads the starts around (250, -350): x between 0 and
            // 500, y between -600 and -100. A reused coin is shifted from where its last flight
            // left it.
            const int dx = random.range(-250, 250);
            const int dy = random.range(-250, 250);
            rect->set_anchored_position(rect->anchored_position() + glm::vec2(dx, dy));
        }
        const glm::vec3 to =
            targetCoinsPos ? targetCoinsPos->transform().position() : coin->transform().position();
        const float duration = random.range(1.7f, 2.0f);
        Ref<CharacterControl> self(this);
        // Either object may be gone by the time the flight ends, so both are tested. The coin is
        // switched off even when no component is left to take it back.
        tweens.position(coin->transform(), to, duration).ease(Ease::InOutBack).on_complete([self, coin] {
            if (!coin) return;
            coin->set_active(false);
            if (self) self->coinsQueue.push_back(coin);
        });
    }
}

}  // namespace fr
