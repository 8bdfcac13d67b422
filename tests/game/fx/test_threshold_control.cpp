/*
 * Checks controls that make an object appear and vanish by moving one float property of its
 * material. show() or hide() writes the start value at once and sets a flag; frames then move the
 * threshold by speed times frame time until it reaches the far end, where the flag clears and the
 * value stays. Animated controls also play a clip and change an Animator's speed. A table runs the
 * common behaviour over five controls, and separate tests cover interruption, zero speed, reversed
 * ranges, a swapped material and absent parts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/fx/threshold_control.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"

namespace fr {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary, so thresholds land on their ends exactly

class ThresholdTest : public ::testing::Test {
protected:
    ThresholdTest() { engine.log().set_echo(false); }

    GameObject& object_with_renderer(bool skinned = false) {
        auto& o = engine.create_object("statue");
        // The casts give both branches one type, since the conditional operator finds no common
        // type for two sibling classes.
        Renderer& r = skinned ? static_cast<Renderer&>(o.add_component<SkinnedMeshRenderer>())
                              : static_cast<Renderer&>(o.add_component<MeshRenderer>());
        r.set_shared_material(shared);
        return o;
    }

    template <class T>
    T& animated(float speed_show, float speed_hide) {
        auto& o = object_with_renderer();
        auto& c = o.add_component<T>();
        c.speed_show = speed_show;
        c.speed_hide = speed_hide;
        c.animator = &o.add_component<Animator>();
        c.audio_source = &o.add_component<AudioSource>();
        // Off, so the play counts checked later come from show() and hide() alone.
        c.audio_source->playOnAwake = false;
        c.audio_clip_show = "appear";
        c.audio_clip_hide = "vanish";
        return c;
    }

    // Dereferences _material, so the control must have fetched it already. The tests call this
    // after show() or hide(), which is early enough even before a frame has run.
    float property(const ThresholdControl& c, const std::string& name) const {
        return c._material->get_float(name);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }

    Engine engine;
    MaterialRef shared = std::make_shared<Material>("stone");
};

// One row of the table. make takes the base fixture because ThresholdMembers is declared further
// down. Hide runs from show_to back to show_from. Set animated only for controls derived from
// AnimatedThresholdControl, since the test casts on its word without a check.
struct MemberCase {
    const char* name;
    std::function<ThresholdControl&(ThresholdTest&)> make;  // show speed 0.5, hide speed 1
    const char* property;
    float show_from, show_to;
    bool animated;
};

class ThresholdMembers : public ThresholdTest, public ::testing::WithParamInterface<MemberCase> {
public:
    // Let the fixture's helpers be reached from the case table.
    template <class T>
    T& make_animated() {
        return animated<T>(0.5f, 1.0f);
    }
    template <class T>
    T& make_plain() {
        auto& c = object_with_renderer(true).add_component<T>();
        c.speed_show = 0.5f;
        // Dissolve keeps its hide speed in hide_show and takes its range from two fields, which
        // show runs from max down to min.
        if constexpr (std::is_same_v<T, Dissolve>) {
            c.hide_show = 1.0f;
            c.min_threshold = 0.0f;
            c.max_threshold = 1.0f;
        } else {
            c.speed_hide = 1.0f;
        }
        return c;
    }
};

TEST_P(ThresholdMembers, ShowAndHideRunTheRangeAndEndExactlyOnTheirEnds) {
    const MemberCase& m = GetParam();
    ThresholdControl& c = m.make(*this);
    const float span = m.show_to - m.show_from;
    const float dir = span > 0 ? 1.0f : -1.0f;
    // A range of 2 needs 2 / 0.125 = 16 frames to show and 2 / 0.25 = 8 to hide; a range of 1
    // needs half as many. The quotients are whole numbers, so the cast to int drops nothing.
    const int show_frames = static_cast<int>(std::abs(span) / (0.5f * kFrame));  // speed 0.5
    const int hide_frames = static_cast<int>(std::abs(span) / (1.0f * kFrame));  // speed 1

    c.show();
    EXPECT_FLOAT_EQ(property(c, m.property), m.show_from);  // jumps to the start at once
    EXPECT_TRUE(c.is_showing);
    frames(1);
    EXPECT_FLOAT_EQ(c.threshold, m.show_from + dir * 0.5f * kFrame);
    frames(show_frames - 1);
    EXPECT_FALSE(c.is_showing);
    EXPECT_EQ(property(c, m.property), m.show_to);
    EXPECT_FALSE(shared->has_float(m.property)) << "the object's own material copy is written";

    c.hide();
    EXPECT_EQ(property(c, m.property), m.show_to);
    // Stops one frame short, so the next frame must be the one that ends the hide.
    frames(hide_frames - 1);
    EXPECT_TRUE(c.is_hiding);
    frames(1);
    EXPECT_FALSE(c.is_hiding);
    EXPECT_EQ(property(c, m.property), m.show_from);
    frames(3);
    EXPECT_EQ(property(c, m.property), m.show_from) << "at rest the property keeps its last value";

    if (m.animated) {
        auto& a = static_cast<AnimatedThresholdControl&>(c);
        EXPECT_EQ(a.animator->speed, 1.0f) << "a finished hide releases the animation";
        EXPECT_EQ(a.audio_source->play_count("appear"), 1);
        EXPECT_EQ(a.audio_source->play_count("vanish"), 1);
        EXPECT_EQ(a.audio_source->clip, "vanish");
    }
}

// The property text must match the control's key letter for letter, or the lookup misses it. The
// last lambda turns name into the test's suffix, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, ThresholdMembers,
    ::testing::Values(
        MemberCase{"Statue_animation_control",
                   [](ThresholdTest& t) -> ThresholdControl& {
                       return static_cast<ThresholdMembers&>(t).make_animated<Statue_animation_control>();
                   },
                   "float_statue_threhold", -1.0f, 1.0f, true},
        MemberCase{
            "Ice_animation_vertical_control",
            [](ThresholdTest& t) -> ThresholdControl& {
                return static_cast<ThresholdMembers&>(t).make_animated<Ice_animation_vertical_control>();
            },
            "ice_level", -1.0f, 1.0f, true},
        MemberCase{"Statue_base_control",
                   [](ThresholdTest& t) -> ThresholdControl& {
                       return static_cast<ThresholdMembers&>(t).make_animated<Statue_base_control>();
                   },
                   "float_statue_level", 0.0f, 1.0f, true},
        MemberCase{"Ice_animation_control",
                   [](ThresholdTest& t) -> ThresholdControl& {
                       return static_cast<ThresholdMembers&>(t).make_plain<Ice_animation_control>();
                   },
                   "ice_level", 0.0f, 1.0f, false},
        MemberCase{"Dissolve",
                   [](ThresholdTest& t) -> ThresholdControl& {
                       return static_cast<ThresholdMembers&>(t).make_plain<Dissolve>();
                   },
                   "_threshold", 1.0f, 0.0f, false}),
    [](const ::testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

TEST_F(ThresholdTest, StatueShowTakesOneSecondAndSlowsThePlaybackAsItAppears) {
    // Speed 2 adds 0.5 a frame, so the range of 2 takes four frames. The playback speeds checked
    // below fit (1 - threshold) / 2 for the statue, 0.25 at 0.5 and 0 at 1, and 1 - threshold for
    // the base.
    auto& statue = animated<Statue_animation_control>(2.0f, 2.0f);
    auto& base = animated<Statue_base_control>(1.0f, 1.0f);
    statue.show();
    base.show();
    frames(3);  // statue: -1 -> 0.5; base: 0 -> 0.75
    EXPECT_FLOAT_EQ(statue.threshold, 0.5f);
    EXPECT_FLOAT_EQ(statue.animator->speed, 0.25f);
    EXPECT_TRUE(statue.is_showing);
    frames(1);
    EXPECT_EQ(property(statue, "float_statue_threhold"), 1.0f);
    EXPECT_EQ(statue.animator->speed, 0.0f);
    EXPECT_FALSE(statue.is_showing);

    base.show();
    frames(2);
    EXPECT_FLOAT_EQ(base.threshold, 0.5f);
    EXPECT_FLOAT_EQ(base.animator->speed, 0.5f) << "no factor 0.5 on the base";
}

TEST_F(ThresholdTest, HideInterruptsAShowAndLeavesThePlaybackSpeedUntilItEnds) {
    auto& statue = animated<Statue_animation_control>(1.0f, 0.5f);
    statue.show();
    frames(2);  // -1 -> -0.5
    const float speed_mid_show = statue.animator->speed;
    statue.hide();
    EXPECT_EQ(property(statue, "float_statue_threhold"), 1.0f);
    EXPECT_FALSE(statue.is_showing);
    // hide() jumped to 1 instead of continuing from -0.5, and one step of 0.5 * 0.25 gives 0.875.
    // A show step still running would push the value back up.
    frames(1);
    EXPECT_FLOAT_EQ(statue.threshold, 1.0f - 0.5f * kFrame) << "only the hide step ran";
    EXPECT_EQ(statue.animator->speed, speed_mid_show);

    statue.show();  // and the other way round
    EXPECT_EQ(property(statue, "float_statue_threhold"), -1.0f);
    EXPECT_FALSE(statue.is_hiding);
}

TEST_F(ThresholdTest, ASpeedOfZeroHoldsTheStartValueForEver) {
    // speed_show is not set here, so the test rests on its default being zero; 20 frames make 5 s
    // without a step.
    auto& ice = object_with_renderer().add_component<Ice_animation_control>();
    ice.show();
    frames(20);
    EXPECT_TRUE(ice.is_showing);
    EXPECT_EQ(property(ice, "ice_level"), 0.0f);
}

// A show always starts at max_threshold and falls, a hide starts at min_threshold and rises, whichever of
// the two is larger: a range given the wrong way round ends each transition on its first step.
TEST_F(ThresholdTest, DissolveKeepsItsDirectionsWhateverTheOrderOfItsRange) {
    struct Case {
        float min, max;
        std::vector<float> show, hide;  // the threshold after each frame, to the end
    };
    // In the second row show starts at max = 0, and its first step down to -0.25 is already below
    // min = 1, so it ends there on 1. Hide starts at 1, steps up past max and ends on 0.
    const Case cases[] = {
        {0.0f, 1.0f, {0.75f, 0.5f, 0.25f, 0.0f}, {0.25f, 0.5f, 0.75f, 1.0f}},
        {1.0f, 0.0f, {1.0f}, {0.0f}},
        {0.5f, -0.5f, {0.5f}, {-0.5f}},
    };
    auto& o = object_with_renderer();
    auto& d = o.add_component<Dissolve>();
    d.speed_show = 1.0f;
    d.hide_show = 1.0f;
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max);
        d.min_threshold = c.min;
        d.max_threshold = c.max;
        for (bool showing : {true, false}) {
            if (showing) {
                d.show();
                EXPECT_EQ(property(d, "_threshold"), c.max);
            } else {
                d.hide();
                EXPECT_EQ(property(d, "_threshold"), c.min);
            }
            const std::vector<float>& steps = showing ? c.show : c.hide;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // The flag is tested before each frame and must be clear after the loop, so the
                // transition takes exactly as many frames as the list has entries.
                EXPECT_TRUE(showing ? d.is_showing : d.is_hiding) << i;
                frames(1);
                EXPECT_EQ(property(d, "_threshold"), steps[i]) << (showing ? "show " : "hide ") << i;
            }
            EXPECT_FALSE(d.is_showing || d.is_hiding);
        }
    }
}

TEST_F(ThresholdTest, DissolveResetMaterialPicksUpAReplacedMaterial) {
    auto& o = object_with_renderer();
    auto& d = o.add_component<Dissolve>();
    d.speed_show = 1.0f;
    d.max_threshold = 1.0f;
    frames(1);
    auto fresh = std::make_shared<Material>("glass");
    o.get_component<MeshRenderer>()->set_shared_material(fresh);
    // Called after the swap so that the next show() writes to a copy of fresh. The value is then
    // read through the renderer, and fresh itself stays without the property.
    d.reset_material();
    d.show();
    frames(1);
    EXPECT_FLOAT_EQ(o.get_component<MeshRenderer>()->material()->get_float("_threshold"), 0.75f);
    EXPECT_FALSE(fresh->has_float("_threshold"));
}

TEST_F(ThresholdTest, MissingPartsAreReportedNotFatal) {
    auto& bare = engine.create_object("bare").add_component<Statue_animation_control>();
    // 4 * 0.25 moves the threshold by 1 a frame, so -1 to 1 takes two frames and the third is
    // spare.
    bare.speed_show = 4.0f;
    bare.show();
    frames(3);
    EXPECT_FALSE(bare.is_showing);
    int warnings = 0;
    for (const auto& line : engine.log().lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 3) << "renderer, audio source and animator, each reported once";
}

}  // namespace
}  // namespace fr
