// The portrait game screen inside windows of every shape, and the way back from window pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/letterbox.hpp"

namespace fr {
namespace {

TEST(Letterbox, FitsAndCentresThePortraitScreen) {
    struct Case {
        glm::ivec2 window;
        glm::ivec2 offset, size;
    };
    const glm::ivec2 screen(720, 1280);
    const Case cases[] = {
        {{720, 1280}, {0, 0}, {720, 1280}},     // the same shape
        {{1920, 1080}, {656, 0}, {608, 1080}},  // wide: bars left and right
        {{720, 2000}, {0, 360}, {720, 1280}},   // tall: bars above and below
        {{360, 640}, {0, 0}, {360, 640}},       // half size
        {{0, 0}, {0, 0}, {1, 1}},               // a minimised window
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::fit(c.window, screen);
        EXPECT_EQ(box.offset, c.offset) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(box.size, c.size) << c.window.x << "x" << c.window.y;
    }
}

TEST(Letterbox, MapsWindowPixelsToGamePixelsAndBack) {
    const Letterbox box = Letterbox::fit({1920, 1080}, {720, 1280});
    EXPECT_NEAR(box.to_screen({656, 0}).x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.to_screen({656 + 608, 1080}).x, 720.0f, 2.0f);
    EXPECT_NEAR(box.to_screen({656 + 608, 1080}).y, 1280.0f, 2.0f);
    const glm::vec2 centre = box.to_screen({960, 540});
    EXPECT_NEAR(centre.x, 360.0f, 1.0f);
    EXPECT_NEAR(centre.y, 640.0f, 1.0f);
    const glm::vec2 p(123.5f, 987.25f);
    const glm::vec2 back = box.to_screen(box.to_window(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    // A click on a bar lies outside the game screen.
    EXPECT_LT(box.to_screen({10, 500}).x, 0.0f);
    // GL counts viewport rows from the bottom.
    const Letterbox tall = Letterbox::fit({720, 2000}, {720, 1280});
    EXPECT_EQ(tall.gl_viewport({720, 2000}), glm::ivec4(0, 360, 720, 1280));
}

TEST(Letterbox, TheScreenGrowsInHeightWithTheWindowFrom16By9To21By9) {
    struct Case {
        glm::ivec2 window, screen;
    };
    const Case cases[] = {
        {{720, 1280}, {720, 1280}},    // 16:9
        {{1080, 1920}, {720, 1280}},   // 16:9, larger
        {{1082, 2402}, {720, 1598}},   // a 20:9 phone at DPR 2.625
        {{360, 800}, {720, 1600}},     // 20:9
        {{390, 844}, {720, 1558}},     // 19.5:9
        {{720, 1680}, {720, 1680}},    // 21:9
        {{720, 2400}, {720, 1680}},    // taller than 21:9: bars above and below
        {{1920, 1080}, {720, 1280}},   // landscape: bars at the sides
        {{0, 0}, {720, 1280}},         // minimised
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen_for_window(c.window, {720, 1280}), c.screen) << c.window.x << "x" << c.window.y;
        // The window shows the whole screen: filled edge to edge from 16:9 to 21:9.
        const Letterbox box = Letterbox::fit(c.window, c.screen);
        const float aspect = static_cast<float>(c.window.y) / static_cast<float>(std::max(c.window.x, 1));
        if (aspect >= 16.0f / 9.0f - 0.01f && aspect <= 21.0f / 9.0f + 0.01f) {
            EXPECT_LE(box.offset.x, 1) << c.window.x << "x" << c.window.y;
            EXPECT_LE(box.offset.y, 1) << c.window.x << "x" << c.window.y;
        }
    }
}

}  // namespace
}  // namespace fr
