/*
 * Drives coroutine routines through explicit Engine::frame calls, so a test picks the step length
 * and counts frames by hand. Starting a routine runs it at once up to its first wait; later
 * resumes happen inside frame, and routines due in the same frame resume in the order they were
 * started. The coroutines append to the event vector of their component, from which tests read
 * order and timing. Destroying or deactivating the owner drops its pending routines.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace fr {
namespace {

class Waiter : public Component {
    FR_COMPONENT(Waiter)
public:
    // The number depends on the label: "tick" stores the frame count and "unscaled" the unscaled
    // time.
    std::vector<std::pair<std::string, double>> events;  // label, scaled time
    bool flag = false;

    // The label is taken by value because a coroutine copies its parameters into its own frame; a
    // reference to the caller's temporary would dangle by the time the routine resumes.
    Routine WaitSeconds(double s, std::string label) {
        co_await seconds(s);
        events.emplace_back(label, engine().time());
    }
    Routine WaitUnscaled(double s) {
        co_await unscaled_seconds(s);
        events.emplace_back("unscaled", engine().unscaled_time());
    }
    Routine WaitFlag() {
        co_await until([this] { return flag; });
        events.emplace_back("flag", engine().time());
    }
    // Records before it waits, so the first tick lands during start_routine. With n = 3 the other
    // two come in the next two frames, and a third frame is needed to leave the loop and end.
    Routine Counter(int n) {
        for (int i = 0; i < n; ++i) {
            events.emplace_back("tick", engine().frame_count());
            co_await next_frame();
        }
    }
    Routine Throws() {
        co_await next_frame();
        throw std::runtime_error("boom");
    }
};
FR_DEFINE_COMPONENT(Waiter) { type.name("Waiter"); }

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.log().set_echo(false); }
    Waiter& make() { return engine.create_object("w").add_component<Waiter>(); }
    Engine engine;
};

TEST_F(RoutineTest, SecondsResumeOnFirstFrameAtOrAfterTheWait) {
    // 1.5 s at three frame rates, including one whose frames do not divide 1.5 evenly.
    for (float fps : {60.0f, 30.0f, 7.0f}) {
        Engine e;
        e.log().set_echo(false);
        auto& w = e.create_object("w").add_component<Waiter>();
        e.frame(1 / fps);
        const double started = e.time();
        w.start_routine(w.WaitSeconds(1.5, "done"));
        double previous_time = e.time();
        while (w.events.empty()) {
            // Keeps the clock from before the step, so after the loop it holds the last time at
            // which the wait was still pending. At 7 fps ten steps give 1.4286 s and eleven give
            // 1.5714 s, so the resume belongs to the eleventh.
            previous_time = e.time();
            e.frame(1 / fps);
        }
        EXPECT_GE(w.events[0].second - started, 1.5 - 1e-5) << fps;
        EXPECT_LT(previous_time - started, 1.5 - 1e-5) << fps;  // not a frame late
    }
}

TEST_F(RoutineTest, WaitOfZeroResumesNextFrameAndNextFrameTicksOncePerFrame) {
    auto& w = make();
    engine.frame(0.016f);
    w.start_routine(w.WaitSeconds(0, "zero"));
    w.start_routine(w.Counter(3));
    EXPECT_TRUE(w.events.size() == 1 && w.events[0].first == "tick");  // ran up to its first wait
    engine.frame(0.016f);
    ASSERT_EQ(w.events.size(), 3u);
    EXPECT_EQ(w.events[1].first, "zero");
    engine.frame(0.016f);
    engine.frame(0.016f);
    EXPECT_EQ(w.events.size(), 4u);  // three ticks, one per frame, then done
    EXPECT_EQ(engine.routine_count(), 0u);
}

TEST_F(RoutineTest, NeverResumesAfterOwnerIsDestroyedOrDeactivated) {
    auto& w = make();
    Ref<Waiter> ref = w;
    w.start_routine(w.WaitSeconds(0.1, "late"));
    engine.destroy(w.game_object());
    for (int i = 0; i < 20; ++i) engine.frame(0.02f);  // would crash under ASan if it resumed
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.routine_count(), 0u);

    auto& v = make();
    v.start_routine(v.WaitSeconds(0.1, "late"));
    // The frames add 0.4 s while inactive and 0.4 s afterwards, against a 0.1 s wait: reactivating
    // does not revive a dropped routine.
    v.game_object().set_active(false);
    for (int i = 0; i < 20; ++i) engine.frame(0.02f);
    v.game_object().set_active(true);
    for (int i = 0; i < 20; ++i) engine.frame(0.02f);
    EXPECT_TRUE(v.events.empty());
}

TEST_F(RoutineTest, SceneReloadWithRunningRoutinesOnSeveralRootsIsClean) {
    engine.add_scene([](Engine& e) {
        for (const char* name : {"a", "b", "c"}) {
            auto& w = e.create_object(name).add_component<Waiter>();
            w.flag = false;
        }
    });
    engine.load_scene_now(0);
    // No flag is ever set, so these routines are still waiting at the reload and can leave the
    // count only through the teardown.
    for (auto* w : engine.find_objects_of_type<Waiter>()) w->start_routine(w->WaitFlag());
    engine.frame(0.02f);
    engine.load_scene(0);  // every owner dies in one teardown; ASan catches a stale owner read
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_EQ(engine.routine_count(), 0u);
    EXPECT_EQ(engine.find_objects_of_type<Waiter>().size(), 3u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotUnscaled) {
    auto& w = make();
    w.start_routine(w.WaitSeconds(0.5, "scaled"));
    w.start_routine(w.WaitUnscaled(0.5));
    engine.set_time_scale(0);
    // One unscaled second passes, twice the wait, while the scaled clock stays at 0. The 40 later
    // frames add about 0.67 s, enough for the whole scaled wait.
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.events[0].first, "unscaled");
    EXPECT_DOUBLE_EQ(engine.time(), 0.0);
    engine.set_time_scale(1);
    for (int i = 0; i < 40; ++i) engine.frame(1.0f / 60);
    ASSERT_EQ(w.events.size(), 2u);
    EXPECT_EQ(w.events[1].first, "scaled");
}

TEST_F(RoutineTest, UntilIsTestedOncePerFrameAndSideBySideRoutinesInterleave) {
    auto& w = make();
    w.start_routine(w.WaitFlag());
    w.start_routine(w.WaitSeconds(0.05, "a"));
    engine.frame(0.02f);
    engine.frame(0.02f);
    w.flag = true;
    engine.frame(0.02f);
    ASSERT_EQ(w.events.size(), 2u);
    EXPECT_EQ(w.events[0].first, "flag");
    EXPECT_EQ(w.events[1].first, "a");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    auto& w = make();
    w.start_routine(w.Throws());
    w.start_routine(w.Counter(3));
    for (int i = 0; i < 4; ++i) engine.frame(0.02f);
    EXPECT_EQ(w.events.size(), 3u);
    EXPECT_EQ(engine.log().lines().back().level, LogLevel::Error);
    EXPECT_NE(engine.log().lines().back().text.find("boom"), std::string::npos);
}

TEST_F(RoutineTest, DelayedCallRunsOnceAndIsDroppedWithItsOwner) {
    auto& w = make();
    int calls = 0;
    w.invoke(0.1f, [&] { ++calls; });
    // Ten frames make 0.2 s, twice the delay, so a repeating call would be counted more than once.
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
    EXPECT_EQ(calls, 1);
    w.invoke(0.1f, [&] { ++calls; });
    engine.destroy(w.game_object());
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fr
