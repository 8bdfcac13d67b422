/*
 * Plays the game by itself by producing the input events a player would. On each frame
 * events_for_frame reads which panel or phase is on screen and clicks, taps or steers to match.
 * Steering holds the pointer down and drags it along a lane plan, which is made afresh when it is
 * stale or the runner has left it. Pointer state and the times of past clicks carry over between
 * frames, and new_pass clears them when a new UIManager appears.
 */
#include "autopilot/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/game_controller.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

namespace {

constexpr float kDeadZone = 2.5f;  // drags of this many pixels a frame or less move nothing
constexpr float kPixelsPerUnit = 100.0f;
constexpr float kSmallestMove = 2.6f;  // just past the dead zone
constexpr float kEdge = 24.0f;         // re-grip this close to the screen's side

// An empty reference counts as not visible, so callers can pass UI fields unchecked.
bool visible(const Ref<GameObject>& object) {
    return object && object->active_in_hierarchy();
}
template <class T>
bool visible(const Ref<T>& component) {
    return component && component->game_object().active_in_hierarchy();
}

}  // namespace

Autopilot::Autopilot(const Engine& engine, AutopilotSettings settings)
    : engine_(engine), settings_(settings) {
    // Keeps the frame time above zero; steer uses it for its look-ahead and its drag limit.
    settings_.frame_seconds = std::max(settings_.frame_seconds, 1e-4f);
}

// Sends a release only when something is held, so callers may call it on any frame without sending
// a stray one.
void Autopilot::release(std::vector<InputEvent>& out) {
    if (!held_) return;
    out.push_back(InputEvent::pointer(InputEvent::Kind::Up, pointer_));
    held_ = false;
    tap_down_ = false;
}

void Autopilot::press(glm::vec2 at, std::vector<InputEvent>& out) {
    pointer_ = at;
    out.push_back(InputEvent::pointer(InputEvent::Kind::Down, at));
    held_ = true;
}

// A negative `when` means not clicked yet. After a click the same control waits retry_interval, so
// a click that had no effect is tried again later instead of on each frame.
void Autopilot::click(const char* name, double& when, std::vector<InputEvent>& out) {
    if (when >= 0.0 && now_ - when < settings_.retry_interval) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.name = name;
    out.push_back(std::move(e));
    when = now_;
}

void Autopilot::new_pass(std::vector<InputEvent>& out) {
    // The pointer is lifted first, so that a grip from the last pass does not carry into this one.
    release(out);
    sight_.clear();
    pass_started_ = now_;
    start_clicked_ = panel_seen_ = wheel_clicked_ = leave_clicked_ = planned_at_ = -1.0;
    next_tap_ = 0.0;
    plan_ = {};
}

// Looks for a point with no button under it, trying the columns at one height before going to the
// next. On a 720 by 1280 screen with prefer_x 0.25 the first try is (180, 896), which is also the
// answer if no tried point is free.
glm::vec2 Autopilot::free_point(float prefer_x) const {
    const glm::vec2 screen(engine_.screen_size());
    auto* events = engine_.find_service<EventSystem>();
    const float ys[] = {0.7f, 0.6f, 0.8f, 0.5f, 0.9f, 0.4f, 0.3f};
    const float xs[] = {prefer_x, 0.5f, 0.3f, 0.7f, 0.15f, 0.85f};
    for (float y : ys) {
        for (float x : xs) {
            const glm::vec2 at(std::round(x * screen.x), std::round(y * screen.y));
            if (!events || events->button_at(at) == nullptr) return at;
        }
    }
    return {std::round(prefer_x * screen.x), std::round(0.7f * screen.y)};
}

