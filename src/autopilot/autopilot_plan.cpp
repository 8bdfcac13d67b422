#include "autopilot/autopilot_plan.hpp"

#include <algorithm>
#include <limits>

namespace fr {

void LaneGrid::reset(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), LaneCell{});
}

namespace {
constexpr int kMasks = 1 << LaneGrid::kMaxSwitches;
}  // namespace

std::size_t LanePlanner::index(int row, int slot, int col) const {
    return (static_cast<std::size_t>(row) * masks_.size() + static_cast<std::size_t>(slot)) * columns_ +
           static_cast<std::size_t>(col);
}

void LanePlanner::choose_slots(const LaneGrid& grid, std::uint8_t pressed) {
    // A row can only be reached with `pressed` plus switches pressed in the rows before it.
    const int rows = grid.rows();
    row_reach_.resize(static_cast<std::size_t>(rows));
    int reach = pressed;
    for (int row = 0; row < rows; ++row) {
        row_reach_[static_cast<std::size_t>(row)] = reach;
        for (int col = 0; col < columns_; ++col) reach |= grid.at(row, col).triggers & (kMasks - 1);
    }
    masks_.clear();
    for (int mask = 0; mask < kMasks; ++mask) {
        slot_of_[mask] = -1;
        if ((mask & pressed) == pressed && (mask & ~reach) == 0) {
            slot_of_[mask] = static_cast<int>(masks_.size());
            masks_.push_back(mask);
        }
    }
}

bool LanePlanner::in_reach(int row, int slot) const {
    return (masks_[static_cast<std::size_t>(slot)] & ~row_reach_[static_cast<std::size_t>(row)]) == 0;
}

void LanePlanner::mark_deadly(const LaneGrid& grid) {
    // Byte stores may alias anything: the row's cells and the width are read into locals first.
    const int cols = columns_;
    for (int row = 0; row < grid.rows(); ++row) {
        const LaneCell* cells = &grid.at(row, 0);
        for (int slot = 0; slot < static_cast<int>(masks_.size()); ++slot) {
            if (!in_reach(row, slot)) continue;
            const auto mask = static_cast<std::uint8_t>(masks_[static_cast<std::size_t>(slot)]);
            unsigned char* d = &dead_[index(row, slot, 0)];
            for (int col = 0; col < cols; ++col) d[col] = cells[col].deadly(mask);
        }
    }
}

void LanePlanner::best_moves(const float* next_value, const LanePlanSettings& settings) {
    // Every column at once, candidates in the order that wins ties: no move, then smaller moves, down
    // first. Column by column inside each candidate, so the loops stay plain.
    const int cols = columns_;
    move_value_.assign(static_cast<std::size_t>(cols), -std::numeric_limits<float>::infinity());
    move_to_.assign(static_cast<std::size_t>(cols), -1);
    float* best = move_value_.data();
    int* to = move_to_.data();
    for (int d = 0; d <= settings.max_step && d < cols; ++d) {
        const float cost = settings.move_cost * static_cast<float>(d);
        for (int col = d; col < cols; ++col) {
            const float v = next_value[col - d] - cost;
            const bool better = v > best[col];
            best[col] = better ? v : best[col];
            to[col] = better ? col - d : to[col];
        }
        if (d == 0) continue;
        for (int col = 0; col + d < cols; ++col) {
            const float v = next_value[col + d] - cost;
            const bool better = v > best[col];
            best[col] = better ? v : best[col];
            to[col] = better ? col + d : to[col];
        }
    }
}

void LanePlanner::best_move_at(const float* next_value, int col, const LanePlanSettings& settings,
                               float& best, int& to) const {
    best = -std::numeric_limits<float>::infinity();
    to = -1;
    for (int d = 0; d <= settings.max_step; ++d) {
        const float cost = settings.move_cost * static_cast<float>(d);
        if (col - d >= 0) {
            const float v = next_value[col - d] - cost;
            if (v > best) {
                best = v;
                to = col - d;
            }
        }
        if (d > 0 && col + d < columns_) {
            const float v = next_value[col + d] - cost;
            if (v > best) {
                best = v;
                to = col + d;
            }
        }
    }
}

