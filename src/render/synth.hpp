// Synthesised sound effects: the game's ten clips made from oscillators, noise and envelopes at start-up,
// so the game ships no audio files. Each effect has its own recipe: a clip name picks one by its words
// ("button", "cash"/"coin"/"money", "ice" with "collect", "fire" with "collect", "walk"/"floor" with
// "ice", "walk"/"floor" with "fire", "tap"/"press", "freeze"/"bridge", "honey"/"increase", "win").
//
// Choices: mono 16-bit at 44.1 kHz; every clip starts and ends at silence (short fades) and peaks below
// full scale. A name that matches no recipe gets a short chime whose pitch comes from the name, so every
// clip a scene names is audible and the same name always sounds the same.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fr {

enum class SoundRecipe {
    Button,
    CollectCash,
    CollectIce,
    CollectFire,
    WalkOnIce,
    WalkOnFire,
    Tap,
    BridgeFreeze,
    HoneyIncrease,
    Win,
    Chime,
};

constexpr int kSynthRate = 44100;

SoundRecipe sound_recipe(std::string_view clip_name);
// `pitch_seed` only changes the Chime recipe.
std::vector<std::int16_t> synthesise(SoundRecipe recipe, std::uint32_t pitch_seed = 0);

}  // namespace fr
