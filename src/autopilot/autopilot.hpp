// Autopilot: an input source that plays the game as a person would, through input events only.
//
// It watches what a player sees (the interface's controls, panels and gauges, the runner and the track
// ahead, through TrackSight) and answers with pointer presses, drags and releases and clicks of named
// controls. It never writes game state, the log or the random source, so a recording of its events
// replays to the same run.
//
// A level, as it plays one: a short look, then "TapToStart"; while the runner runs, one held drag that
// follows the lane plan (re-gripped near the screen's edges); in the finale, taps fast enough to fill the
// bar; on the won panel it waits for the swinging wheel to point at the x5 band and clicks "LuckWheel",
// then "NextLevel"; on the lost panel "Retry". Presses go where no control lies under the pointer.
//
// Choices: timings are fixed (no random jitter), measured in unscaled time so that a pause does not
// confuse them; the drag moves the runner at most `lateral_speed` units a second, the rate of a quick
// thumb; clicks that change nothing are repeated after two seconds; the ice gauge sets how much ice is worth
// against fire and coins.
//
// Replanning: a plan is kept while it holds, and a new one made at once when
//   - the runner is off the plan (it was pushed, or lagged),
//   - less than `keep_ahead` of the horizon is left planned: so there is always that much track ahead
//     planned with all that stood on it in sight, and what comes into sight joins the plan in time,
//   - the gauge's need of ice moved by `need_step` or more since the plan (the weights changed enough),
//   - or the plan is `replan_interval` seconds old.
// The plan already counts on the switches it presses and the coins it takes. Watching the planned
// stretch for other changes (switches, dangers and floors there, gone or moved) made more plans and won
// no more levels, so a change unforeseen waits for one of the rules above: at most half a horizon of
// running (under two seconds at the runner's speed) or `replan_interval`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot_plan.hpp"
#include "autopilot/autopilot_view.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"

namespace fr {

class UIManager;

struct AutopilotSettings {
    bool steer = true;                // false: taps and clicks only, never a drag
    float frame_seconds = 1.0f / 60;  // the run's frame time
    float lateral_speed = 15.0f;      // units a second
    float start_delay = 0.6f;         // looking at the level before the tap to start
    float tap_interval = 0.12f;       // finale taps
    float panel_delay = 0.8f;         // reading a result panel
    float wheel_wait = 5.0f;          // at most, for the x5 band
    float next_delay = 0.8f;          // after stopping the wheel
    float replan_interval = 3.0f;  // at most this long on one plan
    float keep_ahead = 0.5f;       // a new plan once less than this share of the horizon is planned
    float need_step = 0.1f;        // or once the gauge's need of ice moved this much
    float retry_interval = 2.0f;  // a click that changed nothing is repeated
};

class Autopilot : public InputSource {
public:
    Autopilot(const Engine& engine, AutopilotSettings settings = {});

    void events_for_frame(int frame, std::vector<InputEvent>& out) override;

    const LanePlan& plan() const { return plan_; }
    float plan_distance() const { return plan_distance_; }  // where the plan's first row stands
    int replans() const { return replans_; }                 // plans made so far

private:
    void new_pass(std::vector<InputEvent>& out);
    void release(std::vector<InputEvent>& out);
    void press(glm::vec2 at, std::vector<InputEvent>& out);
    void click(const char* name, double& when, std::vector<InputEvent>& out);
    void on_panel(bool won, std::vector<InputEvent>& out);
    void tap(std::vector<InputEvent>& out);
    void steer(std::vector<InputEvent>& out);
    void replan(float need);
    bool plan_holds(float need) const;
    float ice_need() const;
    float planned_offset(float distance) const;
    // A screen point with no control under it, nearest the preferred ones.
    glm::vec2 free_point(float prefer_x) const;

    const Engine& engine_;
    AutopilotSettings settings_;
    TrackSight sight_;

    // The scene pass being played: its interface.
    Ref<UIManager> ui_;
    double now_ = 0.0;
    double pass_started_ = 0.0;
    double start_clicked_ = -1.0;
    double panel_seen_ = -1.0;
    double wheel_clicked_ = -1.0;
    double leave_clicked_ = -1.0;
    double next_tap_ = 0.0;

    bool held_ = false;
    bool tap_down_ = false;  // a finale tap whose release comes next frame
    glm::vec2 pointer_{0.0f};

    TrackSight::Ahead ahead_;  // kept, with the planner, so a plan allocates nothing
    LanePlanner planner_;
    LanePlan plan_;
    float plan_distance_ = 0.0f;  // of the plan's first row
    float plan_end_ = 0.0f;       // and of its last
    float planned_need_ = 0.0f;
    double planned_at_ = -1.0;
    int replans_ = 0;
};

}  // namespace fr
