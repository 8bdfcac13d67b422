// The 3D scene's render scale: capped near 2x, down at once when frames run long, up again only after
// lasting headroom, the same choices for the same frame times.
#include <gtest/gtest.h>

#include <vector>

#include "render/render_scale.hpp"

namespace fr {
namespace {

// Feeds `windows` windows of frames, each `interval` ms apart with `work` ms of the frame's own work.
void feed(RenderScale& scale, int windows, double interval, double work) {
    for (int i = 0; i < windows * RenderScale::kWindow; ++i) scale.frame(interval, work);
}

TEST(RenderScale, StartsAtTheDeviceRatioCappedAtTwo) {
    struct Case {
        float ratio, scale, fraction;
    };
    const Case cases[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 1.0f}, {2.625f, 2.0f, 2.0f / 2.625f},
                          {3.0f, 2.0f, 2.0f / 3.0f}, {0.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        const RenderScale s(c.ratio);
        EXPECT_FLOAT_EQ(s.scale(), c.scale) << c.ratio;
        EXPECT_FLOAT_EQ(s.fraction(), c.fraction) << c.ratio;
    }
}

TEST(RenderScale, StepsDownWhenFramesRunLongAndBackUpOnlyWithLastingHeadroom) {
    RenderScale s(2.625f);
    feed(s, 1, 25.0, 20.0);  // 40 fps: one step down after one window
    EXPECT_EQ(s.step(), 1u);
    feed(s, 10, 25.0, 20.0);  // stays slow: down to the floor and no further
    EXPECT_EQ(s.step(), RenderScale::kSteps.size() - 1);
    EXPECT_FLOAT_EQ(s.scale(), 2.0f * RenderScale::kSteps.back());
    // On time but busy (no headroom): holds.
    feed(s, 8, 16.7, 12.0);
    EXPECT_EQ(s.step(), RenderScale::kSteps.size() - 1);
    // Headroom: up one step per four windows, not sooner.
    feed(s, RenderScale::kWindowsToRaise - 1, 16.7, 4.0);
    EXPECT_EQ(s.step(), RenderScale::kSteps.size() - 1);
    feed(s, 1, 16.7, 4.0);
    EXPECT_EQ(s.step(), RenderScale::kSteps.size() - 2);
    feed(s, 40, 16.7, 4.0);
    EXPECT_EQ(s.step(), 0u);
    EXPECT_FLOAT_EQ(s.scale(), 2.0f);
}

TEST(RenderScale, AFrameRateJustHoldingDoesNotBounceAndStallsAreIgnored) {
    RenderScale s(3.0f);
    feed(s, 1, 30.0, 25.0);
    ASSERT_EQ(s.step(), 1u);
    // Alternating slightly slow and on-time windows with little headroom never climbs back.
    for (int i = 0; i < 20; ++i) {
        feed(s, 1, 17.5, 9.0);
        feed(s, 1, 16.7, 4.0);
    }
    EXPECT_EQ(s.step(), 1u);
    // A hidden tab's pause or a bad time changes nothing.
    const RenderScale before = s;
    for (double bad : {1000.0, -5.0, 0.0}) s.frame(bad, 1.0);
    EXPECT_EQ(s.step(), before.step());
}

TEST(RenderScale, TheSameFrameTimesMakeTheSameChoices) {
    std::vector<double> times;
    for (int i = 0; i < 2000; ++i) times.push_back(12.0 + (i * 7919 % 23));
    RenderScale a(2.625f), b(2.625f);
    std::vector<std::size_t> steps_a, steps_b;
    for (double t : times) {
        a.frame(t, t * 0.4);
        b.frame(t, t * 0.4);
        steps_a.push_back(a.step());
        steps_b.push_back(b.step());
    }
    EXPECT_EQ(steps_a, steps_b);
}

TEST(RenderScale, ANewDeviceRatioStartsAgainAtTheTop) {
    RenderScale s(2.0f);
    feed(s, 3, 40.0, 30.0);
    ASSERT_GT(s.step(), 0u);
    s.set_device_pixel_ratio(1.0f);
    EXPECT_EQ(s.step(), 0u);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
}

}  // namespace
}  // namespace fr
