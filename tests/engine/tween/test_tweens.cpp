/*
 * Drives the tween service through whole engine frames and checks the values it writes, the
 * callbacks it runs and the handles it gives out. Tests start tweens, step the engine by fixed
 * frame times and read a component or a Transform afterwards. Much of the expected arithmetic
 * rests on one rule: time left over in a frame when a delay, a pass or a tween ends goes to
 * whatever comes next. Handles may outlive their tweens and must then do nothing to the others.
 */
#include "engine/tween/tweens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace fr {
namespace {

class Gauge : public Component {
    FR_COMPONENT(Gauge)
public:
    float fill = 0.0f;
    // Counts calls of the setter only, so a test can tell a value that was left alone from one
    // written again; assigning fill directly does not count.
    int writes = 0;
    float get_fill() const { return fill; }
    void set_fill(float v) {
        fill = v;
        ++writes;
    }
};
FR_DEFINE_COMPONENT(Gauge) {
    type.name("Gauge");
}

// A target with a vec2 and no accessors, so the tween has to reach it through lambdas.
class Knob : public Component {
    FR_COMPONENT(Knob)
public:
    glm::vec2 anchored{0.0f};
};
FR_DEFINE_COMPONENT(Knob) {
    type.name("Knob");
}

// Starts one tween of its object's local x in its first update.
class Starter : public Component {
    FR_COMPONENT(Starter)
public:
    void update() override {
        // Without this each frame would start another tween on the same axis.
        if (started_) return;
        started_ = true;
        engine().service<Tweens>().local_x(transform(), 1.0f, 1.0f).ease(Ease::Linear);
    }

private:
    bool started_ = false;
};
FR_DEFINE_COMPONENT(Starter) {
    type.name("Starter");
}

// Signed smallest difference b - a between two angles in degrees.
float turn(float a, float b) {
    // std::remainder rounds the quotient to the nearest whole number, so the result lies within
    // -180 to 180: from 350 to 5 is -345, which becomes 15.
    return std::remainder(b - a, 360.0f);
}

class TweensTest : public ::testing::Test {
protected:
    TweensTest() { engine.log().set_echo(false); }

    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }
    Tween fill_to(Gauge& g, float end, float duration) {
        return tweens.to(g, &Gauge::get_fill, &Gauge::set_fill, end, duration);
    }
    int warnings() {
        int n = 0;
        for (const LogLine& line : engine.log().lines()) n += line.level == LogLevel::Warning;
        return n;
    }

    // Has to come first: the members below are initialised in order, and each is obtained from the
    // engine or from the object it made.
    Engine engine;
    Tweens& tweens = engine.service<Tweens>();
    GameObject& object = engine.create_object("thing");
    Transform& t = object.transform();
    // Sits on the same object as t, which lets tests show that tweens of a component and of its
    // object's transform are dropped separately.
    Gauge& gauge = object.add_component<Gauge>();
};

TEST_F(TweensTest, EndsOnElapsedTimeAndHandsTheRestOfTheFrameToTheAppendedTween) {
    std::vector<float> completed_at;
    // Elastic easing overshoots; the end still comes from the clock.
    Tween first = fill_to(gauge, 1.0f, 0.3f).ease(Ease::OutElastic).on_complete([&] {
        completed_at.push_back(gauge.fill);
        gauge.fill = 10.0f;  // the appended tween starts from here
    });
    first.then()
        .to(gauge, &Gauge::get_fill, &Gauge::set_fill, 20.0f, 0.3f)
        .ease(Ease::Linear)
        .on_complete([&] { completed_at.push_back(gauge.fill); });
    // An appended tween counts from the moment it is made, before it has started.
    EXPECT_EQ(tweens.count(), 2u);

    engine.frame(0.25f);
    EXPECT_NEAR(gauge.fill, eased(Ease::OutElastic, 0.25f / 0.3f), 1e-5f);
    EXPECT_TRUE(completed_at.empty());

    // The clock reaches 0.5 s: the first tween ends at 0.3, its callback sets 10, and the
    // remaining 0.2 s take the second two thirds of the way to 20, about 16.67.
    engine.frame(0.25f);
    ASSERT_EQ(completed_at.size(), 1u);
    // Exact, because the last write has to be the end value itself and not a result of the curve.
    EXPECT_EQ(completed_at[0], 1.0f);
    EXPECT_FALSE(first.active());
    EXPECT_NEAR(gauge.fill, 10.0f + 10.0f * (0.2f / 0.3f), 1e-4f);  // 0.2 s of the frame were left

    engine.frame(0.25f);
    ASSERT_EQ(completed_at.size(), 2u);
    EXPECT_EQ(completed_at[1], 20.0f);
    EXPECT_EQ(gauge.fill, 20.0f);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweensTest, StartValueIsReadAtTheCallAndTheDefaultEasingIsOutQuad) {
    fill_to(gauge, 1.0f, 1.0f);
    gauge.fill = 100.0f;  // too late to count as the start
    run(2, 0.25f);
    // Halfway through, OutQuad gives 0.75 of the way from 0 to 1. Had the start been read late,
    // the value would be 100 - 99 * 0.75 = 25.75.
    EXPECT_NEAR(gauge.fill, 0.75f, 1e-5f);
}

