/*
 * Chooses a column for each row of a lane grid by dynamic programming. plan_lanes scores cells
 * from the last row back, once for each set of pressed switches that can matter, because a switch
 * can change which cells are deadly. It then walks forward from the start column, following the
 * steps stored on the way back. An empty grid gives a default plan.
 */
#include "app/autopilot_plan.hpp"

#include <algorithm>
#include <limits>

namespace fr {

// Negative sizes count as 0, and old cells are overwritten with defaults, so nothing is left from
// the last use.
void LaneGrid::reset(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), LaneCell{});
}

LanePlan plan_lanes(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings) {
    LanePlan plan;
    const int rows = grid.rows();
    const int cols = grid.columns();
    if (rows == 0 || cols == 0) return plan;
    start = std::clamp(start, 0, cols - 1);
    constexpr int kMasks = 1 << LaneGrid::kMaxSwitches;
    // Drops bits beyond the masks the tables have room for, which would index past their end.
    pressed &= kMasks - 1;

    // value[row][mask][col]: the best score from that cell on, the cell itself included; reached[...]: the
    // rows survived from there. Filled from the last row back.
    const auto index = [&](int row, int mask, int col) {
        return (static_cast<std::size_t>(row) * kMasks + static_cast<std::size_t>(mask)) * cols + col;
    };
    const std::size_t size = static_cast<std::size_t>(rows) * kMasks * cols;
    std::vector<float> value(size, 0.0f);
    std::vector<int> reached(size, 0);
    std::vector<signed char> step(size, 0);

    // Only masks that can occur matter: `pressed` plus any switches that some cell presses.
    int reachable = pressed;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) reachable |= grid.at(row, col).triggers & (kMasks - 1);
    }
    for (int row = rows - 1; row >= 0; --row) {
        for (int mask = 0; mask < kMasks; ++mask) {
            // Skipped entries keep 0 and are not read later: a move leads to a mask that contains
            // `pressed` and stays within `reachable`.
            if ((mask & pressed) != pressed || (mask & ~reachable) != 0) continue;
            for (int col = 0; col < cols; ++col) {
                const LaneCell& cell = grid.at(row, col);
                const std::size_t here = index(row, mask, col);
                // Row 0 is exempt, so a plan can still start from a deadly cell. A later death
                // costs less: of 10 rows, dying in row 3 costs 7 times death_cost and in row 9
                // just once, which favours surviving longer.
                if (row > 0 && cell.deadly(static_cast<std::uint8_t>(mask))) {
                    value[here] = -settings.death_cost * static_cast<float>(rows - row);
                    reached[here] = 0;
                    continue;
                }
                float keep_clear = 0.0f;
                // The nearest deadly cell ahead in this column costs more the closer it is: with
                // clear_rows at 4, the full clear_cost one row away, 0.75 of it two rows away and
                // 0.25 four rows away.
                for (int n = 1; n <= settings.clear_rows && row + n < rows; ++n) {
                    if (grid.at(row + n, col).deadly(static_cast<std::uint8_t>(mask))) {
                        keep_clear += settings.clear_cost *
                                      (1.0f - static_cast<float>(n - 1) / static_cast<float>(settings.clear_rows));
                        break;
                    }
                }
                for (int side : {col - 1, col + 1}) {
                    if (side >= 0 && side < cols && grid.at(row, side).deadly(static_cast<std::uint8_t>(mask)))
                        keep_clear += settings.side_cost;
                }
                // A switch takes effect from the next row on; this cell itself was judged with the
                // mask on entry.
                const int after = mask | (cell.triggers & (kMasks - 1));
                float best = -std::numeric_limits<float>::infinity();
                int best_reached = 0;
                int best_step = 0;
                if (row + 1 < rows) {
                    // Candidates in the order that wins ties: no move, then smaller moves, down first.
                    for (int d = 0; d <= settings.max_step; ++d) {
                        for (int sign : {-1, 1}) {
                            if (d == 0 && sign > 0) continue;
                            const int next = col + sign * d;
                            if (next < 0 || next >= cols) continue;
                            const std::size_t there = index(row + 1, after, next);
                            const float v = value[there] - settings.move_cost * static_cast<float>(d);
                            if (v > best) {
                                best = v;
                                best_reached = reached[there];
                                best_step = sign * d;
                            }
                        }
                    }
                } else {
                    best = 0.0f;
                }
                value[here] = cell.reward - keep_clear + best;
                reached[here] = 1 + best_reached;
                step[here] = static_cast<signed char>(best_step);
            }
        }
    }

    plan.columns.reserve(static_cast<std::size_t>(rows));
    int col = start;
    int mask = pressed;
    plan.score = value[index(0, mask, col)];
    plan.safe_rows = reached[index(0, mask, col)];
    for (int row = 0; row < rows; ++row) {
        plan.columns.push_back(col);
        const std::size_t here = index(row, mask, col);
        // `here` is taken before the mask changes, and the next row is then looked up with the
        // same mask that the scoring used.
        mask |= grid.at(row, col).triggers & (kMasks - 1);
        col += step[here];
    }
    return plan;
}

}  // namespace fr
