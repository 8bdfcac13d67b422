/*
 * Exercises the bookkeeping of Animator: triggers that stay set until consumed or reset, the log
 * and counts of their sets, parameters with defaults, and whether the animator drives its object's
 * pose. The fixture supplies a quiet Engine with one Animator attached; the last test builds its
 * own parent and child.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"

namespace fr {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() { engine.log().set_echo(false); }
    Engine engine;
    // Must stay declared after engine, since its initialiser creates the object there.
    Animator& animator = engine.create_object("bar").add_component<Animator>();
};

TEST_F(AnimatorTest, TriggerStaysSetUntilResetOrConsumedAndEverySetIsLogged) {
    EXPECT_FALSE(animator.is_trigger_set("Solid"));
    animator.set_trigger("Solid");
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_TRUE(animator.is_trigger_set("Solid"));  // nothing consumed it

    animator.set_trigger("Solid");
    animator.set_trigger("Fluid");
    EXPECT_EQ(animator.trigger_count("Solid"), 2);
    EXPECT_EQ(animator.trigger_count("Fluid"), 1);
    EXPECT_EQ(animator.trigger_count("Run"), 0);

    ASSERT_EQ(animator.trigger_log().size(), 3u);
    EXPECT_EQ(animator.trigger_log()[0].name, "Solid");
    EXPECT_EQ(animator.trigger_log()[0].frame, 0);
    // Logged after two engine frames, so it reads 2, while the first set came before any frame and
    // reads 0.
    EXPECT_EQ(animator.trigger_log()[1].frame, 2);
    EXPECT_EQ(animator.trigger_log()[2].name, "Fluid");

    EXPECT_TRUE(animator.consume_trigger("Solid"));
    // A trigger is a flag, not a queue: Solid was set twice, yet one consume clears it.
    EXPECT_FALSE(animator.consume_trigger("Solid"));
    animator.reset_trigger("Fluid");
    EXPECT_FALSE(animator.is_trigger_set("Fluid"));
    EXPECT_EQ(animator.trigger_count("Fluid"), 1);  // the count is history, not state
}

TEST_F(AnimatorTest, TriggerLogIsBoundedButCountsAreNot) {
    // Ten sets more than the log can hold, so the log and the count must part ways.
    const int sets = static_cast<int>(Animator::kTriggerLogCapacity) + 10;
    for (int i = 0; i < sets; ++i) animator.set_trigger("Solid");
    EXPECT_EQ(animator.trigger_log().size(), Animator::kTriggerLogCapacity);
    EXPECT_EQ(animator.trigger_count("Solid"), sets);
}

TEST_F(AnimatorTest, ParametersReadBackAndUnknownOnesReadAsDefaults) {
    animator.set_bool("Win", true);
    animator.set_float("Blend", 0.25f);
    animator.set_integer("Lane", -2);
    EXPECT_TRUE(animator.get_bool("Win"));
    EXPECT_FALSE(animator.get_bool("Ice"));
    EXPECT_FLOAT_EQ(animator.get_float("Blend"), 0.25f);
    EXPECT_EQ(animator.get_integer("Lane"), -2);
    EXPECT_EQ(animator.get_integer("Other"), 0);
    animator.set_bool("Win", false);
    EXPECT_FALSE(animator.get_bool("Win"));
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorNoLongerDrivesItsObject) {
    auto& rig = engine.create_object("ragdoll");
    auto& limb = engine.create_object("limb", &rig);
    auto& a = rig.add_component<Animator>();
    EXPECT_TRUE(a.drives_pose());
    // The limb has no Animator; the one on its parent drives it.
    EXPECT_TRUE(Animator::is_driven(limb));

    a.set_enabled(false);
    EXPECT_FALSE(a.drives_pose());
    EXPECT_FALSE(Animator::is_driven(limb));

    // Enabled again first, so that the inactive object alone explains the next result.
    a.set_enabled(true);
    rig.set_active(false);
    EXPECT_FALSE(a.drives_pose());
}

}  // namespace
}  // namespace fr
