/*
 * Drives the ad service through simulated time and checks which events come out, in which order
 * and at which frame. The fixture owns an engine, gives the service settings without chance or
 * rounding, and subscribes a recorder that turns events into short strings. A test makes a call,
 * advances whole frames, then compares and empties the recorded list, so an expectation covers
 * only what arrived since the last emptying. Calls do not raise their events on the spot; these
 * arrive in a later engine frame, which is why frames are run between a call and its check. The
 * last test builds its own engines instead, to control the seed.
 */
#include <gtest/gtest.h>

#include "engine/sdk/ad_sdk.hpp"

namespace fr {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary, so SDK times land on frames

// Baseline that tests copy and then alter by a field or two. The durations are whole numbers of
// kFrame: start delay 2 frames, load latency 4, ad length 12, close control 4, headless close 8.
// Rates are 0 or 1, so chance decides nothing until a test sets another value. A duration that is
// not a multiple of kFrame would shift the frame counts expected below.
AdSettings exact_settings() {
    AdSettings s;
    s.start_delay_s = 0.5;
    s.load_latency_s = 1.0;
    s.fill_rate = 1.0;
    s.display_failure_rate = 0.0;
    s.ad_length_s = 3.0;
    s.close_control_after_s = 1.0;
    s.headless_close_after_s = 2.0;
    s.headless_watches_to_end = true;
    return s;
}

// Records every event of the SDK as "<event> <unit> [code]".
struct Events {
    std::vector<std::string> seen;
    // The handlers keep a pointer to this recorder, so it must stay at the same address while
    // events can still arrive. The format name is copied into each handler because the local
    // string is gone by the time they run.
    void watch(FullScreenAds& ads) {
        const std::string f = ad_format_name(ads.format());
        ads.on_loaded.subscribe([this, f](const std::string& u, const AdInfo&) { add(f + ".loaded " + u); });
        ads.on_load_failed.subscribe([this, f](const std::string& u, const AdErrorInfo& e) {
            add(f + ".load_failed " + u + " " + ad_error_code_name(e.code));
        });
        ads.on_display_failed.subscribe([this, f](const std::string& u, const AdErrorInfo& e, const AdInfo&) {
            add(f + ".display_failed " + u + " " + ad_error_code_name(e.code));
        });
        ads.on_displayed.subscribe(
            [this, f](const std::string& u, const AdInfo&) { add(f + ".displayed " + u); });
        ads.on_clicked.subscribe(
            [this, f](const std::string& u, const AdInfo&) { add(f + ".clicked " + u); });
        ads.on_hidden.subscribe([this, f](const std::string& u, const AdInfo&) { add(f + ".hidden " + u); });
        ads.on_received_reward.subscribe(
            [this, f](const std::string& u, const AdReward&, const AdInfo&) { add(f + ".reward " + u); });
        ads.on_revenue_paid.subscribe(
            [this, f](const std::string& u, const AdInfo&) { add(f + ".revenue " + u); });
    }
    // Same text form for ad views, so banner and full-screen events land in one list and their
    // relative order can be compared.
    void watch(AdViews& views) {
        const std::string f = ad_format_name(views.format());
        views.on_loaded.subscribe(
            [this, f](const std::string& u, const AdInfo&) { add(f + ".loaded " + u); });
        views.on_load_failed.subscribe([this, f](const std::string& u, const AdErrorInfo& e) {
            add(f + ".load_failed " + u + " " + ad_error_code_name(e.code));
        });
        views.on_revenue_paid.subscribe(
            [this, f](const std::string& u, const AdInfo&) { add(f + ".revenue " + u); });
    }
    void add(std::string s) { seen.push_back(std::move(s)); }
    // Hands over the list and leaves an empty one behind, so the next expectation starts from
    // nothing.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

class AdSdkTest : public ::testing::Test {
protected:
    AdSdkTest() : sdk(engine.service<AdSdk>()) {
        engine.log().set_echo(false);
        sdk.configure(exact_settings());
        ev.watch(sdk.interstitial());
        ev.watch(sdk.rewarded());
        ev.watch(sdk.banner());
    }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count instead of cutting down:
        // run(1.75) gives 7.5, which becomes 7 frames.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.frame(kFrame);
    }
    // Needs the 0.5 s start delay of exact_settings(). A failed ASSERT in a helper returns from
    // the helper only; the test body goes on.
    void start_sdk() {
        sdk.set_sdk_key("key-123");
        sdk.initialize();
        run(0.5);
        ASSERT_TRUE(sdk.initialized());
    }
    // Loads an ad and drops whatever has been recorded so far, including events from earlier in
    // the test. Take the list first if those events matter.
    void load_ready(FullScreenAds& ads, const std::string& unit) {
        ads.load(unit);
        run(1.0);
        ASSERT_TRUE(ads.is_ready(unit));
        ev.take();
    }

