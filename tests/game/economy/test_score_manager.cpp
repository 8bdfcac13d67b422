/*
 * Drives the ScoreManager component in a small engine whose preferences live in memory, and checks
 * its totals, stars and stored text. Start builds a new engine, optionally with stored keys, while
 * Reload loads the same scene again inside the running one; together they separate state kept in
 * memory from state read back out of storage. Tests change the store through its methods and
 * fields, then read the result from its fields or through saved(), which flushes pending changes
 * first. Start has to run before store() or saved(), because there is no engine until then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/number_text.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/base/prefs.hpp"
#include "engine/core/engine.hpp"

namespace fr {
namespace {

// One scene with the store on its own object; each load of it brings another copy, as the game's does.
class ScoreManagerTest : public ::testing::Test {
protected:
    // A second call within a test stands for a fresh run: the new engine replaces the old one, and
    // only the keys passed in carry over.
    void Start(PrefsMap stored = {}) {
        EngineConfig config;
        auto owned = std::make_unique<MemoryPrefsBackend>(std::move(stored));
        // Taken before the move, since the engine owns the backend afterwards; the pointer goes
        // stale when the next Start replaces that engine.
        backend = owned.get();
        config.prefs = std::move(owned);
        engine = std::make_unique<Engine>(std::move(config));
        engine->log().set_echo(false);
        engine->add_scene([](Engine& e) { e.create_object("Score").add_component<ScoreManager>(); });
        engine->load_scene_now(0);
        engine->frame(0.02f);
    }

    // Two frames follow the request, after which the tests expect the scene to be loaded and the
    // extra store to be gone.
    void Reload() {
        engine->load_scene(0);
        engine->frame(0.02f);
        engine->frame(0.02f);
    }

    ScoreManager& store() { return *ScoreManager::Instance; }
    // What the backend holds once the store has written its pending changes.
    std::string saved() {
        // The flush has to come first, or the backend could still hold the previous text. The two
        // bracketed markers keep a missing key and a value of another type apart from any real
        // total.
        engine->prefs().save_now();
        auto it = backend->stored().find("score");
        if (it == backend->stored().end()) return "<none>";
        const auto* text = std::get_if<std::string>(&it->second);
        return text ? *text : "<not text>";
    }
    // Text that does not parse becomes NaN, which equals nothing, so a comparison against it fails
    // instead of passing by chance.
    double saved_total() { return money_from_text(saved()).value_or(std::nan("")); }

    std::unique_ptr<Engine> engine;
    MemoryPrefsBackend* backend = nullptr;
};

TEST_F(ScoreManagerTest, FirstStoreSurvivesReloadsWithItsStateAndCopiesDestroyThemselves) {
    Start();
    ScoreManager* first = &store();
    first->AddMoneyToTotal(7);
    first->AddStageMoney(3);
    first->badActions = 5;
    first->goodActions = 2;
    // Five bad actions fall in the band from 4 to 7, so stars becomes 2, which a store reset to 3
    // during a reload would not show.
    first->RemoveFromStars();
    for (int i = 0; i < 3; ++i) {
        Reload();
        ASSERT_EQ(ScoreManager::Instance.get(), first);
        EXPECT_EQ(engine->find_objects_of_type<ScoreManager>().size(), 1u);
    }
    EXPECT_EQ(first->totalMoney, 7);
    EXPECT_EQ(first->currentStageMoney, 3);
    EXPECT_EQ(first->badActions, 5);
    EXPECT_EQ(first->goodActions, 2);
    EXPECT_EQ(first->stars, 2);
}

TEST_F(ScoreManagerTest, EveryChangeOfTheTotalIsStoredAtOnce) {
    Start();
    ScoreManager& s = store();
    // The character passes its running coin count: three coins add 1, 2 and 3.
    for (double coins : {1.0, 2.0, 3.0}) {
        s.AddMoneyToTotal(coins);
        EXPECT_EQ(saved_total(), s.totalMoney);
    }
    EXPECT_EQ(s.totalMoney, 6);

    // The loop's last saved_total() has already flushed, so nothing is pending and the one extra
    // save counted below comes from this call alone.
    const int saves = backend->saves();
    s.AddStageMoneyToTotal();  // stage money 0: unchanged, but written again
    engine->prefs().save_now();
    EXPECT_EQ(backend->saves(), saves + 1);
    EXPECT_EQ(saved(), "6");

    s.AddStageMoney(2.5);
    EXPECT_EQ(saved(), "6");  // stage money alone is not stored
    s.AddStageMoneyToTotal();
    EXPECT_EQ(s.currentStageMoney, 2.5);  // not cleared
    EXPECT_EQ(saved(), "8.5");
    // The argument is added as it stands: 8.5 + 10 is 18.5, whereas multiplying the stage money of
    // 2.5 by 10 here would give 33.5.
    s.AddMultipliedStageMoneyTotal(10);
    EXPECT_EQ(saved(), "18.5");
    EXPECT_EQ(s.GetTotalMoney(), 18.5);
    EXPECT_EQ(s.GetStageMoney(), 2.5);
}

TEST_F(ScoreManagerTest, DeductionHasNoLowerBoundAndIsLogged) {
    Start({{"score", std::string("3")}});
    store().DeduceFromTotal(5);
    EXPECT_EQ(store().totalMoney, -2);
    EXPECT_EQ(saved(), "-2");
    EXPECT_TRUE(engine->log().contains("After Deduction-2"));
}

TEST_F(ScoreManagerTest, TheDeductionLineShowsRoundTotalsInPlainDigits) {
    Start();
    const std::pair<double, std::string> cases[] = {
        {100000.0, "100000"}, {1000000.0, "1000000"}, {1e15, "1000000000000000"}, {100000.5, "100000.5"}};
    for (const auto& [total, text] : cases) {
        // One more than the wanted total, so that deducting 1 lands exactly on it; doubles hold
        // all four sums exactly.
        store().totalMoney = total + 1;
        engine->log().clear();
        store().DeduceFromTotal(1);
        EXPECT_TRUE(engine->log().contains("After Deduction" + text)) << text;
    }
}

TEST_F(ScoreManagerTest, StarsFollowBadActionsInBandsOfFour) {
    Start();
    struct Case {
        int bad;
        int stars;
    };
    for (Case c :
         std::vector<Case>{{-5, 3}, {0, 3}, {3, 3}, {4, 2}, {7, 2}, {8, 1}, {11, 1}, {12, 0}, {40, 0}}) {
        store().badActions = c.bad;
        // Stars are worked out afresh from badActions rather than taken away one by one: 4 and
        // then 7 both give 2, although the method has run twice.
        EXPECT_EQ(store().RemoveFromStars(), c.stars) << c.bad;
        EXPECT_EQ(store().GetCalculatedStars(), c.stars) << c.bad;
    }
    // The loop leaves badActions at 40 and stars at 0, so with these two values every field
    // checked below has something to reset.
    store().currentStageMoney = 4;
    store().goodActions = 9;
    store().ResetStarsAndStageMoney();
    EXPECT_EQ(store().stars, 3);
    EXPECT_EQ(store().currentStageMoney, 0);
    EXPECT_EQ(store().goodActions, 0);
    EXPECT_EQ(store().badActions, 0);
}

TEST_F(ScoreManagerTest, StoredTotalsReadBackExactly) {
    struct Case {
        PrefsValue stored;
        double total;
    };
    const std::vector<Case> cases = {
        {std::string("12.5"), 12.5},
        {std::string("12,5"), 12.5},  // an older build's device format
        {std::string("-0,25"), -0.25},
        {std::string("1E+21"), 1e21},
        {1500, 1500.0},  // an integer rather than text
        {std::string("0.30000000000000004"), 0.1 + 0.2},
    };
    for (const auto& c : cases) {
        Start({{"score", c.stored}});
        EXPECT_EQ(store().totalMoney, c.total);
        EXPECT_FALSE(engine->prefs().has_key("score_unreadable"));
        for (const auto& line : engine->log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
    Start();
    EXPECT_EQ(store().totalMoney, 0);

    // Totals that a locale-bound or 15-digit text would change survive a save and a fresh run.
    for (double total : {0.1 + 0.2, 123456789.123, 1e300, -2.5e-7, 9007199254740993.0}) {
        Start();
        store().AddMoneyToTotal(total);
        const std::string text = saved();
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        Start({{"score", text}});
        EXPECT_EQ(store().totalMoney, total) << text;
    }
}

TEST_F(ScoreManagerTest, UnreadableTotalIsKeptAsideAndPlayStartsFromZero) {
    Start({{"score", std::string("12 coins")}});
    EXPECT_EQ(store().totalMoney, 0);
    EXPECT_EQ(engine->prefs().get_string("score_unreadable"), "12 coins");
    EXPECT_EQ(engine->prefs().get_string("score"), "12 coins");  // nothing saved yet
    const auto& lines = engine->log().lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, LogLevel::Error);

    store().AddMoneyToTotal(4);
    EXPECT_EQ(saved(), "4");
    EXPECT_EQ(engine->prefs().get_string("score_unreadable"), "12 coins");

    // A copy in a reloaded scene reads quietly.
    engine->prefs().set_string("score", "junk");
    engine->log().clear();
    Reload();
    EXPECT_EQ(engine->log().lines().size(), 0u);
}

TEST_F(ScoreManagerTest, NonFiniteAmountsAreRefusedAndTheTotalStays) {
    Start({{"score", std::string("5")}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    store().AddMoneyToTotal(nan);
    store().AddMoneyToTotal(inf);
    // Deducting minus infinity would raise the total to infinity, so the check has to cover the
    // result's sign as well as the amount.
    store().DeduceFromTotal(-inf);
    store().AddMultipliedStageMoneyTotal(nan);
    store().AddStageMoney(inf);
    EXPECT_EQ(store().totalMoney, 5);
    EXPECT_EQ(store().currentStageMoney, 0);
    EXPECT_EQ(engine->prefs().get_string("score"), "5");
    EXPECT_FALSE(engine->log().contains("After Deductioninf"));

    // 5 is far too small to change the largest double, so this sum is exactly max and is accepted.
    // Adding max again would give infinity, so that call leaves the total alone.
    store().AddMoneyToTotal(std::numeric_limits<double>::max());
    store().AddMoneyToTotal(std::numeric_limits<double>::max());  // would overflow
    EXPECT_EQ(store().totalMoney, std::numeric_limits<double>::max());
    EXPECT_EQ(money_from_text(saved()), std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace fr