TEST_F(TweensTest, ATweenStartedDuringUpdateAdvancesInThatFrame) {
    object.add_component<Starter>();
    engine.frame(0.25f);
    // A quarter of the way after a single frame shows that tweens advance after the components'
    // update; in the other order x would still be 0.
    EXPECT_NEAR(t.local_position().x, 0.25f, 1e-5f);
}

TEST_F(TweensTest, TweensOnOneValueRunSideBySideAndTheLastStartedIsAppliedLast) {
    Tween a = tweens.local_x(t, 4.0f, 1.0f).ease(Ease::Linear);
    Tween b = tweens.local_x(t, -4.0f, 1.0f).ease(Ease::Linear);
    engine.frame(0.25f);
    // The first tween writes 1 and the second then writes -1 over it; the two are not added up.
    EXPECT_NEAR(t.local_position().x, -1.0f, 1e-5f);

    // One started a frame later goes after both, from the value the transform has now.
    tweens.local_x(t, 9.0f, 1.0f).ease(Ease::Linear);
    engine.frame(0.25f);
    EXPECT_NEAR(t.local_position().x, -1.0f + 10.0f * 0.25f, 1e-5f);
    EXPECT_TRUE(a.active());
    EXPECT_TRUE(b.active());

    // Axis tweens leave the other axes to others.
    tweens.local_y(t, 2.0f, 0.5f);
    // The first two x tweens end in the second of these frames and the third one frame later, so
    // its 9 is what remains.
    run(4, 0.25f);
    EXPECT_EQ(t.local_position().y, 2.0f);
    EXPECT_EQ(t.local_position().x, 9.0f);
}

TEST_F(TweensTest, RotationTakesTheShortestWayUnlessAskedForTheFullAngle) {
    // From 350 to 10 the short way is 20 degrees through 360, so each quarter adds 5: 355, 0, 5,
    // 10. The long way would be 340 degrees back.
    t.set_local_euler_angles({0, 350, 0});
    tweens.local_rotation(t, {0, 10, 0}, 1.0f).ease(Ease::Linear);
    for (int i = 1; i <= 4; ++i) {
        engine.frame(0.25f);
        const glm::vec3 e = t.local_euler_angles();
        EXPECT_NEAR(turn(350.0f + 5.0f * static_cast<float>(i), e.y), 0.0f, 1e-3f) << "frame " << i;
        EXPECT_NEAR(turn(0.0f, e.x), 0.0f, 1e-3f);
        EXPECT_NEAR(turn(0.0f, e.z), 0.0f, 1e-3f);
    }

    GameObject& spinner = engine.create_object("spinner");
    Transform& s = spinner.transform();
    // 720 degrees in 20 frames make 36 a frame. That is well under 180, so turn() can measure each
    // step without mistaking its direction, and the sum can tell two full turns from none.
    tweens.rotation(s, {0, 720, 0}, 2.0f, RotateMode::FullAngle).ease(Ease::Linear);
    float turned = 0.0f;
    float last = s.euler_angles().y;
    for (int i = 0; i < 20; ++i) {
        engine.frame(0.1f);
        const float step = turn(last, s.euler_angles().y);
        EXPECT_NEAR(step, 36.0f, 1e-2f) << "frame " << i;
        turned += step;
        last = s.euler_angles().y;
    }
    EXPECT_NEAR(turned, 720.0f, 0.05f);
}

