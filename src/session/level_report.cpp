/*
 * Watches the running game and reports how each level pass ended, as result and summary lines of
 * key=value text. observe() is meant to be called repeatedly: a new UIManager starts a pass, the
 * tap or the game's own flag marks the start, and the first won or lost panel to appear after both
 * were hidden gives the result. Later calls return nothing until another UIManager comes.
 */
#include "session/level_report.hpp"

#include <charconv>
#include <cmath>

#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "game/player/character_control.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

namespace {

bool visible(const Ref<GameObject>& object) {
    return object && object->active_in_hierarchy();
}

std::string fixed(double value, int digits) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // A value whose digits overflow the buffer, such as 1e70, comes out as "0".
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

int count_pieces(const Engine& engine) {
    int n = 0;
    for (GameObject* root : engine.roots()) {
        // A piece is recognised by having both named children; roots already due for destruction
        // are not counted.
        if (!root->destroy_pending() && root->find_child("bridge") && root->find_child("button1Pos")) ++n;
    }
    return n;
}

}  // namespace

std::string plain_decimal(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[512];
    // Without a precision this writes the shortest digits that read back as the same double, and
    // fixed keeps exponents out: 1e21 becomes a 1 and 21 zeros. The buffer has room for the
    // longest finite double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    return text == "-0" ? "0" : text;
}

std::string format_result(const LevelResult& r) {
    return "result level=" + std::to_string(r.level) + " outcome=" + (r.won ? "won" : "lost") +
           " pieces=" + std::to_string(r.pieces) + " coins=" + std::to_string(r.coins) +
           " total=" + plain_decimal(r.total) + " seconds=" + fixed(r.seconds, 2);
}

std::string format_summary(int levels, int won, int lost, double total) {
    return "summary levels=" + std::to_string(levels) + " won=" + std::to_string(won) +
           " lost=" + std::to_string(lost) + " total=" + plain_decimal(total);
}

double LevelWatcher::total(const Engine& /*engine*/) const {
    const ScoreManager* score = ScoreManager::Instance.get();
    return score ? score->GetTotalMoney() : 0.0;
}

std::optional<LevelResult> LevelWatcher::observe(Engine& engine) {
    UIManager* ui = UIManager::ins.get();
    // The pass's interface goes with its scene (its reference reads empty from then on).
    if (passes_ > 0 && !left_ && (!ui_ || ui != ui_.get())) {
        left_ = true;
        // left_ is already set, so a pass adds to this count at most once.
        if (ended_) ++ended_and_left_;
    }
    if (ui && ui != ui_.get()) {
        ui_ = ui;
        ++passes_;
        // All of the pass's flags go back together; a stale ended_ would silence the new pass.
        started_ = ended_ = left_ = over_logged_ = panels_hidden_seen_ = false;
        pass_began_ = engine.unscaled_time();
        const GameController* gc = GameController::Instance.get();
        level_ = gc ? gc->currentLevel : 0;
    }
    if (!ui || ended_) return std::nullopt;

    GameController* gc = GameController::Instance.get();
    if (!started_) {
        const bool tapped = ui->tapToStart && !ui->tapToStart->active_in_hierarchy();
        if (tapped || (gc && gc->isGameStarted)) {
            started_ = true;
            started_at_ = engine.time();
            // Read again because the level may have changed since the interface appeared.
            if (gc) level_ = gc->currentLevel;
        }
    }
    // The loss shows when the runner's body goes limp: the game-over sequence swaps it for the ragdoll.
    const CharacterControl* body = CharacterControl::instance.get();
    if (gc && gc->isGameOver && body && !body->game_object().active_in_hierarchy() && !over_logged_ &&
        started_) {
        over_logged_ = true;
        engine.log().info("Level " + std::to_string(level_) + ": down " +
                          fixed(engine.time() - started_at_, 3) + " s after the start");
    }

    const bool won = visible(ui->gameOverWonPanel);
    const bool lost = visible(ui->gameOverLostPanel);
    if (!won && !lost) {
        // Seeing both panels hidden once arms the result.
        panels_hidden_seen_ = true;
        return std::nullopt;
    }
    if (!panels_hidden_seen_) return std::nullopt;  // authored visible, not yet hidden by the start-up

    ended_ = true;
    ++results_;
    // With both panels visible the pass counts as lost, here and in r.won.
    if (won && !lost) ++won_;
    LevelResult r;
    r.level = level_;
    r.won = won && !lost;
    r.pieces = count_pieces(engine);
    const CharacterControl* runner = CharacterControl::instance.get();
    r.coins = runner ? static_cast<int>(std::lround(runner->levelScore)) : 0;
    r.total = total(engine);
    // A pass that ends without a seen start has no start time, so it reports 0.
    r.seconds = started_ ? engine.time() - started_at_ : 0.0;
    return r;
}

}  // namespace fr
