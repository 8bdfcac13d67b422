/*
 * Averages frame interval and work over windows of accepted frames and moves step_ at most one
 * place per window, while a changed pixel ratio restarts both the measuring and the steps.
 */
#include "render/render_scale.hpp"

#include <algorithm>
#include <cmath>

namespace fr {

namespace {
// A frame this long is a stall (a hidden tab, a garbage collection), not a sign of the scene's cost.
constexpr double kStallMs = 250.0;

// A NaN, infinite, zero or negative ratio counts as 1, which keeps fraction() from dividing by
// zero.
float sane_ratio(float ratio) {
    return std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f;
}
}  // namespace

RenderScale::RenderScale(float device_pixel_ratio) : ratio_(sane_ratio(device_pixel_ratio)) {}

float RenderScale::cap() const {
    return std::min(ratio_, kCap);
}

void RenderScale::set_device_pixel_ratio(float ratio) {
    ratio = sane_ratio(ratio);
    if (ratio == ratio_) return;
    ratio_ = ratio;
    step_ = 0;
    frames_ = 0;
    interval_sum_ = work_sum_ = 0;
    windows_with_headroom_ = 0;
}

void RenderScale::frame(double interval_ms, double work_ms) {
    if (!std::isfinite(interval_ms) || !std::isfinite(work_ms) || interval_ms <= 0 || interval_ms > kStallMs)
        return;
    interval_sum_ += interval_ms;
    work_sum_ += std::max(work_ms, 0.0);
    if (++frames_ < kWindow) return;
    const double interval = interval_sum_ / frames_, work = work_sum_ / frames_;
    frames_ = 0;
    interval_sum_ = work_sum_ = 0;
    if (interval > kBudgetMs * 1.1) {
        windows_with_headroom_ = 0;
        if (step_ + 1 < kSteps.size()) ++step_;
        return;
    }
    // On time means an average of at most 17.5 ms, with work under 8.33 ms. A window between 17.5
    // and 18.3 ms does not lower the scale, but it ends the streak.
    if (interval <= kBudgetMs * 1.05 && work < kBudgetMs * 0.5) {
        if (++windows_with_headroom_ >= kWindowsToRaise) {
            windows_with_headroom_ = 0;
            if (step_ > 0) --step_;
        }
    } else {
        windows_with_headroom_ = 0;
    }
}

}  // namespace fr
