#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <string>
#include <utility>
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

// A planner kept along a long track, shown windows of it that move on by a few rows (or none, or back),
// some with a cell changed since it was last seen or marked at a wrong place, plans each as a fresh one.
TEST(LanePlan, AKeptPlannerPlansMovingWindowsAsAFreshOne) {
    std::uint32_t seed = 99;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    const int length = 200, cols = 10;
    LaneGrid track(length, cols);
    for (int i = 0; i < length; ++i) {
        for (int j = 0; j < cols; ++j) {
            LaneCell& c = track.at(i, j);
            const int kind = next(14);
            c.floor = kind > 1;
            if (kind == 1) c.promise = static_cast<std::uint8_t>(1 + next(3));
            c.hazard = kind == 2;
            if (kind == 3) c.guarded = static_cast<std::uint8_t>(1 + next(3));
            if (next(20) == 0) c.triggers = static_cast<std::uint8_t>(1 + next(3));
            if (kind >= 11) c.reward = static_cast<float>(next(5) - 2);
        }
    }
    LanePlanner kept;
    LanePlan into;
    int origin = 0;
    for (int round = 0; round < 150 && origin + 30 < length; ++round) {
        const int move = next(6);
        origin = std::max(0, origin + (move == 5 ? -2 : move));
        const int rows = 20 + next(10);
        LaneGrid window(rows, cols);
        window.set_origin(round % 17 == 16 ? origin + 1 : origin);  // now and then a wrong mark
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) window.at(i, j) = track.at(origin + i, j);
        }
        if (round % 3 == 0) {  // a coin taken, a bridge turned: the track changes where it was seen
            LaneCell& c = track.at(origin + next(rows), next(cols));
            c.reward = c.reward == 0.0f ? 1.0f : 0.0f;
            c.floor = !c.floor;
        }
        if (round % 4 == 0) window.at(next(rows), next(cols)).triggers ^= 2;
        const auto pressed = static_cast<std::uint8_t>(next(2));
        const int start = next(cols);
        const LanePlan fresh = plan_lanes(window, start, pressed, LanePlanSettings{});
        kept.plan(window, start, pressed, LanePlanSettings{}, into);
        EXPECT_EQ(into.columns, fresh.columns) << "round " << round;
        EXPECT_EQ(into.safe_rows, fresh.safe_rows) << "round " << round;
        EXPECT_EQ(into.score, fresh.score) << "round " << round;
    }
}

// The best score from a cell on, searched plainly: every move from every cell, one switch state at a time.
float best_from(const LaneGrid& g, int row, int col, int mask, const LanePlanSettings& s) {
    const LaneCell& cell = g.at(row, col);
    const auto pressed = static_cast<std::uint8_t>(mask);
    if (row > 0 && cell.deadly(pressed)) return -s.death_cost * static_cast<float>(g.rows() - row);
    float keep = 0.0f;
    for (int below = row + 1; below < g.rows() && below - row <= s.clear_rows; ++below) {
        if (g.at(below, col).deadly(pressed)) {
            keep = s.clear_cost - s.clear_cost / static_cast<float>(s.clear_rows) * static_cast<float>(below - row - 1);
            break;
        }
    }
    if (col > 0 && g.at(row, col - 1).deadly(pressed)) keep += s.side_cost;
    if (col + 1 < g.columns() && g.at(row, col + 1).deadly(pressed)) keep += s.side_cost;
    if (row + 1 == g.rows()) return cell.reward - keep;
    float best = -1e30f;
    for (int to = std::max(0, col - s.max_step); to <= std::min(g.columns() - 1, col + s.max_step); ++to) {
        best = std::max(best, best_from(g, row + 1, to, mask | cell.triggers, s) -
                                  s.move_cost * static_cast<float>(std::abs(to - col)));
    }
    return cell.reward - keep + best;
}