    // Must stay declared before sdk: members are initialised in declaration order, and sdk is a
    // reference obtained from this engine.
    Engine engine;
    AdSdk& sdk;
    Events ev;
};

TEST_F(AdSdkTest, InitialisedEventComesAfterTheStartDelayAtAFrameAndOnlyOnce) {
    int inits = 0;
    sdk.on_initialized.subscribe([&](const SdkConfiguration&) { ++inits; });
    sdk.initialize();
    EXPECT_EQ(inits, 0);  // never inside the call
    engine.frame(kFrame);
    EXPECT_EQ(inits, 0);
    // The second frame brings the clock to 0.5 s, exactly the start delay.
    engine.frame(kFrame);
    EXPECT_EQ(inits, 1);
    sdk.initialize();
    run(2);
    EXPECT_EQ(inits, 1);
}

TEST_F(AdSdkTest, LoadSucceedsAfterTheLatencyAndIsDeliveredBetweenFrames) {
    start_sdk();
    sdk.interstitial().load("I");
    EXPECT_TRUE(ev.seen.empty());
    // Three frames, one short of the 1 s latency, so the next single frame must be the one that
    // delivers the result.
    run(0.75);
    EXPECT_FALSE(sdk.interstitial().is_ready("I"));
    engine.frame(kFrame);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.loaded I"});
    EXPECT_TRUE(sdk.interstitial().is_ready("I"));
    EXPECT_FALSE(sdk.rewarded().is_ready("I"));  // formats keep their own ad units
}

TEST_F(AdSdkTest, FailedLoadsNameTheirErrorCode) {
    AdSettings s = exact_settings();
    s.fill_rate = 0;
    // With one code in the table, each failed load that draws from it gives TIMEOUT, whatever the
    // random numbers are.
    s.load_errors = {{"TIMEOUT", 1}};
    sdk.configure(s);
    sdk.interstitial().load("I");  // before the SDK is initialised
    run(1);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.load_failed I NOT_INITIALIZED"});

    sdk.initialize();  // no key set
    run(0.5);
    sdk.interstitial().load("I");
    run(1);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.load_failed I INVALID_CONFIGURATION"});

    // Setting the key after initialisation is enough for the next load to get past the
    // configuration check; initialize() is not called again.
    sdk.set_sdk_key("k");
    sdk.interstitial().load("I");
    run(1);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.load_failed I TIMEOUT"});
    EXPECT_FALSE(sdk.interstitial().is_ready("I"));
}

TEST_F(AdSdkTest, ErrorCodesFollowTheirWeights) {
    AdSettings s = exact_settings();
    s.fill_rate = 0;
    sdk.configure(s);  // default weights 8 : 1 : 1
    start_sdk();
    for (int i = 0; i < 400; ++i) {
        sdk.interstitial().load("I");
        // Lets the load finish first, since a load asked for while another is under way gives no
        // result of its own.
        run(1);
    }
    std::map<std::string, int> count;
    // The code is the last word of the recorded line, so the text after the final space is the map
    // key.
    for (auto& line : ev.seen) count[line.substr(line.rfind(' ') + 1)]++;
    EXPECT_EQ(count["NO_FILL"] + count["NETWORK_ERROR"] + count["TIMEOUT"], 400);
    // Of 400 failures, weights 8 : 1 : 1 predict about 320, 40 and 40. The bounds sit well below
    // that to leave room for random spread.
    EXPECT_GT(count["NO_FILL"], 280);
    EXPECT_GT(count["NETWORK_ERROR"], 15);
    EXPECT_GT(count["TIMEOUT"], 15);
}

TEST_F(AdSdkTest, ALoadWhileLoadingOrReadyGivesOneResult) {
    start_sdk();
    sdk.interstitial().load("I");
    run(0.5);
    sdk.interstitial().load("I");
    // Long enough for a second result to show up: had the repeated call at 0.5 s started its own
    // load, it would have ended at 1.5 s.
    run(2);
    sdk.interstitial().load("I");  // ready: kept
    run(2);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.loaded I"});
    EXPECT_EQ(sdk.interstitial().loads_started("I"), 1);
    EXPECT_TRUE(sdk.interstitial().is_ready("I"));
}

TEST_F(AdSdkTest, HeadlessRewardedShowRunsDisplayedRewardHiddenInOrder) {
    start_sdk();
    load_ready(sdk.rewarded(), "R");
    sdk.rewarded().show("R");
    EXPECT_TRUE(sdk.full_screen_ad_showing());  // covers the screen at once
    EXPECT_FALSE(sdk.rewarded().is_ready("R"));
    EXPECT_TRUE(ev.seen.empty());
    run(1.75);
    EXPECT_TRUE(sdk.full_screen_ad_showing());
    // The extra parentheses are needed when a braced list contains commas, which the macro would
    // otherwise read as separate arguments.
    EXPECT_EQ(ev.take(), (std::vector<std::string>{"rewarded.displayed R", "rewarded.revenue R"}));
    run(0.25);  // closed by the headless viewer 2 s after showing
    EXPECT_FALSE(sdk.full_screen_ad_showing());
    // The viewer leaves after 2 s of a 3 s ad, yet the reward is paid because
    // headless_watches_to_end is on. The reward comes before the hidden event.
    EXPECT_EQ(ev.take(), (std::vector<std::string>{"rewarded.reward R", "rewarded.hidden R"}));
}

TEST_F(AdSdkTest, InterstitialsAndUnwatchedAdsPayNoReward) {
    AdSettings s = exact_settings();
    s.headless_watches_to_end = false;
    sdk.configure(s);
    start_sdk();
    load_ready(sdk.interstitial(), "I");
    sdk.interstitial().show("I");
    // Outlasts the 2 s headless close, so the screen is free before the rewarded ad is shown.
    run(3);
    load_ready(sdk.rewarded(), "R");
    sdk.rewarded().show("R");
    run(3);
    EXPECT_EQ(ev.take(),
              (std::vector<std::string>{"rewarded.displayed R", "rewarded.revenue R", "rewarded.hidden R"}));
}

TEST_F(AdSdkTest, DisplayFailuresUseTheAdOrNameWhyItCouldNotShow) {
    start_sdk();
    sdk.interstitial().show("I");
    run(0.25);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.display_failed I AD_NOT_READY"});

    load_ready(sdk.interstitial(), "I");
    load_ready(sdk.rewarded(), "R");
    sdk.interstitial().show("I");
    sdk.rewarded().show("R");
    run(0.25);
    EXPECT_EQ(ev.take(), (std::vector<std::string>{"interstitial.displayed I", "interstitial.revenue I",
                                                   "rewarded.display_failed R AD_ALREADY_SHOWING"}));
    // Being refused because another ad covers the screen does not use up the loaded ad, unlike the
    // display failure further down.
    EXPECT_TRUE(sdk.rewarded().is_ready("R"));  // still there for later
    run(2);

    AdSettings s = exact_settings();
    s.display_failure_rate = 1;
    sdk.configure(s);
    // Drops the events of the interstitial, which closed during the 2 s run.
    ev.take();
    sdk.rewarded().show("R");
    EXPECT_FALSE(sdk.full_screen_ad_showing());
    run(0.25);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"rewarded.display_failed R DISPLAY_FAILED"});
    EXPECT_FALSE(sdk.rewarded().is_ready("R"));
}

