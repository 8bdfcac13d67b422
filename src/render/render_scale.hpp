// RenderScale: how many pixels the 3D scene is drawn at, per CSS pixel of the page, chosen to hold 60
// frames a second on a phone.
//
// The scale starts at the cap (the device pixel ratio, at most 2: past that a phone spends its fill rate
// on detail nobody sees) and moves between fixed steps of the cap. It looks at frames in windows of 30:
// a window whose frames came more than 10 % late (slower than about 54 fps) takes one step down at once;
// it takes four windows in a row on time with the frame's own work under half its budget to step up
// again, so a scale that only just holds does not bounce. The interface is not drawn through it: it stays
// at the screen's own resolution. Given the same frame times it makes the same choices; it only decides
// how the scene is drawn, never what the game does.
#pragma once

#include <array>
#include <cstddef>

namespace fr {

class RenderScale {
public:
    static constexpr float kCap = 2.0f;
    static constexpr int kWindow = 30;
    static constexpr int kWindowsToRaise = 4;
    static constexpr double kBudgetMs = 1000.0 / 60.0;
    // Fractions of the cap, highest first.
    static constexpr std::array<float, 5> kSteps{1.0f, 0.85f, 0.7f, 0.6f, 0.5f};

    explicit RenderScale(float device_pixel_ratio = 1.0f);

    // A new device pixel ratio (the page moved to another screen, or zoomed): back to the top step.
    void set_device_pixel_ratio(float ratio);
    // One drawn frame: the time since the previous one and the time this frame's own work took.
    void frame(double interval_ms, double work_ms);

    // Scene pixels per CSS pixel.
    float scale() const { return cap() * kSteps[step_]; }
    // Scene pixels per canvas (device) pixel, at most 1.
    float fraction() const { return scale() / ratio_; }
    float cap() const;
    std::size_t step() const { return step_; }

private:
    float ratio_ = 1.0f;
    std::size_t step_ = 0;
    int frames_ = 0;
    double interval_sum_ = 0, work_sum_ = 0;
    int windows_with_headroom_ = 0;
};

}  // namespace fr
