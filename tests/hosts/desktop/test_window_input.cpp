// The window's own input reaching the game: mouse clicks on controls, Escape for the settings panel, and
// the full-screen ad that pauses the game until its close control is pressed.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/sdk/ad_sdk.hpp"
#include "hosts/desktop/window_input.hpp"
#include "support/render_run.hpp"
#include "game/services/ad_manager.hpp"

namespace fr::test {
namespace {

// Puts one half of a key press in SDL's queue. SDL copies the event, so the local may go; the game
// sees it when it next runs.
void push_key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Sends the press and then the release, in window coordinates. Both are queued before the game
// runs again, so a whole click can arrive within one frame.
void push_click(glm::ivec2 at) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
        SDL_PushEvent(&e);
    }
}

TEST(WindowInput, EscapeAndMouseClicksReachTheGameAndAreRecorded) {
    TempDir dir;
    // The fixed seed makes the run repeatable, and the record option is what fills the recorder
    // read at the end.
    OffscreenGame g({"--seed", "5", "--record", (dir.path / "run.txt").string()});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    g.run(10);

    push_key(SDLK_ESCAPE, true);
    push_key(SDLK_ESCAPE, false);
    g.run(3);
    EXPECT_TRUE(is_active(engine, "SettingsPanel")) << "Escape opens the settings";
    EXPECT_EQ(engine.time_scale(), 0.0f);
    // The time scale is 0 at this point, so this also shows that Escape still works while the game
    // is paused.
    push_key(SDLK_ESCAPE, true);
    push_key(SDLK_ESCAPE, false);
    g.run(3);
    EXPECT_FALSE(is_active(engine, "SettingsPanel")) << "and closes them";
    EXPECT_EQ(engine.time_scale(), 1.0f);

    // A click on the gear, where the interface draws it.
    push_click(g.at("Settings", {0.5f, 0.5f}));
    g.run(3);
    EXPECT_TRUE(is_active(engine, "SettingsPanel")) << "a mouse click on the gear opens the settings";

    // Each flag stays set once a matching event is found, so neither the order nor the number of
    // events matters.
    bool down = false, up = false, escape = false, settings = false;
    for (const InputEvent& e : g.game().recorder().events()) {
        down = down || e.kind == InputEvent::Kind::Down;
        up = up || e.kind == InputEvent::Kind::Up;
        escape = escape || (e.kind == InputEvent::Kind::KeyDown && e.name == "Escape");
        // The click is recorded under the control's name, beside the raw down and up events.
        settings = settings || (e.kind == InputEvent::Kind::Click && e.name == "Settings");
    }
    EXPECT_TRUE(down && up && escape && settings) << "every applied event goes to the recorder";
}

TEST(WindowInput, AFullScreenAdPausesTheGameUntilItsCloseControlIsPressed) {
    TempDir dir;
    const auto config = dir.path / "ads.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the game below reads it.
    std::ofstream(config) << R"({"fill_rate": 1, "display_failure_rate": 0, "close_control_after_s": 1.0})";
    OffscreenGame g({"--seed", "5", "--ad-config", config.string()});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    AdSdk& ads = engine.service<AdSdk>();
    g.run(240);  // the SDK starts and loads its first interstitial
    ASSERT_NE(AdManager::ins.get(), nullptr);
    AdManager::ins->ShowInterstitial();
    // The ad need not appear at once, so the wait allows a few frames and fails the test if they
    // run out.
    ASSERT_TRUE(g.run_until([&] { return ads.full_screen_ad_showing(); }, 10));

    // Taken once the ad is up. The host goes on running behind the ad while the engine's own count
    // must stand still.
    const int frames = engine.frame_count();
    ASSERT_TRUE(g.run_until([&] { return ads.full_screen_overlay()->close_visible; }, 120));
    EXPECT_EQ(engine.frame_count(), frames) << "the game waits behind the ad";
    g.keep("ad");
    const glm::vec3 card = g.picture().mean(85, 460, 3);  // inside the card, beside its caption
    EXPECT_GT(card.b, card.r + 80) << "the ad's card covers the game";
    // The same layout function gives the place to sample and to press, so no pixel position for
    // the control is written down here.
    const AdLayout layout = ad_layout(glm::vec2(engine.screen_size()));
    const glm::vec2 close = (layout.close_min + layout.close_max) * 0.5f;
    const glm::vec3 control = g.picture().mean(static_cast<int>(close.x), static_cast<int>(close.y + 20), 2);
    // A sum above 600 means the three channels average more than 200, a nearly white spot.
    EXPECT_GT(control.r + control.g + control.b, 600) << "the close control shows";

    // Mouse events carry window coordinates, while the layout works in the engine's screen size,
    // so the point has to be converted.
    push_click(glm::ivec2(g.game().to_window(close)));
    g.run(3);
    EXPECT_FALSE(ads.full_screen_ad_showing()) << "pressing it closes the ad";
    EXPECT_GT(engine.frame_count(), frames) << "and the game goes on";
}

}  // namespace
}  // namespace fr::test

namespace fr {
namespace {

// Follows two fingers frame by frame. 7 and 9 are finger ids, not positions in the list: touches
// are numbered in the order the fingers came down.
TEST(TouchList, EveryFingerIsInTheTouchListWithItsPhase) {
    Engine engine;
    engine.log().set_echo(false);
    TouchList& fingers = engine.service<TouchList>();
    // One finger alone: the pointer's own events drive touch 0, the list is left to them.
    fingers.finger_down(7, {100, 200});
    engine.frame(1.0f / 60);
    EXPECT_EQ(engine.input().touch_count(), 0) << "no pointer event was sent, and one finger sets no list";

    // The second finger brings the list into use, and the first, already down, joins it as
    // Stationary because it has not moved since the last frame.
    fingers.finger_down(9, {300, 400});
    engine.frame(1.0f / 60);
    ASSERT_EQ(engine.input().touch_count(), 2);
    EXPECT_EQ(engine.input().touch(0).position, glm::vec2(100, 200)) << "touch 0 is the first finger";
    EXPECT_EQ(engine.input().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(engine.input().touch(1).phase, TouchPhase::Began);

    // From (300, 400) to (310, 380) gives the delta (10, -20) checked below.
    fingers.finger_move(9, {310, 380});
    // A lifted finger is still listed for one frame as Ended, so the game can notice the release
    // before the entry goes.
    fingers.finger_up(7, {100, 200});
    engine.frame(1.0f / 60);
    ASSERT_EQ(engine.input().touch_count(), 2);
    EXPECT_EQ(engine.input().touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(engine.input().touch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(engine.input().touch(1).delta, glm::vec2(10, -20));

    // Finger 9 is alone now but stays in the list, unlike the single finger at the start, and it
    // moves down from touch 1 to touch 0.
    engine.frame(1.0f / 60);
    ASSERT_EQ(engine.input().touch_count(), 1) << "an ended finger leaves the list";
    EXPECT_EQ(engine.input().touch(0).phase, TouchPhase::Stationary);
}

}  // namespace
}  // namespace fr
