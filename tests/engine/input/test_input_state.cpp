/*
 * Checks how InputState turns a stream of events into state that game code can poll once per
 * frame. The frame() helper first calls begin_frame and then applies the events in order, so edges
 * read after it belong to that frame alone. Held state and pointer position carry over between
 * frames, while edges, clicks and ended touches are dropped by the next begin_frame. The last two
 * tests leave this plain path: one supplies the touch list directly, the other compares a silent
 * reset with replayed release events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.hpp"

namespace fr {
namespace {

using Kind = InputEvent::Kind;

InputEvent ev(Kind kind, float x = 0, float y = 0) {
    return {0, kind, x, y, {}};
}
// Also builds Click events, whose name is what clicks() later returns.
InputEvent key(Kind kind, const char* name) {
    return {0, kind, 0, 0, name};
}

// Runs one frame: begin_frame, then the events.
void frame(InputState& in, const std::vector<InputEvent>& events) {
    // begin_frame clears the edges of the frame before, so calling it after the events would wipe
    // what they just set.
    in.begin_frame();
    for (const auto& e : events) in.apply(e);
}

TEST(InputState, PointerEdgesWithinOneFrame) {
    struct Case {
        const char* what;
        bool held_before;
        std::vector<InputEvent> events;
        // held is the state after the last event; the two edges record that a press or release
        // happened at some point in the frame.
        bool went_down, held, went_up;
    };
    // A press and release inside one frame must give both edges although held ends false;
    // otherwise a tap shorter than a frame would be lost.
    const std::vector<Case> cases = {
        {"press", false, {ev(Kind::Down, 1, 2)}, true, true, false},
        {"release", true, {ev(Kind::Up, 1, 2)}, false, false, true},
        {"press and release", false, {ev(Kind::Down, 1, 2), ev(Kind::Up, 1, 2)}, true, false, true},
        {"release and press again", true, {ev(Kind::Up, 1, 2), ev(Kind::Down, 3, 4)}, true, true, true},
        {"move while not held", false, {ev(Kind::Move, 5, 6)}, false, false, false},
        {"move while held", true, {ev(Kind::Move, 5, 6)}, false, true, false},
        {"nothing while held", true, {}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputState in;
        // The earlier press gets a frame of its own, so its edge is gone when the case's events
        // run. That is why "move while held" expects no went_down.
        if (c.held_before) frame(in, {ev(Kind::Down, 0, 0)});
        frame(in, c.events);
        EXPECT_EQ(in.pointer_went_down(), c.went_down);
        EXPECT_EQ(in.pointer_held(), c.held);
        EXPECT_EQ(in.pointer_went_up(), c.went_up);
        // The edges last one frame only.
        frame(in, {});
        EXPECT_FALSE(in.pointer_went_down());
        EXPECT_FALSE(in.pointer_went_up());
        // Held is a level rather than an edge, so an empty frame leaves it as the last event did.
        EXPECT_EQ(in.pointer_held(), c.held);
    }
}

TEST(InputState, MoveWhileNotHeldOnlyMovesThePosition) {
    InputState in;
    frame(in, {ev(Kind::Move, 30, 40)});
    EXPECT_EQ(in.pointer_position(), glm::vec2(30, 40));
    // Hovering moves the pointer but makes no touch; that takes a Down.
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_FALSE(in.pointer_went_down() || in.pointer_held() || in.pointer_went_up());
}

TEST(InputState, TouchZeroFollowsThePointerAcrossFrames) {
    InputState in;
    frame(in, {ev(Kind::Down, 10, 20)});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 0);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, glm::vec2(10, 20));
    // Arriving at the press point is not movement, so the delta starts at zero.
    EXPECT_EQ(in.touch(0).delta, glm::vec2(0, 0));

    frame(in, {});
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    // Two moves in one frame add up.
    frame(in, {ev(Kind::Move, 15, 20), ev(Kind::Move, 18, 16)});
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).position, glm::vec2(18, 16));
    // Measured from where the last frame ended: (5, 0) for the first move plus (3, -4) for the
    // second gives (8, -4).
    EXPECT_EQ(in.touch(0).delta, glm::vec2(8, -4));

    frame(in, {});
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).delta, glm::vec2(0, 0));

    // The release has a position of its own, so the last step from (18, 16) to (20, 16) still
    // counts. The ended touch stays listed for this frame so that a reader can see it end.
    frame(in, {ev(Kind::Up, 20, 16)});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).delta, glm::vec2(2, 0));

    frame(in, {});
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_EQ(in.pointer_position(), glm::vec2(20, 16));
}

TEST(InputState, TouchOfAPressAndReleaseInOneFrameEndsThenGoes) {
    InputState in;
    frame(in, {ev(Kind::Down, 1, 1), ev(Kind::Move, 4, 1)});
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);  // a move in the press frame keeps Began
    // Counted from the press point: 4 - 1 = 3.
    EXPECT_EQ(in.touch(0).delta, glm::vec2(3, 0));

    frame(in, {ev(Kind::Up, 4, 1), ev(Kind::Down, 9, 9)});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);  // the new press replaces the ended touch
    EXPECT_EQ(in.touch(0).position, glm::vec2(9, 9));

    // The pointer is still held from the frame before, so this Down arrives with no Up in between;
    // the Up that follows decides the phase.
    frame(in, {ev(Kind::Down, 2, 2), ev(Kind::Up, 2, 2)});
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    frame(in, {});
    EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputState, TouchOutOfRangeIsEmpty) {
    InputState in;
    frame(in, {ev(Kind::Down, 7, 7)});
    // With one touch down, index 1 is the first past the end. Each bad index gives a default touch
    // at the origin instead of the real one at (7, 7).
    for (int i : {-1, 1, 100}) {
        EXPECT_EQ(in.touch(i).position, glm::vec2(0, 0));
        EXPECT_EQ(in.touch(i).phase, TouchPhase::Began);
    }
}

TEST(InputState, KeysHaveEdgesAndAreCaseSensitive) {
    InputState in;
    frame(in, {key(Kind::KeyDown, "A"), key(Kind::KeyDown, "Space"), key(Kind::KeyUp, "Space")});
    EXPECT_TRUE(in.key_went_down("A"));
    EXPECT_TRUE(in.key_held("A"));
    EXPECT_FALSE(in.key_held("a"));
    EXPECT_FALSE(in.key_went_down("a"));
    EXPECT_TRUE(in.key_went_down("Space"));
    EXPECT_TRUE(in.key_went_up("Space"));
    EXPECT_FALSE(in.key_held("Space"));

    frame(in, {});
    EXPECT_FALSE(in.key_went_down("A"));
    // Holding needs no repeated KeyDown; it lasts until the KeyUp.
    EXPECT_TRUE(in.key_held("A"));
    EXPECT_FALSE(in.key_went_up("Space"));

    frame(in, {key(Kind::KeyUp, "A")});
    EXPECT_TRUE(in.key_went_up("A"));
    EXPECT_FALSE(in.key_held("A"));
}

TEST(InputState, ClicksKeepOrderForOneFrame) {
    InputState in;
    // The second "Play" must not be merged with the first: clicks are a list in order of arrival,
    // not a set.
    frame(in, {key(Kind::Click, "Play"), key(Kind::Click, "Settings"), key(Kind::Click, "Play")});
    EXPECT_EQ(in.clicks(), (std::vector<std::string>{"Play", "Settings", "Play"}));
    frame(in, {});
    EXPECT_TRUE(in.clicks().empty());
}

TEST(InputState, SetTouchesTakesOverTheTouchList) {
    InputState in;
    in.begin_frame();
    in.set_touches({{3, {1, 1}, {0, 0}, TouchPhase::Began}, {5, {2, 2}, {0, 0}, TouchPhase::Ended}});
    in.apply(ev(Kind::Down, 50, 50));  // the window also drives the pointer; it must not clobber the list
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).finger_id, 3);
    EXPECT_TRUE(in.pointer_went_down());

    // Supplied touches age as the pointer's own does: finger 5 had ended and is dropped, finger 3
    // goes from Began to Stationary.
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    // After a reset the pointer drives touch 0 again.
    in.reset();
    frame(in, {ev(Kind::Down, 8, 8)});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 0);
}

TEST(InputState, ResetReleasesSilentlyAndReleaseEventsReleaseWithEdges) {
    InputState in;
    frame(in, {ev(Kind::Down, 4, 5), key(Kind::KeyDown, "Left"), key(Kind::KeyDown, "Z")});

    // A copy, so that the same held pointer and keys can be let go both ways: by events here, by
    // reset() below.
    InputState replayed = in;
    const auto release = replayed.release_events();
    frame(replayed, release);
    EXPECT_TRUE(replayed.pointer_went_up());
    EXPECT_FALSE(replayed.pointer_held());
    EXPECT_TRUE(replayed.key_went_up("Left"));
    EXPECT_TRUE(replayed.key_went_up("Z"));
    EXPECT_FALSE(replayed.key_held("Left") || replayed.key_held("Z"));
    // Nothing is held any more, so there is nothing left to release.
    EXPECT_TRUE(replayed.release_events().empty());

    in.reset();
    EXPECT_FALSE(in.pointer_held() || in.pointer_went_down() || in.pointer_went_up());
    EXPECT_FALSE(in.key_held("Left") || in.key_went_down("Left") || in.key_went_up("Left"));
    EXPECT_EQ(in.touch_count(), 0);
    // reset() lets go of everything held but keeps the last pointer position.
    EXPECT_EQ(in.pointer_position(), glm::vec2(4, 5));
}

}  // namespace
}  // namespace fr