// A full-angle spin sets, to the bit, what tweening its Euler angles as numbers would set, while some
// axes hold still and others move (replays depend on it).
TEST_F(TweensTest, FullAngleSpinsMatchTheirEulerAnglesTweenedAsNumbers) {
    // The first case turns one axis from zero, the second turns y while x and z hold still at 30
    // and 10, and the third moves all three.
    const struct {
        glm::vec3 from, to;
    } cases[] = {{{0, 0, 0}, {0, 360, 0}}, {{30, 0, 10}, {30, 360, 10}}, {{5, 20, 0}, {-40, 200, 90}}};
    Transform& twin = engine.create_object("twin").transform();
    for (const auto& c : cases) {
        t.set_local_euler_angles(c.from);
        twin.set_local_euler_angles(c.from);
        tweens.local_rotation(t, c.to, 1.0f, RotateMode::FullAngle).ease(Ease::InOutBack).loops(3);
        tweens
            .to(
                twin, [](Transform& x) { return x.local_euler_angles(); },
                [](Transform& x, glm::vec3 e) { x.set_local_euler_angles(e); }, c.to, 1.0f)
            .ease(Ease::InOutBack)
            .loops(3);
        // 35 frames of 0.07 s cover 2.45 of the 3 seconds. As 0.07 does not divide a pass of 1 s
        // evenly, the comparison also crosses two pass boundaries in the middle of a frame.
        for (int i = 0; i < 35; ++i) {
            engine.frame(0.07f);
            // Compared by component, which is stricter than comparing orientations: q and -q are
            // the same rotation but would fail here.
            const glm::quat got = t.local_rotation(), want = twin.local_rotation();
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z && got.w == want.w)
                << "frame " << i;
        }
    }
}

TEST_F(TweensTest, ATweenWhoseTargetDiesIsDroppedWithoutItsCallbacks) {
    GameObject& doomed = engine.create_object("doomed");
    Gauge& doomed_gauge = doomed.add_component<Gauge>();
    int calls = 0;
    Tween on_object =
        tweens.local_position(doomed.transform(), {5, 0, 0}, 1.0f).on_complete([&] { ++calls; });
    Tween appended = on_object.then().scale(t, {2, 2, 2}, 1.0f);  // on a live target, but never reached
    Tween on_gauge = fill_to(doomed_gauge, 1.0f, 1.0f).on_complete([&] { ++calls; });
    // Destroying only a component leaves tweens of its object running.
    Tween on_my_gauge = fill_to(gauge, 1.0f, 1.0f).on_complete([&] { ++calls; });
    Tween on_me = tweens.local_x(t, 1.0f, 1.0f);
    engine.frame(0.25f);

    engine.destroy(doomed);
    engine.destroy(gauge);
    engine.frame(0.25f);  // the destroys land at the end of this frame
    // Two more seconds outlast every tween here, so one that had merely been left running would
    // have raised the count of calls.
    run(8, 0.25f);
    EXPECT_EQ(calls, 0);
    for (const Tween& tw : {on_object, appended, on_gauge, on_my_gauge}) EXPECT_FALSE(tw.active());
    EXPECT_FALSE(on_me.active());  // ran to its end
    EXPECT_EQ(t.local_position().x, 1.0f);
    EXPECT_EQ(t.local_scale(), glm::vec3(1.0f));
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweensTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    Knob& knob = engine.create_object("knob").add_component<Knob>();
    Tween scaled = tweens.local_x(t, 1.0f, 0.5f);
    // The getter and setter ignore the target, but knob is still passed as the object that the
    // tween belongs to.
    Tween unscaled =
        tweens
            .to(
                knob, [&] { return knob.anchored; }, [&](glm::vec2 v) { knob.anchored = v; }, {26, 0}, 0.5f)
            .unscaled();
    engine.set_time_scale(0.0f);
    // 0.75 s of real time is more than the 0.5 s both tweens need, yet only the unscaled one may
    // move.
    run(3, 0.25f);
    EXPECT_EQ(t.local_position().x, 0.0f);
    EXPECT_TRUE(scaled.active());
    EXPECT_EQ(knob.anchored, glm::vec2(26, 0));
    EXPECT_FALSE(unscaled.active());

    engine.set_time_scale(1.0f);
    // The scaled tween still needs its whole 0.5 s, since the frames at scale zero gave it no
    // time.
    run(2, 0.25f);
    EXPECT_EQ(t.local_position().x, 1.0f);
}