void LanePlanner::fill_row(const LaneGrid& grid, int row, int slot, const LanePlanSettings& settings) {
    // Everything the loop reads is held in locals: its stores into the int and float tables could
    // otherwise alias this object's own fields, and those would be read again for every column.
    const int rows = grid.rows();
    const int cols = columns_;
    const int mask = masks_[static_cast<std::size_t>(slot)];
    int* dead_below = &next_dead_[static_cast<std::size_t>(slot) * static_cast<std::size_t>(cols)];
    const std::size_t base = index(row, slot, 0);
    const unsigned char* dead = &dead_[base];
    float* value = &value_[base];
    int* reached = &reached_[base];
    signed char* step = &step_[base];
    const LaneCell* cells = &grid.at(row, 0);
    const float dead_value = -settings.death_cost * static_cast<float>(rows - row);
    const int clear_rows = settings.clear_rows;
    const float clear_cost = settings.clear_cost;
    const float side_cost = settings.side_cost;
    const float clear_step = clear_rows > 0 ? clear_cost / static_cast<float>(clear_rows) : 0.0f;
    const bool last_row = row + 1 == rows;
    // Most cells press nothing new and go on with this slot: their best moves are found together.
    if (!last_row) best_moves(&value_[index(row + 1, slot, 0)], settings);
    const float* move_value = move_value_.data();
    const int* move_to = move_to_.data();
    const int* reached_on = last_row ? nullptr : &reached_[index(row + 1, slot, 0)];
    for (int col = 0; col < cols; ++col) {
        if (row > 0 && dead[col]) {
            value[col] = dead_value;
            reached[col] = 0;
            step[col] = 0;
            continue;
        }
        const LaneCell& cell = cells[col];
        float keep_clear = 0.0f;
        const int n = dead_below[col] - row;
        if (n <= clear_rows) keep_clear += clear_cost - clear_step * static_cast<float>(n - 1);
        if (col > 0 && dead[col - 1]) keep_clear += side_cost;
        if (col + 1 < cols && dead[col + 1]) keep_clear += side_cost;
        float best = 0.0f;
        int best_reached = 0;
        int best_step = 0;
        if (!last_row) {
            const int after = slot_of_[mask | (cell.triggers & (kMasks - 1))];
            int to;
            const int* reached_next = reached_on;
            if (after == slot) {
                best = move_value[col];
                to = move_to[col];
            } else {
                const std::size_t next_row = index(row + 1, after, 0);
                best_move_at(&value_[next_row], col, settings, best, to);
                reached_next = &reached_[next_row];
            }
            if (to >= 0) {
                best_reached = reached_next[to];
                best_step = to - col;
            }
        }
        value[col] = cell.reward - keep_clear + best;
        reached[col] = 1 + best_reached;
        step[col] = static_cast<signed char>(best_step);
    }
    // This row is now the nearest for the rows above it.
    for (int col = 0; col < cols; ++col) {
        if (dead[col]) dead_below[col] = row;
    }
}

void LanePlanner::trace(const LaneGrid& grid, int start, std::uint8_t pressed, LanePlan& plan) const {
    int col = start;
    int mask = pressed;
    plan.score = value_[index(0, slot_of_[mask], col)];
    plan.safe_rows = reached_[index(0, slot_of_[mask], col)];
    for (int row = 0; row < grid.rows(); ++row) {
        plan.columns.push_back(col);
        const std::size_t here = index(row, slot_of_[mask], col);
        mask |= grid.at(row, col).triggers & (kMasks - 1);
        col += step_[here];
    }
}

void LanePlanner::plan(const LaneGrid& grid, int start, std::uint8_t pressed,
                       const LanePlanSettings& settings, LanePlan& out) {
    out.columns.clear();
    out.safe_rows = 0;
    out.score = 0.0f;
    const int rows = grid.rows();
    columns_ = grid.columns();
    if (rows == 0 || columns_ == 0) return;
    start = std::clamp(start, 0, columns_ - 1);
    pressed &= kMasks - 1;

    // Only masks that can occur matter: `pressed` plus any switches that some cell presses. Each gets a
    // slot; value[row][slot][col] is the best score from that cell on (the cell included), reached[...]
    // the rows survived from there, step[...] the move to the next row. Filled from the last row back,
    // each row only for the slots it can be reached with.
    choose_slots(grid, pressed);
    const std::size_t size =
        static_cast<std::size_t>(rows) * masks_.size() * static_cast<std::size_t>(columns_);
    value_.resize(size);
    reached_.resize(size);
    step_.resize(size);
    dead_.resize(size);
    mark_deadly(grid);
    // The nearest deadly row below the one being filled, per slot and column (far away: none).
    next_dead_.assign(masks_.size() * static_cast<std::size_t>(columns_), rows + settings.clear_rows + 1);
    for (int row = rows - 1; row >= 0; --row) {
        for (int slot = 0; slot < static_cast<int>(masks_.size()); ++slot) {
            if (in_reach(row, slot)) fill_row(grid, row, slot, settings);
        }
    }
    out.columns.reserve(static_cast<std::size_t>(rows));
    trace(grid, start, pressed, out);
}

LanePlan LanePlanner::plan(const LaneGrid& grid, int start, std::uint8_t pressed,
                           const LanePlanSettings& settings) {
    LanePlan out;
    plan(grid, start, pressed, settings, out);
    return out;
}

LanePlan plan_lanes(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings) {
    LanePlanner planner;
    return planner.plan(grid, start, pressed, settings);
}

}  // namespace fr
