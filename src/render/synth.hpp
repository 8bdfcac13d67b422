// Synthesised sound effects: the game's ten clips made from oscillators, noise and envelopes at start-up,
// so the game ships no audio files. Each effect has its own recipe: a clip name picks one by its words
// ("button", "cash"/"coin"/"money", "ice" with "collect", "fire" with "collect", "walk"/"floor" with
// "ice", "walk"/"floor" with "fire", "tap"/"press", "freeze"/"bridge", "honey"/"increase", "win").
//
// Clips are balanced by loudness, not by peak: each is scaled so that its loudest tenth of a second has
// the RMS level its recipe asks for (loudness_target), a click below a pickup below the win fanfare, the
// walk loops and the music under them all. The walk sounds and the music ("music" or "theme" in the
// name) are seamless loops: their end runs on into their start.
//
// Choices: mono 16-bit at 44.1 kHz; every other clip starts and ends at silence (short fades); no clip
// passes 0.9 of full scale (a soft limit where a level would need it). A name that matches no recipe gets
// a short chime whose pitch comes from the name, so every clip a scene names is audible and the same name
// always sounds the same.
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
    Music,
    Chime,
};

constexpr int kSynthRate = 44100;

SoundRecipe sound_recipe(std::string_view clip_name);
// The recipe's loudness in dB of full scale (RMS of its loudest 0.1 s).
double loudness_target(SoundRecipe recipe);
bool is_loop(SoundRecipe recipe);
// RMS of the loudest 0.1 s (the whole clip when shorter), in dB of full scale; -120 for silence.
double clip_loudness(const std::vector<std::int16_t>& samples);
// `pitch_seed` only changes the Chime recipe.
std::vector<std::int16_t> synthesise(SoundRecipe recipe, std::uint32_t pitch_seed = 0);

}  // namespace fr
