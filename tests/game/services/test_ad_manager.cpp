/*
 * Checks how the ad manager drives the ad SDK: start-up order, retry delays, shows, reward payouts
 * and banners. The fixture loads one scene with the manager and the money store, and run() moves
 * time on in quarter-second frames. Calls on the manager go to the SDK, whose events come back to
 * the manager's handlers and leave lines in the engine's log. Tests read that log, the SDK's list
 * of calls and the manager's counters. Where a test needs loaded ads, ready() has to come first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/economy/score_manager.hpp"
#include "game/services/ad_manager.hpp"
#include "support/game_builders.hpp"
#include "support/quiet_engine.hpp"

namespace fr {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary, so timers land on frames

// Chance is taken out: the fill and display failure rates are 1 and 0, and the single load error
// makes a failed load report NO_FILL. The delays are whole numbers of frames, so events fall
// exactly on one.
AdSettings exact_settings() {
    AdSettings s;
    s.start_delay_s = 0.5;
    s.load_latency_s = 0.5;
    s.fill_rate = 1.0;
    s.display_failure_rate = 0.0;
    s.load_errors = {{"NO_FILL", 1}};
    s.headless_close_after_s = 1.0;
    s.headless_watches_to_end = true;
    return s;
}

// One scene with the ad manager and the money store, as the game's scene has them.
class AdManagerTest : public ::testing::Test {
protected:
    AdManagerTest() : sdk(engine.service<AdSdk>()) {
        sdk.configure(exact_settings());
        engine.add_scene([](Engine& e) {
            // The IOS id differs from the plain one, so a load with it would show: the tests
            // expect I, not ios-I.
            test::add_ad_manager(e, "AdManager",
                                 {.Inter = "I", .rewarded = "R", .banner = "B", .MRec = "M", .IOS_Inter = "ios-I"});
            e.create_object("ScoreManager").add_component<ScoreManager>();
        });
        engine.load_scene_now(0);
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 1.25 s is 5 frames, and 0.3 s would run
        // just one.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.frame(kFrame);
    }
    // Started, initialised and both full-screen ads loaded.
    void ready() {
        // Start comes at 0.25 s, initialisation at 0.75 and the loaded ads at 1.25, so 1.5 s
        // leaves a frame to spare. The log is cleared so that a test reads only its own lines.
        run(1.5);
        ASSERT_TRUE(sdk.interstitial().is_ready("I"));
        ASSERT_TRUE(sdk.rewarded().is_ready("R"));
        engine.log().clear();
    }
    void set_fill(double fill) {
        AdSettings s = sdk.settings();
        s.fill_rate = fill;
        sdk.configure(s);
    }
    std::vector<std::string> log_texts() {
        std::vector<std::string> out;
        for (auto& l : engine.log().lines()) out.push_back(l.text);
        return out;
    }
    int calls(const std::string& call) const {
        return static_cast<int>(std::count(sdk.calls().begin(), sdk.calls().end(), call));
    }
    AdManager& ads() const { return *AdManager::ins; }
    double money() const { return ScoreManager::Instance->totalMoney; }

    test::QuietEngine engine;
    AdSdk& sdk;
};

TEST_F(AdManagerTest, StartsTheSdkOnceAndSetsUpInterstitialRewardedAndBanner) {
    EXPECT_TRUE(sdk.calls().empty());  // nothing before the scene starts
    engine.frame(kFrame);
    EXPECT_EQ(sdk.calls(), (std::vector<std::string>{"subscribe initialized", "set key", "initialize"}));
    run(0.25);
    EXPECT_EQ(sdk.calls().size(), 3u);  // the start-up delay
    run(0.25);
    // Each format subscribes before its first load or creation, so no result can come in unheard.
    // The three formats are set up one after another in a single frame.
    EXPECT_EQ(sdk.calls(), (std::vector<std::string>{
                               "subscribe initialized",
                               "set key",
                               "initialize",
                               "subscribe interstitial.loaded",
                               "subscribe interstitial.load_failed",
                               "subscribe interstitial.display_failed",
                               "subscribe interstitial.hidden",
                               "subscribe interstitial.revenue_paid",
                               "interstitial.load I",
                               "subscribe rewarded.loaded",
                               "subscribe rewarded.load_failed",
                               "subscribe rewarded.display_failed",
                               "subscribe rewarded.displayed",
                               "subscribe rewarded.clicked",
                               "subscribe rewarded.hidden",
                               "subscribe rewarded.received_reward",
                               "subscribe rewarded.revenue_paid",
                               "rewarded.load R",
                               "subscribe banner.loaded",
                               "subscribe banner.load_failed",
                               "subscribe banner.clicked",
                               "subscribe banner.revenue_paid",
                               "banner.create B bottom-center",
                               "banner.background B",
                               "banner.show B",
                           }));
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"Ad SDK initialised", "Inter.Loading...",
                                                     "rewarded Loading...", "Show Banner"}));
    run(0.5);
    const AdViewState* banner = sdk.banner().view("B");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->shown && banner->loaded);
    EXPECT_EQ(banner->background, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(engine.log().contains("Banner ad loaded"));
    EXPECT_TRUE(engine.log().contains("Banner ad revenue paid"));

    // Reloaded scenes bring copies that remove themselves and touch nothing.
    const std::size_t calls_before = sdk.calls().size();
    AdManager* first = AdManager::ins.get();
    for (int i = 0; i < 2; ++i) {
        engine.load_scene(0);
        // Two seconds are longer than the start-up delay and a load together, so a copy that did
        // not remove itself would have added calls by now.
        run(2);
    }
    EXPECT_EQ(AdManager::ins.get(), first);
    EXPECT_EQ(engine.find_objects_of_type<AdManager>().size(), 1u);
    EXPECT_EQ(sdk.calls().size(), calls_before);
    EXPECT_EQ(calls("initialize"), 1);
}

TEST_F(AdManagerTest, FailedLoadsBackOffUpTo64SecondsPerFormatAndBannerFailuresAreOnlyLogged) {
    set_fill(0);
    run(1.25);  // started at 0.25, initialised at 0.75, loads fail at 1.25
    const std::vector<std::string> first = log_texts();
    // Indexes 0 to 3 hold the set-up lines: the SDK's, the two loads and the banner. The first
    // failure therefore starts at index 4, and the size is asserted before indexing that far.
    ASSERT_GE(first.size(), 6u);
    EXPECT_EQ(first[4], "Load failed: NO_FILL\nRetrying in 2s...");
    EXPECT_EQ(first[5], "Interstitial failed to load with error code: NO_FILL");

    // 1.25 s to the first failure, 190 s of waiting and six loads of 0.5 s put the eighth load at
    // 194.25 s, inside this run. The ninth would come at 258.75 s, so each full-screen format
    // fails eight times.
    run(240);
    struct Format {
        const char* loading;
        const char* failed;
        int AdManager::*counter;
    };
    for (const Format f :
         {Format{"Inter.Loading...", "Interstitial failed to load with error code: NO_FILL",
                 &AdManager::interstitialRetryAttempt},
          Format{"rewarded Loading...", "Rewarded ad failed to load with error code: NO_FILL",
                 &AdManager::rewardedRetryAttempt}}) {
        std::vector<double> loads, failures;
        for (auto& l : engine.log().lines()) {
            if (l.text == f.loading) loads.push_back(l.time);
            if (l.text == f.failed) failures.push_back(l.time);
        }
        ASSERT_GE(failures.size(), 7u);
        std::vector<double> waits;
        // A wait runs from a failure to the next load: a failure at 1.25 s and a load at 3.25 s
        // give 2. Quarter-second times need no tolerance.
        for (std::size_t i = 0; i < 7; ++i) waits.push_back(loads[i + 1] - failures[i]);
        EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64})) << f.loading;
        // The counter goes on rising after the delay has stopped at 64 s.
        EXPECT_EQ(ads().*f.counter, static_cast<int>(failures.size()));
    }
    EXPECT_EQ(engine.log().count("Banner ad failed to load with error code: NO_FILL"), 1);
    // The delay first reaches 64 s at the sixth failure, so a format with n failures logs n - 5
    // such lines: 3 for the eight here, 6 for both formats together.
    EXPECT_EQ(engine.log().count("Load failed: NO_FILL\nRetrying in 64s..."),
              2 * (ads().interstitialRetryAttempt - 5));
}

TEST_F(AdManagerTest, ASuccessfulLoadResetsTheBackOffButNeverCancelsAScheduledLoad) {
    set_fill(0);
    run(1.25);
    run(2.5);  // the retry after 2 s fails too: counter 2, next load in 4 s
    EXPECT_EQ(ads().interstitialRetryAttempt, 2);
    set_fill(1);
    // It is now 3.75 s and the scheduled load is due at 7.75 s. The extra one succeeds at 4.25 s,
    // so running 3.5 s more lands exactly on the scheduled one.
    ads().LoadInterstitial();  // an extra load succeeds before the scheduled one
    run(0.5);
    EXPECT_EQ(ads().interstitialRetryAttempt, 0);
    const int loads = engine.log().count("Inter.Loading...");
    run(3.5);  // the scheduled load still runs
    EXPECT_EQ(engine.log().count("Inter.Loading..."), loads + 1);

    // The next failure in a row starts again at 2 s.
    ads().ShowInterstitial();
    set_fill(0);
    engine.log().clear();
    run(1.5);  // closed after 1 s, reloaded, failed 0.5 s later
    EXPECT_TRUE(engine.log().contains("Load failed: NO_FILL\nRetrying in 2s..."));
    EXPECT_EQ(ads().interstitialRetryAttempt, 1);
}

TEST_F(AdManagerTest, DisplayFailureAndDismissalReloadAtOnce) {
    ready();
    AdSettings s = sdk.settings();
    s.display_failure_rate = 1;
    sdk.configure(s);
    ads().interstitialRetryAttempt = 3;  // neither raised nor reset by a display failure
    ads().ShowInterstitial();
    engine.frame(kFrame);
    EXPECT_EQ(log_texts(),
              (std::vector<std::string>{"Inter.Showing...",
                                        "Interstitial failed to display with error code: DISPLAY_FAILED",
                                        "Inter.Loading..."}));
    EXPECT_EQ(ads().interstitialRetryAttempt, 3);

    s.display_failure_rate = 0;
    sdk.configure(s);
    run(0.5);
    engine.log().clear();
    // SkipLevel pays no coins and adds no line of its own, so the list holds just the show and the
    // lines for the SDK's events. The reward arrives before the dismissal.
    ads().ShowRewardedAd(RewardType::SkipLevel);
    run(1.0);  // shown, then closed by the headless viewer
    EXPECT_EQ(log_texts(),
              (std::vector<std::string>{"rewarded Showing...", "Rewarded ad displayed",
                                        "Rewarded ad revenue paid", "Rewarded ad received reward",
                                        "Rewarded ad dismissed", "rewarded Loading..."}));
    run(0.5);
    engine.log().clear();
    ads().ShowInterstitial();
    run(1.0);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"Inter.Showing...", "Interstitial revenue paid",
                                                     "Interstitial dismissed", "Inter.Loading..."}));
}

TEST_F(AdManagerTest, ADisplayFailureWhileARetryIsScheduledLoadsTwice) {
    ready();
    const int before = calls("interstitial.load I");
    // The handlers are called directly to get both paths at once: the load failure schedules a
    // load in 2 s, the display failure loads immediately, and neither cancels the other. The
    // counter ends at 1, as only the load failure raises it.
    ads().OnInterstitialFailedEvent("I", AdErrorInfo{AdErrorCode::NoFill, ""});
    ads().InterstitialFailedToDisplayEvent("I", AdErrorInfo{AdErrorCode::DisplayFailed, ""}, AdInfo{});
    run(2.0);
    EXPECT_EQ(calls("interstitial.load I"), before + 2);
    EXPECT_EQ(engine.log().count("Inter.Loading..."), 2);
    EXPECT_EQ(ads().interstitialRetryAttempt, 1);
}

TEST_F(AdManagerTest, ShowsWithoutAReadyAdOnlyLogTheirNotReadyLine) {
    engine.frame(kFrame);  // started, not yet initialised
    // This differs from the type asked for below, so a show that stored its type without a ready
    // ad would be noticed.
    ads().rewardType = RewardType::addCoins;
    ads().ShowInterstitial();
    ads().ShowRewardedAd(RewardType::doubleCoins);
    ads().ShowRewardedInterstitialAd();
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"Inter.not ready...", "rewarded Ad not ready...",
                                                     "rewardedInter Ad not ready..."}));
    EXPECT_EQ(ads().rewardType, RewardType::addCoins);
    // This has to be checked before the banner is set up, since its own call, banner.show B,
    // contains the word.
    for (auto& call : sdk.calls()) EXPECT_EQ(call.find("show"), std::string::npos) << call;
    run(5);
    // The rewarded interstitial is never set up, so it never becomes ready.
    engine.log().clear();
    ads().ShowRewardedInterstitialAd();
    EXPECT_EQ(log_texts(), std::vector<std::string>{"rewardedInter Ad not ready..."});
    for (auto& call : sdk.calls()) EXPECT_EQ(call.find("rewarded-interstitial"), std::string::npos) << call;
}

TEST_F(AdManagerTest, RewardsPayByTheRewardTypeRememberedAtShow) {
    ready();
    struct Case {
        RewardType type;
        double paid;
        std::vector<std::string> lines;  // from the reward on
    };
    // SkipLevel and the bare number 7 pay nothing: the reward is logged, but no coins and no
    // payout line follow.
    const Case cases[] = {
        {RewardType::addCoins, 10, {"Rewarded ad received reward", "addCoins"}},
        {RewardType::doubleCoins, 20, {"Rewarded ad received reward", "doubleCoins"}},
        {RewardType::SkipLevel, 0, {"Rewarded ad received reward"}},
        {static_cast<RewardType>(7), 0, {"Rewarded ad received reward"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sdk.rewarded().is_ready("R"));
        const double before = money();
        engine.log().clear();
        ads().ShowRewardedAd(c.type);
        run(1.0);
        EXPECT_EQ(money() - before, c.paid);
        std::vector<std::string> texts = log_texts();
        auto from = std::find(texts.begin(), texts.end(), "Rewarded ad received reward");
        auto to = std::find(texts.begin(), texts.end(), "Rewarded ad dismissed");
        // The range starts at the reward line and stops before the dismissal, so it holds what the
        // payout itself logged. It needs both lines in the log, in that order.
        EXPECT_EQ(std::vector<std::string>(from, to), c.lines);
        EXPECT_EQ(ads().rewardType, c.type);  // a payout leaves it as it was
        run(0.5);
    }

    // A show that finds no ad keeps the earlier choice for a reward reported later.
    ads().ShowRewardedAd(RewardType::doubleCoins);
    run(0.25);  // on screen; the next show finds nothing ready
    ads().ShowRewardedAd(RewardType::addCoins);
    // The second show found no ad, so doubleCoins is still remembered and 20 is paid. The stored
    // 50 is 10 + 20 from the cases plus these 20.
    const double before = money();
    run(1.0);
    EXPECT_EQ(money() - before, 20);
    EXPECT_EQ(engine.prefs().get_string("score"), "50");  // every payout is stored
}

TEST_F(AdManagerTest, ARewardBeforeAnyShowPaysTheDefaultTen) {
    EXPECT_EQ(ads().rewardType, RewardType::addCoins);
    ads().OnRewardedAdReceivedRewardEvent("R", AdReward{"gems", 500}, AdInfo{});
    EXPECT_EQ(money(), 10);  // the SDK's label and amount do not count
}

TEST_F(AdManagerTest, BannerIsOnlyEverShownAndMRecToggles) {
    ready();
    ads().ToggleBannerVisibility();
    EXPECT_EQ(engine.log().count("Show Banner"), 1);
    EXPECT_TRUE(sdk.banner().view("B")->shown);

    // Start-up does not set up this format, so the test does it itself. The view is created
    // hidden, and the first toggle shows it.
    ads().InitializeMRecAds();
    run(0.5);
    EXPECT_TRUE(engine.log().contains("MRec ad loaded"));
    EXPECT_FALSE(sdk.mrec().view("M")->shown);
    ads().ToggleMRecVisibility();
    EXPECT_TRUE(engine.log().contains("Show MREC"));
    EXPECT_TRUE(sdk.mrec().view("M")->shown);
    EXPECT_TRUE(ads().isMRecShowing);
    ads().ToggleMRecVisibility();
    EXPECT_TRUE(engine.log().contains("Hide MREC"));
    EXPECT_FALSE(sdk.mrec().view("M")->shown);
    EXPECT_FALSE(ads().isMRecShowing);
    EXPECT_EQ(sdk.mrec().view("M")->position, AdViewPosition::BottomCenter);
    EXPECT_FALSE(sdk.mrec().view("M")->background);
}

TEST_F(AdManagerTest, RetriesWaitWhileTheGameIsPaused) {
    set_fill(0);
    run(1.25);
    engine.set_time_scale(0);  // the settings panel
    // Ten seconds of frames pass at scale 0 without using up any of the 2 s wait; once the scale
    // is back, a full 2 s bring the load.
    run(10);
    EXPECT_EQ(engine.log().count("Inter.Loading..."), 1);
    engine.set_time_scale(1);
    run(2);
    EXPECT_EQ(engine.log().count("Inter.Loading..."), 2);
}

TEST(AdManagerWithoutScore, ARewardWithNoMoneyStoreIsLoggedNotPaid) {
    test::QuietEngine engine;
    // No scene is loaded, so no ScoreManager exists. The reward is still logged, the payout line
    // addCoins is not, and the last entry must be an error.
    auto& ad = engine.create_object("AdManager").add_component<AdManager>();
    ad.OnRewardedAdReceivedRewardEvent("R", AdReward{}, AdInfo{});
    EXPECT_TRUE(engine.log().contains("Rewarded ad received reward"));
    EXPECT_FALSE(engine.log().contains("addCoins"));
    EXPECT_EQ(engine.log().lines().back().level, LogLevel::Error);
}

TEST(AdManagerFields, EveryFieldIsDescribedWithItsDefault) {
    const ComponentType& type = AdManager::static_type();
    // The order counts as well as the names, since the loop compares by position. A field added to
    // AdManager's description has to be added here in the same place.
    const char* names[] = {"SdkKey",
                           "Android_banner",
                           "Android_Inter",
                           "Android_rewarded",
                           "Android_rewardedInter",
                           "Android_MRec",
                           "IOS_banner",
                           "IOS_Inter",
                           "IOS_rewarded",
                           "IOS_rewardedInter",
                           "IOS_MRec",
                           "isBannerShowing",
                           "isMRecShowing",
                           "interstitialRetryAttempt",
                           "rewardedRetryAttempt",
                           "rewardedInterstitialRetryAttempt",
                           "rewardType",
                           "X"};
    ASSERT_EQ(type.fields().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(type.fields()[i].name, names[i]);
    AdManager fresh;
    EXPECT_EQ(fresh.X, 10);
    EXPECT_EQ(fresh.rewardType, RewardType::addCoins);
    EXPECT_FALSE(fresh.isMRecShowing);
    EXPECT_EQ(fresh.interstitialRetryAttempt, 0);
    for (const char* op : {"ShowInterstitial", "ShowRewardedInterstitialAd", "ToggleBannerVisibility"}) {
        EXPECT_TRUE(type.operation(op)) << op;
    }
}

}  // namespace
}  // namespace fr