TEST_F(AdSdkTest, APersonClosesWithTheControlAndIsPaidOnlyForAWatchedAd) {
    // With a person as viewer the ad stays up until close_full_screen_ad() succeeds; the headless
    // 2 s close does not apply.
    sdk.set_viewer(AdSdk::Viewer::Person);
    start_sdk();
    load_ready(sdk.rewarded(), "R");
    sdk.rewarded().show("R");
    run(0.5);
    auto overlay = sdk.full_screen_overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->format, AdFormat::Rewarded);
    EXPECT_EQ(overlay->ad_unit, "R");
    EXPECT_DOUBLE_EQ(overlay->time_left, 2.5);
    EXPECT_FALSE(overlay->close_visible);
    // At 0.5 s the control is not visible yet, so closing is refused and the ad stays up. It
    // appears at 1 s.
    EXPECT_FALSE(sdk.close_full_screen_ad());
    run(0.5);
    EXPECT_TRUE(sdk.full_screen_overlay()->close_visible);
    EXPECT_TRUE(sdk.close_full_screen_ad());  // 1 s of 3: skipped
    run(0.25);
    EXPECT_EQ(ev.take(),
              (std::vector<std::string>{"rewarded.displayed R", "rewarded.revenue R", "rewarded.hidden R"}));

    load_ready(sdk.rewarded(), "R");
    sdk.rewarded().show("R");
    run(10);  // a person never times out
    // The remaining time stops at zero: 10 s into a 3 s ad it does not go negative. Closing now
    // pays the reward.
    EXPECT_DOUBLE_EQ(sdk.full_screen_overlay()->time_left, 0.0);
    sdk.click_full_screen_ad();
    EXPECT_TRUE(sdk.close_full_screen_ad());
    run(0.25);
    EXPECT_EQ(ev.take(),
              (std::vector<std::string>{"rewarded.displayed R", "rewarded.revenue R", "rewarded.clicked R",
                                        "rewarded.reward R", "rewarded.hidden R"}));
}