void Autopilot::events_for_frame(int /*frame*/, std::vector<InputEvent>& out) {
    now_ = engine_.unscaled_time();
    UIManager* ui = UIManager::ins.get();
    // A different UIManager instance is taken as the sign of a new pass.
    if (ui != ui_.get()) {
        ui_ = ui;
        new_pass(out);
    }
    if (!ui) return;
    if (tap_down_) {  // a finale tap lasts one frame
        release(out);
    }

    // The order of these checks sets the priority: result panels, then the finale's taps, then the
    // start prompt, then steering.
    const bool lost = visible(ui->gameOverLostPanel);
    const bool won = visible(ui->gameOverWonPanel);
    if (lost || won) {
        on_panel(won, out);
        return;
    }
    if (visible(ui->progressHolder) && visible(ui->progressImage)) {
        tap(out);
        return;
    }
    if (visible(ui->tapToStart)) {
        release(out);
        if (now_ - pass_started_ >= settings_.start_delay) click("TapToStart", start_clicked_, out);
        return;
    }
    GameController* gc = GameController::Instance.get();
    const bool running = gc && gc->isGameStarted && !gc->isGameOver && !gc->isGameWon;
    if (!running || !settings_.steer) {
        release(out);
        return;
    }
    steer(out);
}

void Autopilot::on_panel(bool won, std::vector<InputEvent>& out) {
    release(out);
    if (panel_seen_ < 0.0) panel_seen_ = now_;
    if (now_ - panel_seen_ < settings_.panel_delay) return;
    if (!won) {
        click("Retry", leave_clicked_, out);
        return;
    }
    UIManager* ui = ui_.get();
    // The wheel is clicked again only if the UI has not registered the click within
    // retry_interval.
    if (wheel_clicked_ < 0.0 ||
        (!ui->isLuckWheelClicked && now_ - wheel_clicked_ >= settings_.retry_interval)) {
        // Wait for the swing to point at the best band, as a player times the tap.
        const bool best =
            ui->luckWheelController && UIManager::WheelMultiplier(ui->luckWheelController->rotation_z()) == 5;
        // The wait for the best band is limited by wheel_wait, so the run goes on even if that
        // band is not seen.
        if (best || now_ - panel_seen_ >= settings_.panel_delay + settings_.wheel_wait) {
            click("LuckWheel", wheel_clicked_, out);
        }
        return;
    }
    if (now_ - wheel_clicked_ >= settings_.next_delay) click("NextLevel", leave_clicked_, out);
}

void Autopilot::tap(std::vector<InputEvent>& out) {
    if (held_) {
        release(out);  // the steering hold ends; the tap comes next frame
        return;
    }
    if (now_ < next_tap_) return;
    press(free_point(0.5f), out);
    tap_down_ = true;
    // The small allowance keeps rounding in the frame times from pushing a tap one frame late.
    next_tap_ = now_ + settings_.tap_interval - 1e-6;
}

// Rises from 0 at a gauge of 0.8 or more to 1 at an empty one; a gauge of 0.4 gives 0.5. Without a
// gauge, 0.5 is assumed, which gives 0.375.
float Autopilot::ice_need() const {
    UIManager* ui = ui_.get();
    const float gauge = ui && ui->BrainScale ? ui->BrainScale->fill_amount() : 0.5f;
    // The finale needs the gauge at one half or more: the lower it is, the more ice is worth.
    return std::clamp((0.8f - gauge) / 0.8f, 0.0f, 1.0f);
}

bool Autopilot::plan_holds(float need) const {
    if (planned_at_ < 0.0 || now_ - planned_at_ >= settings_.replan_interval - 1e-6) return false;
    // Running short: less than a share of the horizon left planned (unless the plan reaches the end).
    const float left = plan_end_ - sight_.runner_distance();
    // With keep_ahead at 0.5 and a horizon of 40, the plan is renewed once less than 20 is left of
    // it.
    if (left < settings_.keep_ahead * sight_.settings().horizon && plan_end_ < sight_.path_length() - 1e-3f)
        return false;
    return std::abs(need - planned_need_) < settings_.need_step;  // else ice is worth more or less now
}

