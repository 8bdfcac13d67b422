#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autopilot/autopilot_plan.hpp"

namespace fr {
namespace {

// A grid drawn as text, first row first: '.' floor, ' ' no floor, 'H' danger, 'g' danger until switch 0
// is pressed, 'p' floor once switch 0 is pressed, 'T' floor that presses switch 0, '+' a coin, '-' fire.
LaneGrid draw(const std::vector<std::string>& rows) {
    LaneGrid grid(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (int i = 0; i < grid.rows(); ++i) {
        for (int j = 0; j < grid.columns(); ++j) {
            LaneCell& c = grid.at(i, j);
            const char ch = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            c.floor = ch != ' ' && ch != 'p';
            c.hazard = ch == 'H';
            if (ch == 'g') c.guarded = 1;
            if (ch == 'p') c.promise = 1;
            if (ch == 'T') c.triggers = 1;
            if (ch == '+') c.reward = 1.0f;
            if (ch == '-') c.reward = -5.0f;
        }
    }
    return grid;
}

LanePlanSettings plain() {
    LanePlanSettings s;
    s.clear_cost = 0.0f;
    s.side_cost = 0.0f;
    return s;
}

bool visits(const LanePlan& plan, int row, int col) {
    return plan.columns[static_cast<std::size_t>(row)] == col;
}

TEST(LanePlan, StaysAliveAroundDangerAndGaps) {
    const LaneGrid grid = draw({
        ".....",
        ".....",
        "..H..",
        ".HHH.",
        ".....",
        "..   ",
        "..   ",
        ".....",
    });
    const LanePlan plan = plan_lanes(grid, 2, 0, plain());
    EXPECT_EQ(plan.safe_rows, grid.rows());
    for (int row = 1; row < grid.rows(); ++row) {
        EXPECT_FALSE(grid.at(row, plan.columns[static_cast<std::size_t>(row)]).deadly(0)) << "row " << row;
    }
    for (std::size_t row = 1; row < plan.columns.size(); ++row) {
        EXPECT_LE(std::abs(plan.columns[row] - plan.columns[row - 1]), 2) << "row " << row;
    }
}

TEST(LanePlan, PressesTheSwitchBeforeItsGapAndGate) {
    // The gap ahead is bridged, and the gate opened, only once the button on the right is pressed.
    const LaneGrid grid = draw({
        ".....",
        "....T",
        "....T",
        ".....",
        ".....",
        "ppppp",
        "ppppp",
        ".....",
        "ggggg",
        ".....",
    });
    const LanePlan plan = plan_lanes(grid, 0, 0, plain());
    EXPECT_EQ(plan.safe_rows, grid.rows());
    EXPECT_TRUE(visits(plan, 1, 4) || visits(plan, 2, 4));

    // Pressed before the plan starts, the way is open from where the runner stands.
    const LanePlan pressed = plan_lanes(grid, 0, 1, plain());
    EXPECT_EQ(pressed.safe_rows, grid.rows());
    for (int col : pressed.columns) EXPECT_EQ(col, 0);
}

TEST(LanePlan, TakesCoinsAndShunsFireButNeverAtTheCostOfDying) {
    const LaneGrid grid = draw({
        "...",
        "+.-",
        "+.-",
        "+.-",
        "...",
    });
    const LanePlan coins = plan_lanes(grid, 2, 0, plain());
    EXPECT_TRUE(visits(coins, 1, 0) && visits(coins, 2, 0) && visits(coins, 3, 0));

    const LaneGrid trap = draw({
        "...",
        "HH-",
        "...",
    });
    const LanePlan through = plan_lanes(trap, 0, 0, plain());
    EXPECT_EQ(through.safe_rows, trap.rows());
    EXPECT_TRUE(visits(through, 1, 2));
}

TEST(LanePlan, WithNoWayThroughGoesAsFarAsItCan) {
    const LaneGrid grid = draw({
        "...",
        "...",
        "H..",
        "HH.",
        "HHH",
        "...",
    });
    const LanePlan plan = plan_lanes(grid, 0, 0, plain());
    EXPECT_EQ(plan.safe_rows, 4);
    EXPECT_TRUE(visits(plan, 3, 2));
}

TEST(LanePlan, KeepsClearMovesEarlyAndTiesAreStable) {
    // A wall in the start column far ahead: keeping clear moves off it well before the last row.
    const LaneGrid grid = draw({
        "...",
        "...",
        "...",
        "...",
        "...",
        "...",
        "H..",
        "...",
    });
    LanePlanSettings s = plain();
    s.max_step = 1;
    s.clear_rows = 4;
    s.clear_cost = 1.0f;
    const LanePlan early = plan_lanes(grid, 0, 0, s);
    EXPECT_EQ(early.safe_rows, grid.rows());
    EXPECT_NE(early.columns[3], 0);

    // Nothing to gain anywhere: the runner stays put; the same grid gives the same plan.
    const LaneGrid open = draw({"...", "...", "...", "..."});
    const LanePlan still = plan_lanes(open, 1, 0, plain());
    for (int col : still.columns) EXPECT_EQ(col, 1);
    EXPECT_EQ(plan_lanes(grid, 0, 0, s).columns, early.columns);
}

// One planner kept across grids of other sizes and other switches plans as a fresh one does, into a plan
// that held a longer one before.
TEST(LanePlan, AKeptPlannerPlansAsAFreshOne) {
    const std::vector<std::vector<std::string>> grids = {
        {"..T..", ".....", "gg.gg", "pp.pp", ".....", "  T  ", "ggggg", "....."},
        {"...", "H..", "..."},
        {"......", "..T...", "HHHH..", "......", "pppppp", "gggg.g", "......", "..T..H", "......"},
        {". .", "...", "-+-"},
    };
    LanePlanner kept;
    LanePlan into;
    for (int round = 0; round < 2; ++round) {
        for (const auto& rows : grids) {
            const LaneGrid grid = draw(rows);
            for (int start = 0; start < grid.columns(); ++start) {
                const LanePlan fresh = plan_lanes(grid, start, 0, LanePlanSettings{});
                kept.plan(grid, start, 0, LanePlanSettings{}, into);
                EXPECT_EQ(into.columns, fresh.columns) << rows[0] << " from " << start;
                EXPECT_EQ(into.safe_rows, fresh.safe_rows);
                EXPECT_EQ(into.score, fresh.score);
            }
        }
    }
}

TEST(LanePlan, EmptyGridAndOutOfRangeStartAreSafe) {
    EXPECT_TRUE(plan_lanes(LaneGrid(), 3, 0, plain()).columns.empty());
    const LaneGrid grid = draw({"...", "..."});
    const LanePlan plan = plan_lanes(grid, 99, 0xff, plain());
    EXPECT_EQ(plan.columns.front(), 2);
    EXPECT_EQ(plan.safe_rows, 2);
}

}  // namespace
}  // namespace fr