TEST_F(TweensTest, LoopsRestartYoyoAndIncrementalPasses) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float expected[8];  // after each frame of 0.25 s, passes of 1 s
        bool finished;
    };
    // The fourth frame lands exactly on the end of a pass. Restart shows 0 there because the next
    // pass has already begun, while Yoyo and Incremental show 1, where their next pass sets off.
    // At the end of the last pass the tween stays on its final value: 1, 0 and 2.
    const Case cases[] = {
        {"restart twice", 2, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, true},
        {"yoyo twice", 2, LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, true},
        {"incremental twice",
         2,
         LoopType::Incremental,
         {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f},
         true},
        {"for ever", -1, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start is read when the tween is made, and the case before may have left 1, 0 or 2
        // behind.
        gauge.fill = 0.0f;
        int completions = 0;
        Tween tw = fill_to(gauge, 1.0f, 1.0f).ease(Ease::Linear).loops(c.loops, c.type).on_complete([&] {
            ++completions;
        });
        for (int i = 0; i < 8; ++i) {
            engine.frame(0.25f);
            EXPECT_NEAR(gauge.fill, c.expected[i], 1e-5f) << "frame " << i;
        }
        // The callback belongs to the whole tween and not to a pass: two passes complete once, an
        // endless tween not at all.
        EXPECT_EQ(completions, c.finished ? 1 : 0);
        EXPECT_EQ(tw.active(), !c.finished);
        tw.kill();
    }
}

TEST_F(TweensTest, ADelayHoldsOffAndTheTweenStartsWithTheRestOfTheFrame) {
    fill_to(gauge, 1.0f, 1.0f).ease(Ease::Linear).delay(0.3f);
    gauge.fill = 7.0f;  // untouched while waiting, but the start was read at the call
    engine.frame(0.25f);
    EXPECT_EQ(gauge.writes, 0);
    engine.frame(0.25f);
    // Of the 0.5 s elapsed, 0.3 went to the delay and 0.2 moves the value from 0 to 0.2. With a
    // start of 7 it would be 5.8.
    EXPECT_NEAR(gauge.fill, 0.2f, 1e-5f);
}

