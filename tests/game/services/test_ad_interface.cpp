// The interface's reward buttons and exits reach the ad manager, and a paid reward shows in the money
// caption in the frame the SDK reports it.
#include <gtest/gtest.h>

#include "game/economy/number_text.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ad_manager.hpp"
#include "game/ui/ui_manager.hpp"
#include "support/game_builders.hpp"
#include "support/quiet_engine.hpp"

namespace fr {
namespace {

class AdInterfaceTest : public ::testing::Test {
protected:
    AdInterfaceTest() : sdk(engine.service<AdSdk>()) {
        AdSettings s;
        s.start_delay_s = 0.5;
        s.load_latency_s = 0.5;
        s.fill_rate = 1;
        s.display_failure_rate = 0;
        s.headless_close_after_s = 1;
        sdk.configure(s);
        // The builder also runs when the scene is loaded again, and then points ui and money at
        // the new objects.
        engine.add_scene([this](Engine& e) {
            e.create_object("Managers").add_component<ScoreManager>();
            test::add_ad_manager(e, "Ads", {.Inter = "I", .rewarded = "R", .banner = "B"});
            auto& canvas = e.create_object("Canvas");
            ui = &canvas.add_component<UIManager>();
            money = &e.create_object("Money", &canvas).add_component<Text>();
            ui->money = money;
        });
        engine.load_scene_now(0);
        for (int i = 0; i < 8; ++i) engine.frame(0.25f);  // started, initialised, both ads loaded
    }

    // The engine has to be declared before sdk: members are built in this order, and the
    // constructor binds sdk to a service of the engine.
    test::QuietEngine engine;
    AdSdk& sdk;
    UIManager* ui = nullptr;
    Text* money = nullptr;
};

TEST_F(AdInterfaceTest, RewardButtonsPayAndTheCaptionShowsItInTheSameFrame) {
    struct Case {
        const char* button;
        double pays;
    };
    double total = 0;
    for (const Case c : {Case{"Doublecoins", 20}, Case{"ShowReward", 10}, Case{"SkipLevel", 10},
                         Case{"rewardSkipLevel", 10}}) {
        ASSERT_TRUE(sdk.rewarded().is_ready("R")) << c.button;
        // The operation is looked up by name, so renaming it in UIManager breaks this test and not
        // the build.
        const OperationInfo* op = UIManager::static_type().operation(c.button);
        ASSERT_TRUE(op) << c.button;
        op->call(*ui, "");
        EXPECT_TRUE(sdk.full_screen_ad_showing());
        const int paid_before = engine.log().count("Rewarded ad received reward");
        int frames = 0;
        // The caption is checked before each frame, so it must keep the old total until the reward
        // is logged. The limit of 100 frames, 25 s, ends the loop if no reward comes.
        while (engine.log().count("Rewarded ad received reward") == paid_before && frames < 100) {
            EXPECT_EQ(money->text, money_caption_text(total)) << c.button;
            engine.frame(0.25f);
            ++frames;
        }
        total += c.pays;
        // No frame runs between the reward and these checks, so the caption must have been updated
        // in the rewarding frame itself. The totals run 20, 30, 40, 50.
        EXPECT_EQ(ScoreManager::Instance->totalMoney, total);
        EXPECT_EQ(money->text, money_caption_text(total)) << c.button;
        for (int i = 0; i < 4; ++i) engine.frame(0.25f);  // the next ad loads
    }
}

TEST_F(AdInterfaceTest, HomeAsksForAnInterstitialAndTheAdManagerOutlivesTheReload) {
    AdManager* ads = AdManager::ins.get();
    ui->homeBtn();
    EXPECT_TRUE(engine.log().contains("Inter.Showing..."));
    EXPECT_TRUE(sdk.full_screen_ad_showing());
    for (int i = 0; i < 6; ++i) engine.frame(0.25f);
    EXPECT_EQ(AdManager::ins.get(), ads);
    EXPECT_TRUE(engine.log().contains("Interstitial dismissed"));
    // One load comes from the set-up and one after the dismissal; a second ad manager setting
    // itself up after the reload would add another.
    EXPECT_EQ(engine.log().count("Inter.Loading..."), 2);
}

}  // namespace
}  // namespace fr
