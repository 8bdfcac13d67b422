// The synthesised clips: each clip name gets its own recipe; every clip is balanced by loudness (a click
// below a pickup below the win fanfare, loops and music under them), clean at its ends or seamless as a
// loop, below full scale and unlike the others.
#include <gtest/gtest.h>

#include <algorithm>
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
        {"music_loop", SoundRecipe::Music},
    };
    std::set<SoundRecipe> seen;
    for (const auto& [name, recipe] : names) {
        EXPECT_EQ(sound_recipe(name), recipe) << name;
        seen.insert(recipe);
    }
    EXPECT_EQ(seen.size(), 12u);
}

// RMS of the loudest 0.1 s, in dB of full scale, the slow way.
double loudest_db(const std::vector<std::int16_t>& s) {
    const std::size_t window = std::min<std::size_t>(kSynthRate / 10, s.size());
    double best = 0;
    for (std::size_t start = 0; start + window <= s.size(); start += window / 10) {
        double sum = 0;
        for (std::size_t k = start; k < start + window; ++k) sum += (s[k] / 32767.0) * (s[k] / 32767.0);
        best = std::max(best, sum / static_cast<double>(window));
    }
    return 10.0 * std::log10(best);
}

TEST(Synth, EveryClipIsBalancedByLoudnessCleanAndDistinct) {
    std::vector<Shape> shapes;
    std::vector<double> level(static_cast<int>(SoundRecipe::Chime) + 1);
    for (int r = 0; r <= static_cast<int>(SoundRecipe::Chime); ++r) {
        const auto recipe = static_cast<SoundRecipe>(r);
        const auto clip = synthesise(recipe);
        ASSERT_GT(clip.size(), static_cast<std::size_t>(kSynthRate / 20)) << r;
        EXPECT_LT(clip.size(), static_cast<std::size_t>(kSynthRate * (recipe == SoundRecipe::Music ? 12 : 2))) << r;
        int peak = 0;
        for (auto v : clip) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 29500) << "headroom " << r;
        level[r] = loudest_db(clip);
        EXPECT_NEAR(level[r], loudness_target(recipe), 0.5) << "loudness of " << r;
        EXPECT_NEAR(clip_loudness(clip), level[r], 0.05) << r;
        if (is_loop(recipe)) {
            // The end runs on into the start: no jump at the seam, and both ends sound.
            EXPECT_LT(std::abs(clip.back() - clip.front()), 3000) << "seam of loop " << r;
            EXPECT_GT(std::abs(clip[0]) + std::abs(clip[clip.size() / 2]) + std::abs(clip.back()), 0) << r;
        } else {
            EXPECT_LT(std::abs(clip.front()), 200) << "starts at silence " << r;
            EXPECT_LT(std::abs(clip.back()), 200) << "ends at silence " << r;
        }
        shapes.push_back(shape_of(clip));
    }
    auto at = [&](SoundRecipe r) { return level[static_cast<int>(r)]; };
    EXPECT_LT(at(SoundRecipe::Button), at(SoundRecipe::CollectCash)) << "a click is quieter than a pickup";
    EXPECT_LT(at(SoundRecipe::CollectIce), at(SoundRecipe::Win)) << "a pickup is quieter than the win";
    EXPECT_LT(at(SoundRecipe::WalkOnIce), at(SoundRecipe::CollectIce)) << "loops sit under the effects";
    EXPECT_LT(at(SoundRecipe::Music), at(SoundRecipe::WalkOnFire)) << "the music sits under everything";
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
