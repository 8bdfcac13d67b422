// The frame rules every host shares: where a pointer press goes while ads are on screen, and Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/prefs.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "session/session.hpp"

namespace fr {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary, so SDK times land on frames

SessionHooks memory_hooks() {
    SessionHooks hooks;
    hooks.make_prefs = [](Log&) { return std::make_unique<MemoryPrefsBackend>(PrefsMap{}); };
    hooks.analytics_dir = testing::TempDir();
    hooks.presenting = false;
    return hooks;
}

AdSettings exact_settings() {
    AdSettings s;
    s.start_delay_s = 0.5;
    s.load_latency_s = 1.0;
    s.fill_rate = 1.0;
    s.display_failure_rate = 0.0;
    s.ad_length_s = 30.0;
    s.close_control_after_s = 0.0;
    return s;
}

// An empty scene on a 720x1280 screen with a shown bottom banner "B" and an interstitial "I" loaded.
class SessionRules : public ::testing::Test {
protected:
    SessionRules() : session(Options{}, 1, memory_hooks()), ads(session.engine().service<AdSdk>()) {
        session.engine().log().set_echo(false);
        session.engine().add_scene([](Engine& e) { e.create_object("Settings"); });
        session.engine().load_scene_now(0);
        ads.configure(exact_settings());
        ads.set_viewer(AdSdk::Viewer::Person);
        ads.set_sdk_key("key");
        ads.initialize();
        run(0.5);
        ads.banner().create("B", AdViewPosition::BottomCenter);
        ads.banner().show("B");
        ads.interstitial().load("I");
        run(1.5);
        ads.banner().on_clicked.subscribe([this](const std::string& unit, const AdInfo&) {
            clicks.push_back("banner " + unit);
        });
        ads.interstitial().on_clicked.subscribe([this](const std::string& unit, const AdInfo&) {
            clicks.push_back("interstitial " + unit);
        });
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) session.frame(kFrame);
    }
    // The clicks the next frame's events bring, by kind.
    std::vector<std::string> take_clicks() {
        session.frame(kFrame);
        return std::exchange(clicks, {});
    }

    static constexpr glm::vec2 kOnBanner{360, 1260};
    static constexpr glm::vec2 kOnGame{360, 600};
    static constexpr glm::vec2 kOnClose{650, 70};

    Session session;
    AdSdk& ads;
    std::vector<std::string> clicks;
};

TEST_F(SessionRules, ABannerTakesOnlyThePressesThatStartOnIt) {
    using K = InputEvent::Kind;
    struct Case {
        K kind;
        glm::vec2 at;
        bool held;
        bool taken;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {K::Down, kOnBanner, false, true, {}},
        {K::Up, kOnBanner, false, true, {"banner B"}},
        {K::Up, kOnBanner, true, false, {}},  // a drag that began on the game ends there
        {K::Down, kOnGame, false, false, {}},
        {K::Up, kOnGame, false, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session.take_press(c.kind, c.at, c.held), c.taken) << c.at.y << " held " << c.held;
        EXPECT_EQ(take_clicks(), c.clicks) << c.at.y << " held " << c.held;
    }
}

TEST_F(SessionRules, AFullScreenAdTakesEveryPressAndItsCloseControlEndsIt) {
    ads.interstitial().show("I");
    run(0.5);
    ASSERT_TRUE(ads.full_screen_ad_showing());
    EXPECT_TRUE(session.take_press(InputEvent::Kind::Down, kOnBanner, false));
    EXPECT_TRUE(session.take_press(InputEvent::Kind::Up, kOnGame, true));
    // Escape does not reach the game's settings under the ad.
    session.press_escape();
    EXPECT_TRUE(session.take_press(InputEvent::Kind::Up, kOnClose, false));
    std::vector<std::string> game_clicks;
    for (int i = 0; i < 4; ++i) {
        session.frame(kFrame);
        const auto& c = session.engine().input().clicks();
        game_clicks.insert(game_clicks.end(), c.begin(), c.end());
    }
    EXPECT_FALSE(ads.full_screen_ad_showing());
    EXPECT_EQ(clicks, std::vector<std::string>{"interstitial I"});  // the tap on the ad, not the banner
    EXPECT_TRUE(game_clicks.empty());
}

TEST_F(SessionRules, EscapeClicksTheSettingsControlThatIsShowing) {
    session.press_escape();
    session.frame(kFrame);
    EXPECT_EQ(session.engine().input().clicks(), std::vector<std::string>{"Settings"});
    session.engine().create_object("SettingsClose");
    session.press_escape();
    session.frame(kFrame);
    EXPECT_EQ(session.engine().input().clicks(), std::vector<std::string>{"SettingsClose"});
}

}  // namespace
}  // namespace fr