TEST_F(AdSdkTest, ClockRunsOnRealTimeAndTheAppClockIsNotCountedTwice) {
    engine.set_time_scale(0);  // the settings panel's pause does not stop ads
    start_sdk();
    EXPECT_DOUBLE_EQ(sdk.now(), 0.5);

    // The app pauses game frames while the ad covers the screen and drives the clock itself.
    load_ready(sdk.interstitial(), "I");
    const double t0 = sdk.now();
    sdk.interstitial().show("I");
    int real_frames = 0;
    // The frame limit ends the loop if the ad never closes, so the test fails instead of hanging.
    while (sdk.full_screen_ad_showing() && real_frames < 100) {
        sdk.real_frame(kFrame);
        ++real_frames;
    }
    EXPECT_EQ(real_frames, 8);     // the 2 s headless close
    EXPECT_TRUE(ev.seen.empty());  // events wait for the next game frame
    sdk.real_frame(kFrame);
    engine.frame(kFrame);
    // Nine real_frame() calls of 0.25 s make 2.25 s. The engine frame after them delivers the
    // waiting events but adds no time of its own.
    EXPECT_DOUBLE_EQ(sdk.now(), t0 + 2.25);
    EXPECT_EQ(ev.take(), (std::vector<std::string>{"interstitial.displayed I", "interstitial.revenue I",
                                                   "interstitial.hidden I"}));
}

TEST_F(AdSdkTest, EventsRaisedByAHandlerWaitForTheNextFrame) {
    start_sdk();
    std::vector<std::string> order;
    sdk.interstitial().on_loaded.subscribe([&](const std::string& u, const AdInfo&) {
        order.push_back("loaded");
        sdk.interstitial().show(u);  // its displayed event must not run inside this handler
        order.push_back("handler done");
    });
    sdk.interstitial().on_displayed.subscribe(
        [&](const std::string&, const AdInfo&) { order.push_back("shown"); });
    sdk.interstitial().load("I");
    run(1);
    // Both entries come from the frame that finished the load. An event raised directly by show()
    // would have put "shown" between them.
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "handler done"}));
    engine.frame(kFrame);
    EXPECT_EQ(order.back(), "shown");
}

TEST_F(AdSdkTest, HandlersOfDestroyedObjectsAreDropped) {
    start_sdk();
    auto& owner = engine.create_object("owner");
    int calls = 0;
    // Passing an owner ties the subscription to that object. It is destroyed while the load is
    // pending, and only its handler goes silent; the recorder still gets the event.
    sdk.interstitial().on_loaded.subscribe(owner, [&](const std::string&, const AdInfo&) { ++calls; });
    sdk.interstitial().load("I");
    engine.destroy(owner);
    run(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"interstitial.loaded I"});
}

