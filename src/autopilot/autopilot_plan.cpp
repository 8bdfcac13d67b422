#include "autopilot/autopilot_plan.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fr {

void LaneGrid::reset(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), LaneCell{});
}

void LaneGrid::reshape(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.resize(static_cast<std::size_t>(rows_ * columns_));
}

namespace {
constexpr int kMasks = 1 << LaneGrid::kMaxSwitches;
constexpr float kNoWay = -std::numeric_limits<float>::infinity();  // a move past the edges
}  // namespace

std::size_t LanePlanner::index(int row, int slot, int col) const {
    return (static_cast<std::size_t>(row) * masks_.size() + static_cast<std::size_t>(slot)) * value_stride_ +
           static_cast<std::size_t>(move_reach_ + col);
}

std::size_t LanePlanner::values_of(int row, int slot) const {
    const std::size_t at = static_cast<std::size_t>(row) * masks_.size() + static_cast<std::size_t>(slot);
    return index(row, stands_for_[at], 0);
}

LanePlanner::LiveSpan LanePlanner::live_span(const float* dead, int cols) {
    LiveSpan span{0, cols - 1};
    while (span.first <= span.last && dead[span.first] != 0.0f) ++span.first;
    while (span.last >= span.first && dead[span.last] != 0.0f) --span.last;
    return span;
}

