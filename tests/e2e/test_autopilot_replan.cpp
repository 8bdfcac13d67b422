// The autopilot keeps a plan while it holds: a plan kept must stay safe by what a fresh look sees, and it
// must be kept, not made again every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "autopilot/autopilot.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_manager.hpp"
#include "session/session.hpp"

namespace fr {
namespace {

constexpr int kFps = 30;

struct Kept {
    int kept = 0, checked = 0, replans = 0;
};

// Plays from `level` for `seconds`; after each frame in which the autopilot kept its plan, a fresh look at
// the track must not find the planned cells deadly (unless the plan knew it had no safe way).
Kept play_and_check(int level, unsigned seed, int seconds) {
    SessionHooks hooks;
    hooks.make_prefs = [level](Log&) {
        return std::make_unique<MemoryPrefsBackend>(PrefsMap{{"Last_Level", level}});
    };
    hooks.analytics_dir = testing::TempDir();
    hooks.presenting = false;
    Options options;
    options.autopilot = true;
    Session session(options, seed, std::move(hooks));
    Engine& engine = session.engine();
    engine.log().set_echo(false);
    AutopilotSettings settings;
    settings.frame_seconds = 1.0f / kFps;
    Autopilot pilot(engine, settings);
    engine.set_input_source(&pilot);
    Kept out;
    EXPECT_TRUE(session.load_first_scene());

    TrackSight fresh;
    TrackSight::Ahead ahead;
    const float step = fresh.settings().row_step;
    const UIManager* pass = nullptr;
    for (int frame = 0; frame < seconds * kFps; ++frame) {
        const int replans = pilot.replans();
        session.frame(1.0f / kFps);
        if (UIManager::ins.get() != pass) {  // a new scene pass: its track is looked at anew
            pass = UIManager::ins.get();
            fresh.clear();
        }
        const GameController* gc = GameController::Instance.get();
        if (!gc || !gc->isGameStarted || gc->isGameOver || gc->isGameWon) continue;
        if (!fresh.look(engine)) continue;
        const LanePlan& plan = pilot.plan();
        if (pilot.replans() != replans || plan.columns.empty()) continue;
        ++out.kept;
        if (plan.safe_rows < static_cast<int>(plan.columns.size())) continue;  // knowingly a dead end
        fresh.ahead(SightWeights{}, ahead);
        const int shift = ahead.grid.origin() - static_cast<int>(std::lround(pilot.plan_distance() / step));
        // From two rows past the runner on: the row it stands in was taken as survived.
        for (int i = std::max(shift, 0) + 2; i < static_cast<int>(plan.columns.size()); ++i) {
            const int row = i - shift;
            if (row >= ahead.grid.rows()) break;
            ++out.checked;
            // Deadly whichever switches are pressed: a danger, or no floor that any switch brings.
            const int column = plan.columns[static_cast<std::size_t>(i)];
            const LaneCell& cell = ahead.grid.at(row, column);
            EXPECT_FALSE(cell.deadly(0xff)) << "level " << level << " seed " << seed << " frame " << frame
                                            << " plan row " << i << " column " << column;
            if (cell.deadly(0xff)) return out;
        }
    }
    out.replans = pilot.replans();
    return out;
}

TEST(AutopilotReplan, AKeptPlanNeverRunsIntoDangerAFreshLookSees) {
    const struct {
        int level;
        unsigned seed;
    } cases[] = {{1, 3}, {12, 5}, {27, 1}, {50, 9}, {63, 2}};
    for (const auto& c : cases) {
        const Kept k = play_and_check(c.level, c.seed, 200);
        EXPECT_GT(k.checked, 0) << "level " << c.level;
        // Plans are kept, not made every frame (a rule that never held would make one each).
        EXPECT_GT(k.kept, 10 * k.replans) << "level " << c.level << ": kept " << k.kept << ", " << k.replans
                                          << " plans";
    }
}

}  // namespace
}  // namespace fr