void Autopilot::replan(float need) {
    ++replans_;
    SightWeights weights;
    weights.coin = 1.0f;
    // At a need of 0.5, ice weighs 5 and fire -6.5 against 1 for a coin, so a low gauge makes the
    // plan go out of its way for ice and away from fire.
    weights.ice = 1.0f + 8.0f * need;
    weights.fire = -(1.5f + 10.0f * need);
    weights.ice_floor = 0.1f + 0.6f * need;
    weights.fire_floor = -(0.8f + 3.0f * need);

    TrackSight::Ahead& ahead = ahead_;
    sight_.ahead(weights, ahead);
    LanePlanSettings plan;
    // How far the runner can move sideways while passing one row; the floor of 1 on the speed
    // avoids a division by zero. Half of it is planned with, in columns: 2 units a row and columns
    // 0.25 apart give a max_step of 4.
    const float per_row =
        settings_.lateral_speed * sight_.settings().row_step / std::max(1.0f, sight_.runner_speed());
    plan.max_step = std::clamp(static_cast<int>(0.5f * per_row / sight_.settings().column_step), 1, 6);
    planner_.plan(ahead.grid, sight_.nearest_column(sight_.runner_offset()), ahead.pressed, plan, plan_);
    plan_distance_ = ahead.first_distance;
    plan_end_ = plan_distance_ +
                static_cast<float>(std::max(0, ahead.grid.rows() - 1)) * sight_.settings().row_step;
    planned_need_ = need;
    planned_at_ = now_;
}

// Blends between the two nearest rows: with the plan starting at 10 and rows 2 apart, distance 13
// is halfway between rows 1 and 2. Before the plan the first row counts, past it the last. An
// empty plan gives the runner's own offset, so no move is wanted.
float Autopilot::planned_offset(float distance) const {
    if (plan_.columns.empty()) return sight_.runner_offset();
    const float step = sight_.settings().row_step;
    const float at = std::max(0.0f, (distance - plan_distance_) / step);
    const std::size_t i = std::min(static_cast<std::size_t>(at), plan_.columns.size() - 1);
    const std::size_t j = std::min(i + 1, plan_.columns.size() - 1);
    const float t = std::clamp(at - static_cast<float>(i), 0.0f, 1.0f);
    return sight_.column_offset(plan_.columns[i]) * (1.0f - t) + sight_.column_offset(plan_.columns[j]) * t;
}

void Autopilot::steer(std::vector<InputEvent>& out) {
    if (!sight_.look(engine_)) {
        release(out);
        return;
    }
    // A new plan at once when the runner is off the plan (pushed, or lagged), or the plan no longer holds.
    const bool off_plan = std::abs(planned_offset(sight_.runner_distance()) - sight_.runner_offset()) > 0.25f;
    const float need = ice_need();
    // On the first frame of a pass planned_at_ is negative, so plan_holds fails and a plan is made
    // before it is followed.
    if (off_plan || !plan_holds(need)) replan(need);

    const glm::vec2 screen(engine_.screen_size());
    if (!held_) {
        // A fresh grip leaves room on the side the plan heads for.
        const float heading = planned_offset(sight_.runner_distance() + 3.0f) - sight_.runner_offset();
        // Heading towards larger offsets, the grip starts left of the middle, and the other way
        // round, so the drag has further to go before the edge.
        press(free_point(heading > 0.3f ? 0.25f : heading < -0.3f ? 0.75f : 0.5f), out);
        return;  // the press itself moves nothing
    }
    const float dt = settings_.frame_seconds;
    const float next = sight_.runner_distance() + sight_.runner_speed() * dt;
    const float wanted = planned_offset(next) - sight_.runner_offset();
    const float most = std::max(kSmallestMove, settings_.lateral_speed * dt * kPixelsPerUnit);
    float px = std::clamp(wanted * kPixelsPerUnit, -most, most);
    // A move the dead zone would swallow is raised to the smallest that counts, or dropped if
    // tiny: a wanted 0.02 is 2 pixels and becomes 2.6, while 0.01 sends nothing.
    if (std::abs(px) <= kDeadZone) px = std::abs(wanted) >= 0.012f ? std::copysign(kSmallestMove, px) : 0.0f;
    if (px == 0.0f) return;
    const float x = pointer_.x + px;
    if (x < kEdge || x > screen.x - kEdge) {
        release(out);  // out of room: lift and grip again next frame
        return;
    }
    pointer_.x = x;
    out.push_back(InputEvent::pointer(InputEvent::Kind::Move, pointer_));
}

}  // namespace fr