TEST_F(AdSdkTest, BannerLoadsWhenCreatedAndReportsRevenueWhenVisible) {
    start_sdk();
    sdk.banner().create("B", AdViewPosition::BottomCenter);
    sdk.banner().set_background_color("B", Color{1, 1, 1, 1});
    sdk.banner().show("B");
    // Both calls come before the load ends, yet a single revenue event follows the loaded event.
    sdk.banner().show("B");  // already shown: nothing new
    EXPECT_TRUE(ev.seen.empty());
    run(1);
    EXPECT_EQ(ev.take(), (std::vector<std::string>{"banner.loaded B", "banner.revenue B"}));
    ASSERT_EQ(sdk.views().size(), 1u);
    const AdViewState v = sdk.views()[0];
    EXPECT_TRUE(v.loaded && v.shown);
    EXPECT_EQ(v.position, AdViewPosition::BottomCenter);
    EXPECT_EQ(v.background, (Color{1, 1, 1, 1}));

    sdk.banner().hide("B");
    EXPECT_FALSE(sdk.banner().view("B")->shown);
    // Showing again after a hide counts as a new appearance: revenue is reported once more,
    // without another load.
    sdk.banner().show("B");
    run(0.25);
    EXPECT_EQ(ev.take(), std::vector<std::string>{"banner.revenue B"});
}

TEST_F(AdSdkTest, TheKeyIsNeverLoggedOrRecorded) {
    sdk.set_sdk_key("secret-key-987");
    sdk.initialize();
    run(0.5);
    sdk.interstitial().load("I");
    run(1);
    for (auto& call : sdk.calls()) EXPECT_EQ(call.find("secret-key-987"), std::string::npos) << call;
    for (auto& line : engine.log().lines()) EXPECT_EQ(line.text.find("secret-key-987"), std::string::npos);
    // Compares just the last three recorded calls. The entry for the key says that it was set but
    // leaves out its value.
    const std::vector<std::string> tail(sdk.calls().end() - 3, sdk.calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"set key", "initialize", "interstitial.load I"}));
}

// Same seed, same ads; and the ads never draw from the game's own generator.
TEST(AdSdkDeterminism, SameSeedSameOutcomesAndTheGameSequenceIsUntouched) {
    // Plays one full session on a fresh engine and returns its events. The game's next random
    // number is drawn only at the end, so any draw made by the ads would have shifted it.
    auto run_once = [](std::uint64_t seed, std::uint64_t& next_game_draw) {
        EngineConfig config;
        config.seed = seed;
        Engine engine(std::move(config));
        engine.log().set_echo(false);
        auto& sdk = engine.service<AdSdk>();
        AdSettings s = exact_settings();
        s.fill_rate = 0.5;
        sdk.configure(s);
        Events ev;
        ev.watch(sdk.interstitial());
        sdk.set_sdk_key("k");
        sdk.initialize();
        for (int i = 0; i < 2; ++i) engine.frame(kFrame);
        for (int n = 0; n < 30; ++n) {
            sdk.interstitial().load("I");
            // Four frames cover the load latency; the twelve after a show outlast the 2 s close,
            // so the next round starts with a free screen.
            for (int i = 0; i < 4; ++i) engine.frame(kFrame);
            if (sdk.interstitial().is_ready("I")) {
                sdk.interstitial().show("I");
                for (int i = 0; i < 12; ++i) engine.frame(kFrame);
            }
        }
        next_game_draw = engine.random().next_u64();
        return ev.seen;
    };
    std::uint64_t a = 0, b = 0, c = 0;
    const auto first = run_once(7, a);
    EXPECT_EQ(first, run_once(7, b));
    EXPECT_NE(first, run_once(8, c));
    EXPECT_EQ(a, b);
    // The first number of a new generator with the same seed equals the one drawn after the whole
    // session, so the ads took none from it.
    EXPECT_EQ(a, Random(7).next_u64());
}

}  // namespace
}  // namespace fr
