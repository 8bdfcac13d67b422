#include "autopilot/autopilot_plan.hpp"

#include <algorithm>
#include <limits>

namespace fr {

void LaneGrid::reset(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), LaneCell{});
}

LanePlan LanePlanner::plan(const LaneGrid& grid, int start, std::uint8_t pressed,
                           const LanePlanSettings& settings) {
    LanePlan plan;
    const int rows = grid.rows();
    const int cols = grid.columns();
    if (rows == 0 || cols == 0) return plan;
    start = std::clamp(start, 0, cols - 1);
    constexpr int kMasks = 1 << LaneGrid::kMaxSwitches;
    pressed &= kMasks - 1;

    // Only masks that can occur matter: `pressed` plus any switches that some cell presses. Each gets a
    // slot; value[row][slot][col] is the best score from that cell on (the cell included), reached[...]
    // the rows survived from there, step[...] the move to the next row. Filled from the last row back.
    int reachable = pressed;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) reachable |= grid.at(row, col).triggers & (kMasks - 1);
    }
    int slot_of[kMasks];
    std::vector<int> masks;
    for (int mask = 0; mask < kMasks; ++mask) {
        slot_of[mask] = -1;
        if ((mask & pressed) == pressed && (mask & ~reachable) == 0) {
            slot_of[mask] = static_cast<int>(masks.size());
            masks.push_back(mask);
        }
    }
    const std::size_t slots = masks.size();
    const auto index = [&](int row, int slot, int col) {
        return (static_cast<std::size_t>(row) * slots + static_cast<std::size_t>(slot)) * cols + col;
    };
    const std::size_t size = static_cast<std::size_t>(rows) * slots * cols;
    value_.resize(size);
    reached_.resize(size);
    step_.resize(size);
    // Which cells kill, per slot: worked out once, asked many times below.
    dead_.resize(size);
    for (int row = 0; row < rows; ++row) {
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const auto mask = static_cast<std::uint8_t>(masks[slot]);
            unsigned char* d = &dead_[index(row, static_cast<int>(slot), 0)];
            for (int col = 0; col < cols; ++col) d[col] = grid.at(row, col).deadly(mask);
        }
    }
    // The nearest deadly row below the one being filled, per slot and column (far away: none).
    next_dead_.assign(slots * static_cast<std::size_t>(cols), rows + settings.clear_rows + 1);
    const float death = settings.death_cost;
    const float clear_step =
        settings.clear_rows > 0 ? settings.clear_cost / static_cast<float>(settings.clear_rows) : 0.0f;

    for (int row = rows - 1; row >= 0; --row) {
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const auto mask = masks[slot];
            int* dead_below = &next_dead_[slot * static_cast<std::size_t>(cols)];
            const std::size_t base = index(row, static_cast<int>(slot), 0);
            const unsigned char* dead = &dead_[base];
            for (int col = 0; col < cols; ++col) {
                const std::size_t here = base + static_cast<std::size_t>(col);
                if (row > 0 && dead[col]) {
                    value_[here] = -death * static_cast<float>(rows - row);
                    reached_[here] = 0;
                    step_[here] = 0;
                    continue;
                }
                const LaneCell& cell = grid.at(row, col);
                float keep_clear = 0.0f;
                const int n = dead_below[col] - row;
                if (n <= settings.clear_rows)
                    keep_clear += settings.clear_cost - clear_step * static_cast<float>(n - 1);
                if (col > 0 && dead[col - 1]) keep_clear += settings.side_cost;
                if (col + 1 < cols && dead[col + 1]) keep_clear += settings.side_cost;
                float best = 0.0f;
                int best_reached = 0;
                int best_step = 0;
                if (row + 1 < rows) {
                    const int after = slot_of[mask | (cell.triggers & (kMasks - 1))];
                    const std::size_t next_row = index(row + 1, after, 0);
                    best = -std::numeric_limits<float>::infinity();
                    // Candidates in the order that wins ties: no move, then smaller moves, down first.
                    for (int d = 0; d <= settings.max_step; ++d) {
                        for (int sign : {-1, 1}) {
                            if (d == 0 && sign > 0) continue;
                            const int next = col + sign * d;
                            if (next < 0 || next >= cols) continue;
                            const std::size_t there = next_row + static_cast<std::size_t>(next);
                            const float v = value_[there] - settings.move_cost * static_cast<float>(d);
                            if (v > best) {
                                best = v;
                                best_reached = reached_[there];
                                best_step = sign * d;
                            }
                        }
                    }
                }
                value_[here] = cell.reward - keep_clear + best;
                reached_[here] = 1 + best_reached;
                step_[here] = static_cast<signed char>(best_step);
            }
            // This row is now the nearest for the rows above it.
            for (int col = 0; col < cols; ++col) {
                if (dead[col]) dead_below[col] = row;
            }
        }
    }

    plan.columns.reserve(static_cast<std::size_t>(rows));
    int col = start;
    int mask = pressed;
    plan.score = value_[index(0, slot_of[mask], col)];
    plan.safe_rows = reached_[index(0, slot_of[mask], col)];
    for (int row = 0; row < rows; ++row) {
        plan.columns.push_back(col);
        const std::size_t here = index(row, slot_of[mask], col);
        mask |= grid.at(row, col).triggers & (kMasks - 1);
        col += step_[here];
    }
    return plan;
}

LanePlan plan_lanes(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings) {
    LanePlanner planner;
    return planner.plan(grid, start, pressed, settings);
}

}  // namespace fr