// Random grids with switches, gaps, guarded cells and rewards: the planner's score is the best there is,
// and the way it gives is one that scores that much, moving at most max_step a row.
TEST(LanePlan, ScoresAsAPlainSearchOnRandomGrids) {
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    LanePlanner kept;
    LanePlan plan;
    for (int round = 0; round < 60; ++round) {
        LaneGrid grid(3 + next(6), 2 + next(7));
        for (int i = 0; i < grid.rows(); ++i) {
            for (int j = 0; j < grid.columns(); ++j) {
                LaneCell& c = grid.at(i, j);
                const int kind = next(12);
                c.floor = kind != 0 && kind != 1;
                if (kind == 1) c.promise = static_cast<std::uint8_t>(1 + next(3));
                c.hazard = kind == 2;
                if (kind == 3) c.guarded = static_cast<std::uint8_t>(1 + next(3));
                if (next(6) == 0) c.triggers = static_cast<std::uint8_t>(1 + next(3));  // deadly ones too
                if (kind >= 9) c.reward = static_cast<float>(next(5) - 2);
            }
        }
        LanePlanSettings s;
        s.max_step = 1 + next(3);
        s.clear_rows = 1 + next(4);
        const int start = next(grid.columns());
        const auto pressed = static_cast<std::uint8_t>(next(2));
        kept.plan(grid, start, pressed, s, plan);
        const std::string where = "round " + std::to_string(round);
        EXPECT_NEAR(plan.score, best_from(grid, 0, start, pressed, s), 1e-3f) << where;

        // Each move of the way is a best one, at most max_step, until the way meets danger.
        ASSERT_EQ(plan.columns.size(), static_cast<std::size_t>(grid.rows())) << where;
        EXPECT_EQ(plan.columns[0], start) << where;
        int mask = pressed, safe = 1;
        for (int i = 0; i + 1 < grid.rows(); ++i) {
            const int col = plan.columns[static_cast<std::size_t>(i)];
            if (i > 0 && grid.at(i, col).deadly(static_cast<std::uint8_t>(mask))) break;
            mask |= grid.at(i, col).triggers;
            const int to = plan.columns[static_cast<std::size_t>(i + 1)];
            ASSERT_LE(std::abs(to - col), s.max_step) << where;
            float best = -1e30f;
            for (int k = std::max(0, col - s.max_step); k <= std::min(grid.columns() - 1, col + s.max_step); ++k) {
                best = std::max(best, best_from(grid, i + 1, k, mask, s) - s.move_cost * static_cast<float>(std::abs(k - col)));
            }
            EXPECT_NEAR(best_from(grid, i + 1, to, mask, s) - s.move_cost * static_cast<float>(std::abs(to - col)),
                        best, 1e-3f)
                << where << " row " << i;
            if (!grid.at(i + 1, to).deadly(static_cast<std::uint8_t>(mask))) ++safe;
            else break;
        }
        EXPECT_EQ(plan.safe_rows, safe) << where;
    }
}

// Every reach, from none to past the grid's width, on grids wider than twice the reach and narrower:
// the inner columns and the edges both take the best move.
TEST(LanePlan, ScoresAsAPlainSearchForEveryReach) {
    const std::vector<std::vector<std::string>> grids = {
        {"............", "HHHHHHHHHHH.", ".HHHHHHHHHHH", "HHHHHH.HHHHH", "+.-..H....-+"},  // far or nothing
        {"..+......+.-", "H..-..+.. .+", "..+.HH..+..-", "+....-..H..."},
        {".+..-", "+-H..", "..+.."},
    };
    LanePlanner kept;
    LanePlan plan;
    for (const auto& rows : grids) {
        const LaneGrid grid = draw(rows);
        for (int reach : {0, 1, 2, 3, 4, 5, 6, 7, 9, 13}) {
            LanePlanSettings s;
            s.max_step = reach;
            s.move_cost = 0.3f;  // dearer moves, so a far one is taken only when it pays
            for (int start : {0, grid.columns() / 2, grid.columns() - 1}) {
                kept.plan(grid, start, 0, s, plan);
                EXPECT_NEAR(plan.score, best_from(grid, 0, start, 0, s), 1e-3f)
                    << rows[0] << " reach " << reach << " from " << start;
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

TEST(LaneGrid, ResetLeavesOnlyEmptyCells) {
    // A kept grid is reset for every look: nothing of the last one may survive, whatever its shape was.
    LaneGrid grid = draw({"H+T", "pg-"});
    for (const auto& [rows, cols] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{1, 1}}) {
        grid.reset(rows, cols);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                const LaneCell& c = grid.at(i, j);
                EXPECT_TRUE(!c.floor && !c.hazard && c.promise == 0 && c.guarded == 0 && c.triggers == 0 &&
                            c.reward == 0.0f);
            }
        }
    }
}

}  // namespace
}  // namespace fr
