/*
 * Checks where interface elements end up on the screen. Rectangles are placed under a canvas by
 * anchors, pivot, offset and size, layout() turns them into screen pixels for a given screen size,
 * and the results are compared with worked positions. Canvas units have their origin in the centre
 * with y up, while screen pixels start at the top left with y down, so vertical values flip
 * between the two. Further tests cover safe-area insets, readable captions, the link between
 * anchored and local positions, waking and copying, and hit tests.
 */
#include <cmath>
#include <functional>

#include "engine/ui/layout.hpp"
#include "engine/ui/safe_area.hpp"
#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

namespace fr::test {
namespace {

using LayoutTest = UiTest;

// The result points into the given vector, so that vector must be kept in a variable while the
// pointer is used. Null means no element has that name.
const UiElement* find(const std::vector<UiElement>& elements, const std::string& name) {
    for (const auto& e : elements) {
        if (e.object->name() == name) return &e;
    }
    return nullptr;
}

// The reference size is 720 x 1280. A match of 0 uses the width ratio, 1 uses the height ratio,
// and values between blend them as powers: 1440 x 1280 has ratios 2 and 1, so a match of 0.5 gives
// 2^0.5 * 1^0.5, the square root of 2.
TEST_F(LayoutTest, CanvasScalesByMatchingWidthOrHeight) {
    Canvas& canvas = make_canvas();
    const struct {
        glm::vec2 screen;
        float match, scale;
    } cases[] = {
        {{720, 1280}, 0.5f, 1.0f},
        {{1440, 2560}, 0.5f, 2.0f},
        {{1440, 1280}, 0.0f, 2.0f},
        {{1440, 1280}, 1.0f, 1.0f},
        {{1440, 1280}, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scale_factor(c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        const glm::vec2 px = canvas.reference_to_screen({100, 200}, c.screen);
        const glm::vec2 back = canvas.screen_to_reference(px, c.screen);
        EXPECT_NEAR(back.x, 100, 1e-3f);
        EXPECT_NEAR(back.y, 200, 1e-3f);
    }
    // A degenerate screen counts as 1 x 1 pixels, never as a division by zero.
    EXPECT_GT(canvas.scale_factor({0, -5}), 0.0f);
    EXPECT_TRUE(std::isfinite(canvas.screen_to_reference({3, 4}, {0, 0}).x));
    // Centre origin, y up -> top-left origin, y down.
    canvas.matchWidthOrHeight = 0.5f;
    EXPECT_EQ(canvas.reference_to_screen({0, 0}, {720, 1280}), glm::vec2(360, 640));
    EXPECT_EQ(canvas.reference_to_screen({-360, 640}, {720, 1280}), glm::vec2(0, 0));
}

// Rectangles at two screens; the second is taller than the reference shape, so the canvas grows to
// 720 x 1600 units and top- and bottom-anchored elements follow their edges.
TEST_F(LayoutTest, RectanglesFollowAnchorsPivotSizeAndScaleAtTwoScreens) {
    Canvas& canvas = make_canvas();
    // Only the width counts now, so 1440 x 3200 has scale 1440 / 720 = 2.
    canvas.matchWidthOrHeight = 0.0f;
    GameObject& root = canvas.game_object();
    centred("centre", root, {0, 0}, {100, 50});
    // Anchor and pivot are both the top-left corner, so the offset (10, -20) means 10 right and 20
    // down: pixel (10, 20) at scale 1 and (20, 40) at scale 2.
    element("topLeft", root, {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50});
    // With spread anchors the size is added to the anchored span. Here -40 around a central pivot
    // leaves a margin of 20 on each side, giving x from 20 to 700 on a 720 wide screen.
    element("stretch", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
    // The local scale grows the rectangle about its pivot. The bottom-right corner stays at (710,
    // 1270) while the 100 unit square covers 200 units, so its top-left corner is (510, 1070).
    element("scaledBottomRight", root, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100})
        .transform()
        .set_local_scale({2, 2, 1});
    GameObject& panel = element("panel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).game_object();
    // Its anchors refer to the panel's rectangle; the panel fills the canvas, so this lands in the
    // screen's top-right corner.
    element("cornerOfPanel", panel, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});

    const struct {
        const char* name;
        glm::vec2 min_a, max_a;  // at 720 x 1280
        glm::vec2 min_b, max_b;  // at 1440 x 3200
    } cases[] = {
        {"centre", {310, 615}, {410, 665}, {620, 1550}, {820, 1650}},
        {"topLeft", {10, 20}, {110, 70}, {20, 40}, {220, 140}},
        {"stretch", {20, 20}, {700, 1260}, {40, 40}, {1400, 3160}},
        {"scaledBottomRight", {510, 1070}, {710, 1270}, {1020, 2780}, {1420, 3180}},
        {"cornerOfPanel", {670, 0}, {720, 50}, {1340, 0}, {1440, 100}},
    };
    const auto at_a = layout(canvas, {720, 1280});
    const auto at_b = layout(canvas, {1440, 3200});
    for (const auto& c : cases) {
        const UiElement* a = find(at_a, c.name);
        const UiElement* b = find(at_b, c.name);
        ASSERT_TRUE(a && b) << c.name;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(a->screen_min[i], c.min_a[i], 1e-3f) << c.name;
            EXPECT_NEAR(a->screen_max[i], c.max_a[i], 1e-3f) << c.name;
            EXPECT_NEAR(b->screen_min[i], c.min_b[i], 1e-3f) << c.name;
            EXPECT_NEAR(b->screen_max[i], c.max_b[i], 1e-3f) << c.name;
        }
    }
    // Anchored positions survive the change of screen.
    EXPECT_EQ(root.find_child("topLeft")->get_component<RectTransform>()->anchored_position(),
              glm::vec2(10, -20));
    // Drawing order: parents before children, siblings in order.
    ASSERT_EQ(at_a.size(), 6u);
    // The list holds the six elements without the canvas object itself, so the panel, fifth to be
    // made, has index 4 and its child follows it.
    EXPECT_EQ(at_a[4].object->name(), "panel");
    EXPECT_EQ(at_a[5].object->name(), "cornerOfPanel");
}

TEST_F(LayoutTest, ElementsWithASafeAreaKeepClearOfTheInsetsAndBackdropsDoNot) {
    Canvas& canvas = make_canvas();
    canvas.matchWidthOrHeight = 0.0f;
    GameObject& root = canvas.game_object();
    element("backdrop", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // A SafeArea on an element with point anchors moves it clear of the inset. Without one its top
    // is 1280 - 10 - 80 = 1190; a bottom inset of 102 makes that 1088.
    element("bottomLeft", root, {0, 0}, {0, 0}, {0, 0}, {20, 10}, {200, 80})
        .game_object()
        .add_component<SafeArea>();
    GameObject& safe = element("safePanel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).game_object();
    safe.add_component<SafeArea>();
    // The hint has no SafeArea of its own and clears the inset because its parent's rectangle
    // shrinks. Insets are screen pixels and are not scaled: at scale 2 the top is 3200 - 204 - 2 *
    // (30 + 60) = 2816.
    element("hint", safe, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {400, 60});

    const struct {
        glm::vec2 screen;
        glm::vec4 insets;  // top, right, bottom, left (screen pixels)
        glm::vec2 bottom_left_min, hint_min, safe_max;
    } cases[] = {
        {{720, 1280}, {0, 0, 0, 0}, {20, 1190}, {160, 1190}, {720, 1280}},
        {{720, 1280}, {0, 0, 102, 0}, {20, 1088}, {160, 1088}, {720, 1178}},
        {{1440, 3200}, {40, 0, 204, 0}, {40, 2816}, {320, 2816}, {1440, 2996}},  // twice the scale
    };
    for (const auto& c : cases) {
        events().set_safe_insets(c.insets);
        const auto shown = layout(canvas, c.screen);
        const UiElement* backdrop = find(shown, "backdrop");
        const UiElement* bottom_left = find(shown, "bottomLeft");
        const UiElement* hint = find(shown, "hint");
        const UiElement* panel = find(shown, "safePanel");
        ASSERT_TRUE(backdrop && bottom_left && hint && panel);
        EXPECT_EQ(backdrop->screen_max, c.screen) << "the backdrop still covers the whole screen";
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(bottom_left->screen_min[i], c.bottom_left_min[i], 1e-2f) << c.insets.z;
            EXPECT_NEAR(hint->screen_min[i], c.hint_min[i], 1e-2f) << c.insets.z;
            EXPECT_NEAR(panel->screen_max[i], c.safe_max[i], 1e-2f) << c.insets.z;
        }
        // The top inset pushes the panel's upper edge down by the same number of pixels.
        EXPECT_NEAR(panel->screen_min.y, c.insets.x, 1e-2f);
    }
}

TEST_F(LayoutTest, ShownControlsAreTheCaptionsAPlayerCanRead) {
    // The money counter lays its count over the caption and fades the caption out while it counts.
    Canvas& canvas = make_canvas();
    GameObject& root = canvas.game_object();
    auto caption = [&](const std::string& name, const std::string& words, float alpha) {
        // The captions share one place on purpose: overlap does not remove a caption from the
        // list, but zero alpha or empty text does.
        Text& text = element(name, root, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 60})
                         .game_object()
                         .add_component<Text>();
        text.text = words;
        text.color.a = alpha;
    };
    caption("visible", "120", 1.0f);
    caption("faded", "120", 0.0f);
    caption("empty", "", 1.0f);
    const auto shown = shown_controls(canvas, {720, 1280});
    EXPECT_TRUE(find(shown, "visible"));
    EXPECT_FALSE(find(shown, "faded"));
    EXPECT_FALSE(find(shown, "empty"));
}

TEST_F(LayoutTest, AnchoredPositionIsLocalPositionRelativeToTheAnchorPoint) {
    Canvas& canvas = make_canvas();
    RectTransform& rect =
        element("badge", canvas.game_object(), {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50});
    // The canvas's top-left corner is (-360, 640) from its centre; adding the offset (10, -20)
    // gives (-350, 620).
    EXPECT_EQ(rect.transform().local_position(), glm::vec3(-350, 620, 0));

    // A world-position tween moves the Transform; the anchored position reads the move.
    rect.transform().set_position({0, 0, 0});
    // The anchored position is the local position minus the anchor point: 0 - (-360) = 360 and 0 -
    // 640 = -640.
    EXPECT_EQ(rect.anchored_position(), glm::vec2(360, -640));
    rect.anchored_position_setter()({5, 5});
    EXPECT_EQ(rect.transform().position(), glm::vec3(-355, 645, 0));
    EXPECT_EQ(rect.anchored_position_getter()(), glm::vec2(5, 5));

    rect.set_rotation_z(-10);
    // Angles read back within one positive turn, so -10 comes out as 350.
    EXPECT_NEAR(rect.rotation_z(), 350, 1e-3f);
}

// The anchor point is measured from the parent's origin, so a top-right anchor gives half the
// parent's size: (100, 50) for the 200 x 100 panel. A parent without a rectangle gives (0, 0). The
// steps run in order and each builds on the state left by the one before.
TEST_F(LayoutTest, AnchorPointFollowsEveryChangeOfWhatTheElementSitsIn) {
    Canvas& canvas = make_canvas();
    GameObject& panel = centred("panel", canvas.game_object(), {0, 0}, {200, 100}).game_object();
    GameObject& plain = engine.create_object("plain", &canvas.game_object());
    RectTransform& badge = element("badge", panel, {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // Filled in by the fourth step and used by the fifth, which is why the lambdas capture it by
    // reference.
    RectTransform* plain_rect = nullptr;
    const struct {
        const char* change;
        std::function<void()> apply;
        glm::vec2 anchor;  // the parent rectangle's top-right corner
    } steps[] = {
        {"under the panel", [] {}, {100, 50}},
        {"moved to the canvas", [&] { badge.transform().set_parent(&canvas.transform()); }, {360, 640}},
        {"moved under a plain object", [&] { badge.transform().set_parent(&plain.transform()); }, {0, 0}},
        {"the plain object gets a rectangle", [&] { plain_rect = &plain.add_component<RectTransform>(); },
         {50, 50}},
        {"that rectangle is destroyed", [&] { engine.destroy(*plain_rect); }, {0, 0}},
    };
    for (const auto& step : steps) {
        step.apply();
        EXPECT_EQ(badge.anchor_point(), step.anchor) << step.change;
    }
}

TEST_F(LayoutTest, AuthoredPositionIsAppliedAtAwakeAndCopiesKeepTheirPose) {
    Canvas& canvas = make_canvas();
    // As the scene loader builds: fields set inside a batch, awake afterwards.
    engine.begin_batch();
    GameObject& holder = engine.create_object("holder", &canvas.game_object());
    auto& authored = holder.add_component<RectTransform>();
    // Both anchors are the top-right corner, (360, 640) from the canvas centre, so the awake at
    // the end of the batch must place the element at (360 - 50, 640 - 60) = (310, 580).
    authored.anchorMin = authored.anchorMax = {1, 1};
    authored.anchoredPosition = {-50, -60};
    engine.end_batch();
    EXPECT_EQ(authored.transform().local_position(), glm::vec3(310, 580, 0));
    EXPECT_EQ(authored.anchored_position(), glm::vec2(-50, -60));

    // A copy of a live element placed by world position stays where it was put.
    GameObject& copy = engine.instantiate(holder, {1, 2, 0}, glm::quat(1, 0, 0, 0), &canvas.transform());
    // If the copy's awake applied the authored anchored position again, the copy would jump away
    // from (1, 2).
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 0));

    // A template that never woke hands its authored layout to its copies.
    GameObject& shelf = engine.create_object("shelf", &canvas.game_object());
    // Under an inactive parent the template does not wake when the batch ends, so its anchored
    // position is still only an authored field.
    shelf.set_active(false);
    engine.begin_batch();
    GameObject& tmpl = engine.create_object("coin", &shelf);
    tmpl.add_component<RectTransform>().anchoredPosition = {250, -350};
    engine.end_batch();
    GameObject& coin = engine.instantiate_local(tmpl, canvas.transform());
    EXPECT_EQ(coin.get_component<RectTransform>()->anchored_position(), glm::vec2(250, -350));
    // The copy wakes under the active canvas. Its default anchors are at the centre, so the local
    // position equals the anchored one.
    EXPECT_EQ(coin.transform().local_position(), glm::vec3(250, -350, 0));
}

TEST_F(LayoutTest, HitTestUsesTheRotatedRectangle) {
    Canvas& canvas = make_canvas();
    RectTransform& bar = centred("bar", canvas.game_object(), {0, 0}, {200, 20});
    // In pixels the flat bar covers 260 to 460 by 630 to 650, which holds (440, 640) but not (360,
    // 560). Turned by 90 degrees it covers 350 to 370 by 540 to 740, and the answers swap.
    const glm::vec2 above{360, 640 - 80}, right{360 + 80, 640};
    const auto flat_all = layout(canvas, {720, 1280});
    const UiElement* flat = find(flat_all, "bar");
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->contains(right));
    EXPECT_FALSE(flat->contains(above));
    bar.set_rotation_z(90);
    const auto turned_all = layout(canvas, {720, 1280});
    const UiElement* turned = find(turned_all, "bar");
    ASSERT_NE(turned, nullptr);
    EXPECT_FALSE(turned->contains(right));
    EXPECT_TRUE(turned->contains(above));
}

}  // namespace
}  // namespace fr::test