TEST_F(TweensTest, PunchSwingsAroundTheStartScaleAndEndsExactlyOnIt) {
    t.set_local_scale(glm::vec3(2.0f));
    int completions = 0;
    tweens.punch_scale(t, glm::vec3(1.2f), 1.2f, 4, 0.2f).on_complete([&] { ++completions; });
    // Both begin at the resting scale, so they record only real movement away from it.
    float lo = 2.0f, hi = 2.0f;
    for (int i = 0; i < 24; ++i) {
        engine.frame(0.05f);
        const glm::vec3 s = t.local_scale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.x, s.z);
        lo = std::min(lo, s.x);
        hi = std::max(hi, s.x);
    }
    // 24 steps of 0.05 may add up to slightly less than 1.2 in floating point; one more frame
    // makes sure the end is passed.
    engine.frame(0.05f);
    // In numbers, a start of 2 with a punch of 1.2 and an elasticity of 0.2 allows at most 3.2
    // outwards and 1.76 inwards.
    EXPECT_GT(hi, 2.6f);                // a real punch outwards ...
    EXPECT_LE(hi, 2.0f + 1.2f);         // ... never beyond the punch
    EXPECT_LT(lo, 2.0f);                // swings back past the start ...
    EXPECT_GE(lo, 2.0f - 0.2f * 1.2f);  // ... only as far as the elasticity lets it
    EXPECT_EQ(t.local_scale(), glm::vec3(2.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweensTest, PathPassesThroughEveryPointAtASteadySpeedAndEndsOnTheLast) {
    t.set_position({0, 0, 0});
    const std::vector<glm::vec3> points{{3, 0, 0}, {3, 1, 3}, {0, 2, 6}};
    tweens.path(t, points, 2.0f).ease(Ease::Linear);
    std::vector<float> nearest(points.size(), std::numeric_limits<float>::max());
    std::vector<float> steps;
    glm::vec3 last = t.position();
    // A power of two is exact in binary, so 512 frames add up to exactly the 2 s of the path and
    // the last one lands on its end.
    const float dt = 1.0f / 256.0f;
    for (int i = 0; i < 512; ++i) {
        engine.frame(dt);
        const glm::vec3 p = t.position();
        for (std::size_t k = 0; k < points.size(); ++k)
            nearest[k] = std::min(nearest[k], glm::distance(p, points[k]));
        steps.push_back(glm::distance(p, last));
        last = p;
    }
    // Positions are only sampled once a frame. The straight legs add up to about 10.5 units, a
    // little over 0.02 a frame, so the nearest sample can miss a point by roughly half of that.
    for (std::size_t k = 0; k < points.size(); ++k) EXPECT_LT(nearest[k], 0.02f) << "point " << k;
    EXPECT_EQ(t.position(), points.back());
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    // With linear easing the distance per frame is the speed along the curve. The longest step may
    // exceed the shortest by less than 5 percent, so points at uneven distances must not make it
    // surge.
    EXPECT_LT(*hi / *lo, 1.05f);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweensTest, KillCompleteAndKillAllOf) {
    int completions = 0;
    Tween first = fill_to(gauge, 1.0f, 1.0f).on_complete([&] { ++completions; });
    Tween appended =
        first.then().to(gauge, &Gauge::get_fill, &Gauge::set_fill, 0.0f, 1.0f).ease(Ease::Linear);
    Tween move = tweens.local_x(t, 5.0f, 1.0f);
    EXPECT_EQ(tweens.count(), 3u);

    // Killed before its first frame, so x must never leave 0 and no end value is written.
    tweens.kill(move);
    engine.frame(0.25f);
    EXPECT_EQ(t.local_position().x, 0.0f);
    EXPECT_FALSE(move.active());

    first.complete();  // end value, callback, and the appended tween starts from there
    EXPECT_EQ(gauge.fill, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(appended.active());
    engine.frame(0.25f);
    // The appended tween goes from 1 to 0 in 1 s, so a quarter of it leaves 0.75.
    EXPECT_NEAR(gauge.fill, 0.75f, 1e-5f);

    Tween other = tweens.scale(t, glm::vec3(3.0f), 1.0f);
    // Goes by the exact target: the scale tween survives although its transform is on the same
    // object.
    tweens.kill_all_of(gauge);
    EXPECT_FALSE(appended.active());
    EXPECT_TRUE(other.active());
    tweens.kill_all_of(t);
    EXPECT_EQ(tweens.count(), 0u);

    // Stale and empty handles do nothing.
    first.complete();
    first.kill();
    // An empty handle leads to no service, so the whole chain must pass through without starting
    // anything. This differs from a finished tween's handle, which can still be appended to below.
    Tween().ease(Ease::Linear).then().local_x(t, 3.0f, 1.0f);
    EXPECT_EQ(tweens.count(), 0u);
    EXPECT_EQ(completions, 1);

    // Appending to a finished tween starts the new one at once.
    Tween late = first.then().local_x(t, 2.0f, 0.25f);
    engine.frame(0.25f);
    EXPECT_EQ(t.local_position().x, 2.0f);
    EXPECT_FALSE(late.active());
}

TEST_F(TweensTest, AFinishedTweensHandleStaysInertOnceItsRecordServesAnotherTween) {
    Tween old = fill_to(gauge, 1.0f, 0.1f);
    for (int i = 0; i < 40; ++i) tweens.local_x(t, 1.0f, 0.1f);
    // The second frame allows for the clearing out of finished tweens, so that the 41 records are
    // free before the next batch.
    run(2, 0.1f);  // all over, and swept out together
    ASSERT_EQ(tweens.count(), 0u);

    // More tweens at once than were ever made: every freed record is taken again, the old one's too.
    std::vector<Tween> fresh;
    for (int i = 0; i < 70; ++i) fresh.push_back(tweens.local_x(t, 2.0f, 1.0f));
    bool called = false;
    EXPECT_FALSE(old.active());
    // If the handle went by its record alone, these calls would reach one of the new tweens: the
    // callback would be set on it, and killing it would leave 69.
    old.on_complete([&] { called = true; }).ease(Ease::InBack);
    old.kill();
    old.complete();
    EXPECT_EQ(tweens.count(), 70u);
    for (const Tween& tw : fresh) EXPECT_TRUE(tw.active());
    // Eleven frames, because ten steps of 0.1 may fall just short of 1 s when added up.
    run(11, 0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(t.local_position().x, 2.0f);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweensTest, CallbacksMayKillStartAndFail) {
    GameObject& other = engine.create_object("other");
    // Declared ahead of the callback that captures it by reference: the tween it will refer to is
    // made afterwards, so that it comes later in the frame.
    Tween later;
    Tween started;
    fill_to(gauge, 1.0f, 0.25f).on_complete([&] {
        later.kill();  // comes after this one in the frame: it must not run again
        started = tweens.local_x(t, 1.0f, 1.0f);
        // Thrown last, to show that the kill and the start before it still hold, and that the
        // exception ends up in the log and not in the caller of frame().
        throw std::runtime_error("boom");
    });
    later = tweens.local_x(other.transform(), 1.0f, 1.0f);
    engine.frame(0.25f);
    EXPECT_EQ(other.transform().local_position().x, 0.0f);
    EXPECT_TRUE(started.active());
    EXPECT_EQ(t.local_position().x, 0.0f);  // made in the late step: first moves next frame
    EXPECT_TRUE(engine.log().contains("Tweens: on_complete failed: boom"));
    engine.frame(0.25f);
    EXPECT_GT(t.local_position().x, 0.0f);
}

TEST_F(TweensTest, BadArgumentsAreReportedAndReplaced) {
    struct Case {
        const char* name;
        std::function<Tween()> make;
        // Tells a tween that one frame of 0.25 s finishes from the endless loop, which has to stay
        // active.
        bool done_after_one_frame;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"negative duration", [&] { return fill_to(gauge, 1.0f, -1.0f); }, true},
        {"duration not a number", [&] { return fill_to(gauge, 1.0f, nan); }, true},
        {"delay not a number", [&] { return fill_to(gauge, 1.0f, 0.1f).delay(nan); }, true},
        {"loop count of 0", [&] { return fill_to(gauge, 1.0f, 0.1f).loops(0); }, true},
        {"loop count below -1", [&] { return fill_to(gauge, 1.0f, 0.1f).loops(-3); }, true},
        {"no vibrations", [&] { return tweens.punch_scale(t, glm::vec3(1.0f), 0.1f, 0, 0.5f); }, true},
        {"elasticity above 1", [&] { return tweens.punch_scale(t, glm::vec3(1.0f), 0.1f, 3, 4.0f); }, true},
        {"path without points", [&] { return tweens.path(t, {}, 0.1f); }, true},
        {"endless loop of no time", [&] { return fill_to(gauge, 1.0f, 0.0f).loops(-1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // warnings() counts the whole log, so lines of the case before would be counted again.
        engine.log().clear();
        gauge.fill = 0.0f;
        t.set_local_scale(glm::vec3(1.0f));
        t.set_position({0, 0, 0});
        Tween tw = c.make();
        // Checked before any frame runs: the report comes from the call that received the bad
        // argument, and only once.
        EXPECT_EQ(warnings(), 1);
        // For the endless loop of no time it matters that this returns at all, since a pass
        // without length uses up none of the frame.
        engine.frame(0.25f);
        EXPECT_EQ(tw.active(), !c.done_after_one_frame);
        // The punches have to end back on the scale of 1, and the path without points must leave
        // the position alone.
        EXPECT_EQ(t.local_scale(), glm::vec3(1.0f));
        EXPECT_EQ(t.position(), glm::vec3(0.0f));
        tw.kill();
    }
}

}  // namespace
}  // namespace fr
