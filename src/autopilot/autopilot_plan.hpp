// LanePlan: where the autopilot wants the runner to be sideways over the next stretch of track.
//
// The stretch ahead is a grid: rows are steps along the path, columns sideways offsets. Each cell says what
// the runner would meet there: floor (now, or once a switch is pressed), danger (always, or until a switch
// is pressed), switches it would press, and a reward (coins, ice) or penalty (fire). A switch is anything
// that changes the track when touched: a bridge button, a gate button. The plan is the path through the
// grid, one column per row, that stays alive longest and then scores best, moving at most `max_step`
// columns per row.
//
// Choices: a dead end is scored by how far it gets, so with no safe way the plan still goes as far as it
// can; cells close ahead of or beside a deadly one cost a little (see LanePlanSettings); ties keep the
// current column, then the smaller move, then the lower column, so the same grid always gives the same plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fr {

// Where the row at a whole step along the track sits in a table kept for `room` rows: rows move on from
// look to look, so a row met again finds what was kept for it (steps may be negative).
inline std::size_t ring_slot(int step, int room) {
    return static_cast<std::size_t>(((step % room) + room) % room);
}

struct LaneCell {
    bool floor = false;         // floor under the runner now
    std::uint8_t promise = 0;   // switches any one of which brings floor here
    bool hazard = false;        // deadly whatever is pressed
    std::uint8_t guarded = 0;   // deadly until every one of these switches is pressed
    std::uint8_t triggers = 0;  // switches pressed by passing here
    float reward = 0.0f;        // coins and ice count up, fire down

    bool deadly(std::uint8_t pressed) const {
        if (hazard || (guarded & ~pressed) != 0) return true;
        return !floor && (promise & pressed) == 0;
    }
};

class LaneGrid {
public:
    static constexpr int kMaxSwitches = 4;

    LaneGrid() = default;
    LaneGrid(int rows, int columns) { reset(rows, columns); }
    void reset(int rows, int columns);
    // The size only, the cells left as they were: for a caller that writes every cell itself.
    void reshape(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Where row 0 stands along the track, in rows. A planner that meets a row again at the same place
    // reuses what it found in it, once it has seen that the cells are the same: a wrong mark costs only
    // time.
    int origin() const { return origin_; }
    void set_origin(int row) { origin_ = row; }
    LaneCell& at(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    const LaneCell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }

private:
    int rows_ = 0;
    int columns_ = 0;
    int origin_ = 0;
    std::vector<LaneCell> cells_;
};

struct LanePlanSettings {
    int max_step = 2;            // columns per row
    float move_cost = 0.02f;     // per column moved
    float death_cost = 1000.0f;  // per row not reached
    // Keeping clear: a cell costs this much when the cell `n` rows further in its column is deadly,
    // scaled by (1 - (n - 1) / clear_rows), and `side_cost` when a neighbouring column is deadly in the
    // same row. So the plan leaves a lane early rather than at the last row, and keeps off edges.
    int clear_rows = 6;
    float clear_cost = 2.0f;
    float side_cost = 0.3f;
};

struct LanePlan {
    std::vector<int> columns;  // one per row; row 0 is where the runner is
    int safe_rows = 0;         // rows reached alive (rows() when the whole stretch is safe)
    float score = 0.0f;
};

// `start` is the runner's column in row 0; `pressed` the switches already pressed (bits below
// kMaxSwitches). Row 0 itself is taken as survived: the runner is standing there.
LanePlan plan_lanes(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings);

// The same, keeping its work space from one plan to the next.
class LanePlanner {
public:
    LanePlan plan(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings);
    // Into `out`, reusing its room.
    void plan(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings,
              LanePlan& out);

private:
    // The first and last columns of a row that are not deadly (first > last: none).
    struct LiveSpan {
        int first = 0, last = -1;
    };
    static LiveSpan live_span(const float* dead, int cols);  // dead[0..cols): 1 where deadly, else 0

    // The steps of a plan, in order.
    void choose_slots(const LaneGrid& grid, std::uint8_t pressed);
    // The values of every row, from the last back, each for the slots it can be reached with.
    template <int Reach>  // the moves' reach when it is unrolled, else 0
    void fill_rows(const LaneGrid& grid, std::uint8_t pressed, const LanePlanSettings& settings);
    // What one row's cells cost and are worth, alike for every column.
    struct RowCosts {
        int row;
        bool ends;  // a deadly cell ends the way here
        float dead_value;
        int clear_rows;
        float clear_cost, clear_step, side_cost;
    };
    void prepare_moves(const LanePlanSettings& settings);  // the tables of value_cells(), once a plan
    template <int Reach>
    static void value_cells(int from, int to, int reach, const RowCosts& k, const float* next, const float* cost,
                            const float* dead, const float* reward, float* dead_below, float* keep_clear,
                            float* value);
    void best_move_at(const float* next_value, int col, const LanePlanSettings& settings, float& best,
                      int& to) const;
    void trace(const LaneGrid& grid, int start, std::uint8_t pressed, const LanePlanSettings& settings,
               LanePlan& plan) const;

    std::size_t index(int row, int slot, int col) const;
    // Where the values of a slot's row are: the row of the slot standing for it there.
    std::size_t values_of(int row, int slot) const;
    bool in_reach(int row, int slot) const;  // the slot's switches can all be pressed before the row

    int columns_ = 0;
    std::vector<int> masks_;  // per slot, its pressed switches
    int slot_of_[1 << LaneGrid::kMaxSwitches] = {};
    std::vector<int> row_reach_;         // per row, the switches pressed or pressable before it
    std::vector<std::size_t> row_kept_;  // and where the tables below hold it
    // Per row kept, at its place along the track modulo kept_room_:
    std::vector<unsigned char> row_triggers_;  // the switches its cells press
    std::vector<unsigned char> row_switched_;  // and the switches on which what is deadly there depends
    std::vector<float> row_dead_;              // its deadly cells (1) when that does not change (padded)
    std::vector<LiveSpan> row_live_;           // and the first and last cells that are not deadly
    std::vector<float> row_reward_;            // its cells' rewards
    std::vector<LaneCell> kept_cells_;         // the cells they were found from
    std::vector<int> kept_place_;              // and the place (none: the smallest int)
    int kept_room_ = 0;
    int kept_columns_ = -1;
    // Per row and slot, a row of values with `move_reach_` cells of minus infinity either side, so the row
    // above reads it in place for its moves past the edges.
    std::vector<float> value_;
    std::size_t value_stride_ = 0;
    // Per row and slot, the slot whose values it shares: slots whose switches differ only in ones that no
    // row from there on depends on score the same, so only the first of them is filled.
    std::vector<int> stands_for_;
    std::vector<float> next_dead_;
    // fill_rows(): per column of the row being filled, whether it is deadly (where switches matter, padded)
    // and what keeping clear costs.
    std::vector<float> dead_;
    std::vector<float> keep_clear_;
    // fill_rows() for this plan's reach; and for value_cells(), the zeros below the last row and each
    // move's cost, by columns moved up to the reach.
    void (LanePlanner::*fill_)(const LaneGrid&, std::uint8_t, const LanePlanSettings&) = nullptr;
    std::vector<float> after_last_;
    std::vector<float> move_cost_;
    int move_reach_ = 0;
};

}  // namespace fr
