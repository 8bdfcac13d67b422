// The ten synthesised sound effects: each clip name gets its own recipe, and every clip is audible,
// clean at both ends, below full scale and unlike the others.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "render/synth.hpp"

namespace fr {
namespace {

struct Shape {
    double seconds, rms, crossings;  // length, loudness, zero crossings per second (pitch / noisiness)
};

Shape shape_of(const std::vector<std::int16_t>& s) {
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    const double seconds = static_cast<double>(s.size()) / kSynthRate;
    return {seconds, std::sqrt(sum / static_cast<double>(s.size())), crossings / seconds};
}

TEST(Synth, TheGamesClipNamesPickTenDifferentRecipes) {
    const std::pair<const char*, SoundRecipe> names[] = {
        {"Button", SoundRecipe::Button},
        {"collectCash", SoundRecipe::CollectCash},
        {"collectIce", SoundRecipe::CollectIce},
        {"collectFire", SoundRecipe::CollectFire},
        {"walkOnIce", SoundRecipe::WalkOnIce},
        {"walkOnFire", SoundRecipe::WalkOnFire},
        {"tap", SoundRecipe::Tap},
        {"bridgeFreeze", SoundRecipe::BridgeFreeze},
        {"honeyIncrease", SoundRecipe::HoneyIncrease},
        {"win", SoundRecipe::Win},
        {"sfx_button_click", SoundRecipe::Button},
        {"coin_pickup", SoundRecipe::CollectCash},
        {"ice_floor_walk", SoundRecipe::WalkOnIce},
        {"statue_show", SoundRecipe::Chime},
    };
    std::set<SoundRecipe> seen;
    for (const auto& [name, recipe] : names) {
        EXPECT_EQ(sound_recipe(name), recipe) << name;
        seen.insert(recipe);
    }
    EXPECT_EQ(seen.size(), 11u);
}

TEST(Synth, EveryClipIsAudibleCleanAndDistinct) {
    std::vector<Shape> shapes;
    for (int r = 0; r <= static_cast<int>(SoundRecipe::Chime); ++r) {
        const auto clip = synthesise(static_cast<SoundRecipe>(r));
        ASSERT_GT(clip.size(), static_cast<std::size_t>(kSynthRate / 20)) << r;
        EXPECT_LT(clip.size(), static_cast<std::size_t>(kSynthRate * 2)) << r;
        int peak = 0;
        for (auto v : clip) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 16000) << r;
        EXPECT_LT(peak, 32000) << "headroom " << r;
        EXPECT_LT(std::abs(clip.front()), 200) << "starts at silence " << r;
        EXPECT_LT(std::abs(clip.back()), 200) << "ends at silence " << r;
        shapes.push_back(shape_of(clip));
    }
    // No two effects share length, loudness and pitch at once.
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            const bool same = std::abs(shapes[a].seconds - shapes[b].seconds) < 0.02 &&
                              std::abs(shapes[a].rms - shapes[b].rms) < 300 &&
                              std::abs(shapes[a].crossings - shapes[b].crossings) < 150;
            EXPECT_FALSE(same) << a << " and " << b;
        }
    }
}

TEST(Synth, TheSameNameAlwaysSoundsTheSame) {
    EXPECT_EQ(synthesise(SoundRecipe::WalkOnFire), synthesise(SoundRecipe::WalkOnFire));
    EXPECT_EQ(synthesise(SoundRecipe::Chime, 5), synthesise(SoundRecipe::Chime, 5));
    EXPECT_NE(synthesise(SoundRecipe::Chime, 5), synthesise(SoundRecipe::Chime, 6));
}

}  // namespace
}  // namespace fr
