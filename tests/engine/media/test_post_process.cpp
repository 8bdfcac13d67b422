/*
 * Checks that post process volumes refer to one profile instead of holding their own settings, and
 * that a vignette handle follows its profile through adding, removing and destruction. The fixture
 * puts a single profile into a fresh engine; the tests write through one route and read back
 * through another.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/post_process_profile.hpp"
#include "engine/media/post_process_volume.hpp"

namespace fr {
namespace {

class PostProcessTest : public ::testing::Test {
protected:
    PostProcessTest() { engine.log().set_echo(false); }
    // Members initialise in this order: the engine has to exist before it can create
    // profile_object, which in turn receives the profile.
    Engine engine;
    GameObject& profile_object = engine.create_object("GlobalProfile");
    PostProcessProfile& profile = profile_object.add_component<PostProcessProfile>();
};

TEST_F(PostProcessTest, VolumesShareOneProfileAndItsVignette) {
    auto& a = engine.create_object("GlobalVolume").add_component<PostProcessVolume>();
    auto& b = engine.create_object("Other").add_component<PostProcessVolume>();
    a.profile = &profile;
    b.profile = &profile;
    ASSERT_FALSE(a.shared_profile()->vignette());  // no override yet
    profile.add_vignette().set_intensity(0.1f);

    Vignette v = a.shared_profile()->vignette();
    ASSERT_TRUE(v);
    v.set_intensity(0.225f);
    EXPECT_FLOAT_EQ(b.shared_profile()->vignette().intensity(), 0.225f);
    EXPECT_TRUE(v.active());

    // A copy of a volume points at the same profile.
    GameObject& copy = engine.instantiate(a.game_object());
    EXPECT_EQ(copy.get_component<PostProcessVolume>()->shared_profile(), &profile);

    // The copy made above is still in the engine, so the last check also expects a to be preferred
    // to its own copy.
    b.priority = 5;
    EXPECT_EQ(active_global_volume(engine), &b);
    b.isGlobal = false;
    EXPECT_EQ(active_global_volume(engine), &a);
}

TEST_F(PostProcessTest, VignetteHandleClampsAndEmptiesWithItsProfile) {
    Vignette v = profile.add_vignette();
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {1.5f, 1.0f}, {-0.1f, 0.0f}, {std::nanf(""), 0.0f}};
    for (auto [in, out] : cases) {
        v.set_intensity(in);
        EXPECT_FLOAT_EQ(v.intensity(), out) << in;
    }
    profile.remove_vignette();
    EXPECT_FALSE(v);
    // v was taken before the removal and has to see the new override without being fetched again.
    profile.add_vignette();
    EXPECT_TRUE(v);

    engine.destroy(profile_object);
    engine.frame(0.02f);
    EXPECT_FALSE(v);
    v.set_intensity(0.3f);  // harmless on a gone profile
    EXPECT_FLOAT_EQ(v.intensity(), 0.0f);
}

}  // namespace
}  // namespace fr
