// LevelWatcher: follows a run from the outside, frame by frame, and reports each level as it ends.
//
// It only reads: a scene pass begins when a new interface registers, the level starts when the
// tap-to-start control disappears, and ends when the won or the lost panel shows. For each ended level it
// gives a LevelResult: the level number, the outcome, the track's pieces (root objects with "bridge" and
// "button1Pos" children), the coins the runner picked up, the money total and the scaled game time from
// the tap to start to the panel. When a lost level's runner goes down (the game-over sequence swaps it for
// its ragdoll) it writes one log line, so the fall can be timed against the panel:
//
//   Level 3: down 12.340 s after the start
//
// Texts are made without the C library's locale: "result level=3 outcome=won pieces=5 coins=12
// total=40.5 seconds=31.27" and "summary levels=2 won=1 lost=1 total=40.5", the total in plain decimal
// digits (the shortest that reads back to the same number, never an exponent).
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine.hpp"

namespace fr {

class UIManager;

struct LevelResult {
    int level = 0;
    bool won = false;
    int pieces = 0;
    int coins = 0;
    double total = 0.0;
    double seconds = 0.0;
};

std::string format_result(const LevelResult& result);
std::string format_summary(int levels, int won, int lost, double total);
// Plain decimal digits of a money amount.
std::string plain_decimal(double value);

class LevelWatcher {
public:
    // Call after every frame; returns the level that ended in it, if one did.
    std::optional<LevelResult> observe(Engine& engine);

    int results() const { return results_; }
    int won() const { return won_; }
    int lost() const { return results_ - won_; }
    // Scene passes begun (the first load counts).
    int passes() const { return passes_; }
    // Passes whose level ended and that have been left since (their interface is gone).
    int ended_and_left() const { return ended_and_left_; }
    // The level of this pass was started and has not ended.
    bool in_progress() const { return started_ && !ended_; }
    // Unscaled seconds since this pass began.
    double pass_age(const Engine& engine) const { return engine.unscaled_time() - pass_began_; }
    double total(const Engine& engine) const;

private:
    Ref<UIManager> ui_;
    int passes_ = 0;
    int results_ = 0;
    int won_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool left_ = false;
    int ended_and_left_ = 0;
    bool over_logged_ = false;
    bool panels_hidden_seen_ = false;
    double started_at_ = 0.0;
    double pass_began_ = 0.0;
    int level_ = 0;
};

}  // namespace fr
