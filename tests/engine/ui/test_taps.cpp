/*
 * Checks which control a pointer tap reaches. Pointer events are queued at screen pixels and
 * handled by the next frame, where the event system hit-tests them against the laid-out elements.
 * The Probe on the "Play" button records a call when the tap counts as a click, so the tests vary
 * the positions, what lies on top and the screen size.
 */
#include "ui_fixture.hpp"

namespace fr::test {
namespace {

// A 200 x 100 button "Play" in the middle of a 720 x 1280 screen: pixels (260..460, 590..690).
class TapTest : public UiTest {
protected:
    TapTest() : canvas(make_canvas()), play(button("Play", canvas.game_object(), {0, 0}, {200, 100})) {}

    // Each event gets its own frame, so the press, the move and the release are seen as separate
    // steps.
    void tap(glm::vec2 down, glm::vec2 up) {
        press(down);
        frame();
        move(up);
        frame();
        release(up);
        frame();
    }

    // This must stay declared before play, whose initialiser uses it: members are initialised in
    // declaration order.
    Canvas& canvas;
    Button& play;
    const glm::vec2 inside{300, 600}, elsewhere{600, 1100};
};

TEST_F(TapTest, ATapOverAButtonClicksItAndAMovedOffTapDoesNot) {
    const struct {
        glm::vec2 down, up;
        bool clicks;
    } cases[] = {
        {{300, 600}, {450, 680}, true},    // moved but stayed on the button
        {{300, 600}, {600, 1100}, false},  // moved off
        {{600, 1100}, {300, 600}, false},  // moved on
    };
    for (const auto& c : cases) {
        Probe::calls.clear();
        // An earlier click leaves the button selected, which would spoil the cases that expect no
        // selection.
        events().set_selected(nullptr);
        tap(c.down, c.up);
        EXPECT_EQ(Probe::calls.size(), c.clicks ? 1u : 0u) << c.down.x << "," << c.down.y;
        EXPECT_EQ(events().current_selected(), c.clicks ? &play.game_object() : nullptr);
    }
}

TEST_F(TapTest, WhatLiesOnTopDecidesWhereTheTapGoes) {
    enum Overlay { Panel, Label, PassiveImage, ChildIcon, DeadButton };
    const struct {
        Overlay overlay;
        bool clicks_play;
    } cases[] = {{Panel, false}, {Label, true}, {PassiveImage, true}, {ChildIcon, true}, {DeadButton, false}};
    for (const auto& c : cases) {
        // An overlay on the canvas is a later sibling of the button and so lies on top. An icon
        // inside the button also covers it, but its hit passes up to the button. A button that is
        // not interactable still stops the tap.
        GameObject& parent = c.overlay == ChildIcon ? play.game_object() : canvas.game_object();
        GameObject& over = centred("over", parent, {0, 0}, {400, 400}).game_object();
        if (c.overlay == Label) over.add_component<Text>().text = "Play";
        if (c.overlay != Label) over.add_component<Image>();
        if (c.overlay == PassiveImage) over.get_component<Image>()->raycastTarget = false;
        if (c.overlay == DeadButton) over.add_component<Button>().interactable = false;
        Probe::calls.clear();
        tap(inside, inside);
        EXPECT_EQ(Probe::calls.size(), c.clicks_play ? 1u : 0u) << "overlay " << c.overlay;
        engine.destroy(over);
        frame();
    }
}

TEST_F(TapTest, PointerOverUiIsTrueOnlyOnAPressOverARaycastTarget) {
    press(inside);
    frame();
    EXPECT_TRUE(events().pointer_over_ui());
    frame();
    EXPECT_FALSE(events().pointer_over_ui());  // held, not pressed this frame
    // Both events are handled in the same frame; the new press lies off the button, so the answer
    // is false.
    release(inside);
    press(elsewhere);
    frame();
    EXPECT_FALSE(events().pointer_over_ui());
}

TEST_F(TapTest, HitTestsUseTheEventSystemsScreenSize) {
    // At twice the size the button covers pixels 520..920 x 1180..1380.
    const glm::vec2 p{900, 1200};
    // On the default 720 x 1280 screen this point lies beyond the button, whose right edge is at
    // 460.
    tap(p, p);
    EXPECT_TRUE(Probe::calls.empty());
    events().set_screen_size({1440, 2560});
    tap(p, p);
    EXPECT_EQ(Probe::calls.size(), 1u);
}

}  // namespace
}  // namespace fr::test
