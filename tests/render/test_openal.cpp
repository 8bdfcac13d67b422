// The OpenAL output on OpenAL Soft's silent "null" device: clips are made on demand with their real
// lengths, and sources play, stop and change gain without a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/openal_output.hpp"
#include "render/synth.hpp"

namespace fr {
namespace {

TEST(OpenAlOutput, PlaysSynthesisedClipsOnTheNullDevice) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto out = OpenAlOutput::open(error);
    if (!out) GTEST_SKIP() << "no OpenAL device: " << error;
    const float button = out->clip_length("Button");
    const float honey = out->clip_length("honeyIncrease");
    EXPECT_NEAR(button, static_cast<float>(synthesise(SoundRecipe::Button).size()) / kSynthRate, 1e-4f);
    EXPECT_GT(honey, 1.0f) << "the finale's rising bar is the long one";
    EXPECT_GT(out->clip_length("a clip no recipe knows"), 0.0f) << "unknown names still sound";
    EXPECT_EQ(out->clip_length(""), 0.0f);

    out->play(1, "walkOnIce", false, 1.0f);
    for (int i = 0; i < 40; ++i) out->play_one_shot(i % 3, "collectCash", 0.5f);  // more than the voices
    out->set_gain(1, 0.0f);
    out->stop(1);
    out->play(2, "", true, 1.0f);  // nothing to play
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

}  // namespace
}  // namespace fr