void LanePlanner::choose_slots(const LaneGrid& grid, std::uint8_t pressed) {
    // A row can only be reached with `pressed` plus switches pressed in the rows before it.
    // Each cell is read here once: most rows are deadly in the same cells whatever is pressed, and those
    // are marked now for every slot. A row met in the last plans at the same place along the track, cell
    // for cell the same to the bit, keeps what was found in it then: the tables hold each row at its place
    // modulo their room, so a row kept stays where it is while the stretch moves on.
    const int rows = grid.rows();
    const int cols = columns_;
    const auto padded = static_cast<std::size_t>(cols + 2);
    const auto width = static_cast<std::size_t>(cols);
    if (kept_columns_ != cols || kept_room_ < rows) {  // room for a whole stretch, nothing kept yet
        kept_columns_ = cols;
        kept_room_ = std::max(kept_room_, rows);
        const auto room = static_cast<std::size_t>(kept_room_);
        kept_place_.assign(room, std::numeric_limits<int>::min());
        row_triggers_.resize(room);
        row_switched_.resize(room);
        row_dead_.resize(room * padded);
        row_live_.resize(room);
        row_reward_.resize(room * width);
        kept_cells_.resize(room * width);
    }
    row_reach_.resize(static_cast<std::size_t>(rows));
    row_kept_.resize(static_cast<std::size_t>(rows));
    int reach = pressed;
    for (int row = 0; row < rows; ++row) {
        const int place = grid.origin() + row;
        const std::size_t at = ring_slot(place, kept_room_);
        row_kept_[static_cast<std::size_t>(row)] = at;
        const LaneCell* cells = &grid.at(row, 0);
        LaneCell* kept = &kept_cells_[at * width];
        float* dead = &row_dead_[at * padded + 1];
        float* reward = &row_reward_[at * width];
        if (kept_place_[at] == place && std::memcmp(kept, cells, width * sizeof(LaneCell)) == 0) {
            // kept from an earlier plan
        } else if (row > 0 && std::memcmp(cells - width, cells, width * sizeof(LaneCell)) == 0) {
            // The same cells as the row before (most of a plain stretch): its tables serve, and what is
            // kept at this row's place stays as it was.
            row_kept_[static_cast<std::size_t>(row)] = row_kept_[static_cast<std::size_t>(row - 1)];
        } else {
            dead[-1] = dead[cols] = 0.0f;  // nothing deadly past the edges
            int in_row = 0;
            int switched = 0;
            for (int col = 0; col < cols; ++col) {  // bitwise rather than with early outs: no branches
                const LaneCell& cell = cells[col];
                in_row |= cell.triggers;
                switched |= cell.guarded | (cell.floor ? 0 : cell.promise);
                dead[col] = static_cast<float>(cell.hazard | !cell.floor);
                reward[col] = cell.reward;
            }
            row_triggers_[at] = static_cast<unsigned char>(in_row & (kMasks - 1));
            row_switched_[at] = static_cast<unsigned char>(switched);
            row_live_[at] = live_span(dead, cols);
            std::memcpy(kept, cells, width * sizeof(LaneCell));
            kept_place_[at] = place;
        }
        row_reach_[static_cast<std::size_t>(row)] = reach;
        reach |= row_triggers_[row_kept_[static_cast<std::size_t>(row)]];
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

namespace {

// Columns first..end of a row (`first` a multiple of four) end the way: the dead value, and this row the
// nearest deadly one. Four at a time, as wide stores.
void end_ways(int first, int end, float dead_value, float row, float* __restrict value,
              float* __restrict dead_below) {
    int col = first;
    for (; col + 4 <= end; col += 4) {
        for (int k = 0; k < 4; ++k) {
            value[col + k] = dead_value;
            dead_below[col + k] = row;
        }
    }
    for (; col < end; ++col) {
        value[col] = dead_value;
        dead_below[col] = row;
    }
}

}  // namespace

// The values of columns from..to of a row: the best move on into the row below (`next`, moving at most
// `reach` columns, `cost[d]` for d columns), the reward, less what keeping clear costs (also kept in
// `keep_clear`), or the dead value where the way ends; and the row is the nearest deadly one below for the
// rows above it where it is deadly.
//
// `next` has `reach` cells of minus infinity either side of the row, so every column has every move (those
// past the edges never win); the moves are taken in one order: staying, then one left, one right, two
// left, and so on. `dead` holds column c at c + 1, 1 where deadly and 0 where not. Everything is a float,
// rows too (whole numbers, so their differences are exact), and products stand for choices, so the loop
// vectorises when `Reach` is known; the same sums in the same order as cell by cell.
template <int Reach>
void LanePlanner::value_cells(int from, int to, int reach, const RowCosts& k, const float* __restrict next,
                              const float* __restrict cost, const float* __restrict dead,
                              const float* __restrict reward, float* __restrict dead_below,
                              float* __restrict keep_clear, float* __restrict value) {
    if constexpr (Reach > 0) reach = Reach;
    const auto row = static_cast<float>(k.row);
    const bool ends = k.ends;
    const float dead_value = k.dead_value;
    const auto clear_rows = static_cast<float>(k.clear_rows);
    const float clear_cost = k.clear_cost, clear_step = k.clear_step, side_cost = k.side_cost;
    for (int col = from; col <= to; ++col) {
        float move = next[col];
        for (int d = 1; d <= reach; ++d) {
            const float l = next[col - d] - cost[d];
            move = l > move ? l : move;
            const float r = next[col + d] - cost[d];
            move = r > move ? r : move;
        }
        const float n = dead_below[col] - row;
        const float near = n <= clear_rows ? 1.0f : 0.0f;
        float clear = (clear_cost - clear_step * (n - 1.0f)) * near;
        clear += side_cost * dead[col];
        clear += side_cost * dead[col + 2];
        keep_clear[col] = clear;
        const float v = reward[col] - clear + move;
        const bool deadly = dead[col + 1] != 0.0f;
        value[col] = (ends && deadly) ? dead_value : v;
        dead_below[col] = deadly ? row : dead_below[col];
    }
}

void LanePlanner::prepare_moves(const LanePlanSettings& settings) {
    const int cols = columns_;
    move_reach_ = std::clamp(settings.max_step, 0, cols);
    const auto reach = static_cast<std::size_t>(move_reach_);
    move_cost_.assign(reach + 1, 0.0f);
    for (std::size_t d = 1; d <= reach; ++d) move_cost_[d] = settings.move_cost * static_cast<float>(d);
    value_stride_ = static_cast<std::size_t>(cols) + 2 * reach;
    after_last_.assign(static_cast<std::size_t>(cols), 0.0f);
    switch (move_reach_) {
        case 0: fill_ = &LanePlanner::fill_rows<0>; break;
        case 1: fill_ = &LanePlanner::fill_rows<1>; break;
        case 2: fill_ = &LanePlanner::fill_rows<2>; break;
        case 3: fill_ = &LanePlanner::fill_rows<3>; break;
        case 4: fill_ = &LanePlanner::fill_rows<4>; break;
        case 5: fill_ = &LanePlanner::fill_rows<5>; break;
        case 6: fill_ = &LanePlanner::fill_rows<6>; break;
        default: fill_ = &LanePlanner::fill_rows<0>; break;  // beyond what is unrolled: the reach as it is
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

template <int Reach>
void LanePlanner::fill_rows(const LaneGrid& grid, std::uint8_t pressed, const LanePlanSettings& settings) {
    // Everything the loops read is held in locals, taken once for all the rows: their stores into the
    // tables could otherwise alias this object's own fields, and those would be read again for every
    // column. A row's cells are read in one pass, then the row is filled in another that vectorises.
    const int rows = grid.rows();
    const int cols = columns_;
    const auto width = static_cast<std::size_t>(cols);
    const auto slots = static_cast<int>(masks_.size());
    const int clear_rows = settings.clear_rows;
    const float clear_cost = settings.clear_cost;
    const float side_cost = settings.side_cost;
    const float clear_step = clear_rows > 0 ? clear_cost / static_cast<float>(clear_rows) : 0.0f;
    const int reach = move_reach_;
    const float* cost = move_cost_.data();
    float* keep_clear = keep_clear_.data();
    float* own = dead_.data();
    // Two slots whose switches differ only in ones that nothing from a row on depends on have the same
    // values there, to the bit (with moves that cost nothing or more, best_move_at() finds what
    // value_cells() does, in the same order): the slot of the switches that matter, pressed included,
    // stands for both. Going up, more switches matter, and a slot that shared another's values starts on
    // its own from that one's nearest deadly rows, which are its own.
    int matter = 0;
    for (int row = rows - 1; row >= 0; --row) {
        const std::size_t kept = row_kept_[static_cast<std::size_t>(row)];
        matter |= row_switched_[kept] & (kMasks - 1);
        int* stands = &stands_for_[static_cast<std::size_t>(row) * masks_.size()];
        const int* below = row + 1 < rows ? stands + slots : nullptr;
        for (int slot = 0; slot < slots; ++slot) {
            if (!in_reach(row, slot)) continue;  // and then not in reach above either
            stands[slot] = slot_of_[masks_[static_cast<std::size_t>(slot)] & (matter | pressed)];
            if (below && stands[slot] == slot && below[slot] != slot) {
                std::memcpy(&next_dead_[static_cast<std::size_t>(slot) * width],
                            &next_dead_[static_cast<std::size_t>(below[slot]) * width], width * sizeof(float));
            }
        }
        const LaneCell* cells = &grid.at(row, 0);
        const float* reward = &row_reward_[kept * width];
        const float dead_value = -settings.death_cost * static_cast<float>(rows - row);
        const bool last_row = row + 1 == rows;
        // A deadly cell ends the way, except where the runner stands.
        const bool ends = row > 0;
        const RowCosts costs{row, ends, dead_value, clear_rows, clear_cost, clear_step, side_cost};
        for (int slot = 0; slot < slots; ++slot) {
            if (!in_reach(row, slot) || stands[slot] != slot) continue;
            const auto mask = static_cast<std::uint8_t>(masks_[static_cast<std::size_t>(slot)]);
            float* dead_below = &next_dead_[static_cast<std::size_t>(slot) * width];
            float* value = &value_[index(row, slot, 0)];
            constexpr int kMargin = Reach;  // 0: the reach as it is
            for (int d = 1; d <= (kMargin > 0 ? kMargin : reach); ++d) {
                value[-d] = value[cols - 1 + d] = kNoWay;  // the margins the row above reads
            }
            // Column c at dead[c + 1], nothing deadly past the edges: marked already unless switches
            // matter here.
            const float* dead = &row_dead_[kept * (width + 2)];
            LiveSpan live = row_live_[kept];
            if (row_switched_[kept]) {
                for (int col = 0; col < cols; ++col) {
                    const LaneCell& cell = cells[col];
                    // LaneCell::deadly() without its early outs.
                    own[col + 1] = static_cast<float>(cell.hazard | ((cell.guarded & ~mask) != 0) |
                                                      (!cell.floor & ((cell.promise & mask) == 0)));
                }
                own[0] = own[cols + 1] = 0.0f;
                dead = own;
                live = live_span(own + 1, cols);
            }
            // Past the row's outer live cells every cell is deadly: the way ends there, and that is all
            // they need. The span is widened to whole groups of four, which the loops below take at once.
            const int from = ends ? live.first & ~3 : 0;
            const int to = ends ? std::min(live.last | 3, cols - 1) : cols - 1;
            end_ways(0, std::min(from, cols), dead_value, static_cast<float>(row), value, dead_below);
            end_ways(std::max(from, to + 1), cols, dead_value, static_cast<float>(row), value, dead_below);
            // Cells that press nothing new go on with this slot: their best moves are found together.
            if (last_row) {  // nothing below it is worth anything
                value_cells<0>(from, to, 0, costs, after_last_.data(), cost, dead, reward, dead_below, keep_clear,
                               value);
                continue;
            }
            const float* next = &value_[values_of(row + 1, slot)];
            value_cells<Reach>(from, to, reach, costs, next, cost, dead, reward, dead_below, keep_clear, value);
            if (row_triggers_[kept]) {
                for (int col = 0; col < cols; ++col) {
                    const int after = slot_of_[mask | (cells[col].triggers & (kMasks - 1))];
                    if (after == slot || (row > 0 && dead[col + 1] != 0.0f)) continue;
                    float best;
                    int moved_to;
                    best_move_at(&value_[values_of(row + 1, after)], col, settings, best, moved_to);
                    value[col] = reward[col] - keep_clear[col] + best;
                }
            }
        }
    }
}

void LanePlanner::trace(const LaneGrid& grid, int start, std::uint8_t pressed,
                        const LanePlanSettings& settings, LanePlan& plan) const {
    // From the runner on, the move that gives each cell its value (a deadly cell ends the way and stays
    // put). The rows survived: those before the first deadly cell on the way (row 0 counts as survived).
    const int rows = grid.rows();
    int col = start;
    int mask = pressed;
    bool alive = true;
    plan.score = value_[values_of(0, slot_of_[mask]) + static_cast<std::size_t>(col)];
    plan.safe_rows = 0;
    for (int row = 0; row < rows; ++row) {
        plan.columns.push_back(col);
        const LaneCell& cell = grid.at(row, col);
        const bool dead = row > 0 && cell.deadly(static_cast<std::uint8_t>(mask));
        alive = alive && !dead;
        if (alive) ++plan.safe_rows;
        mask |= cell.triggers & (kMasks - 1);
        if (dead || row + 1 == rows) continue;
        float best;
        int to;
        best_move_at(&value_[values_of(row + 1, slot_of_[mask])], col, settings, best, to);
        col = to;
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
    // slot; value[row][slot][col] is the best score from that cell on (the cell included). Filled from
    // the last row back, each row only for the slots it can be reached with.
    choose_slots(grid, pressed);
    prepare_moves(settings);
    const std::size_t size = static_cast<std::size_t>(rows) * masks_.size() * value_stride_;
    if (value_.size() < size) value_.resize(size);  // never shrunk: growing again would clear it
    stands_for_.resize(static_cast<std::size_t>(rows) * masks_.size());
    const auto cols = static_cast<std::size_t>(columns_);
    dead_.resize(cols + 2);
    keep_clear_.resize(cols);
    // The nearest deadly row below the one being filled, per slot and column (far away: none).
    next_dead_.assign(masks_.size() * cols, static_cast<float>(rows + settings.clear_rows + 1));
    (this->*fill_)(grid, pressed, settings);
    out.columns.reserve(static_cast<std::size_t>(rows));
    trace(grid, start, pressed, settings, out);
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
