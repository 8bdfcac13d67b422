/*
 * Builds 16-bit clips from sine tones and filtered noise. sound_recipe() turns a name into a
 * recipe, and synthesise() mixes that recipe's layers in a Clip of doubles. finish() or
 * finish_loop() then treats the ends, while music_loop() writes its notes straight into a circular
 * buffer. All three end in balance(), which sets the level from loudness_target(), so the gains
 * inside a recipe only set the mix between its layers. Noise seeds are fixed, so the same
 * arguments give the same clip.
 */
#include "render/synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace fr {

namespace {

constexpr double kTau = 6.283185307179586;

// A xorshift generator. The seed must not be zero, since shifting and xoring zero gives zero again
// and the output would stick at -1.
struct Noise {
    std::uint32_t state = 0x12345678u;
    double next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// The generators add into the samples, so layers may overlap and their sum may pass 1 until
// balance() scales it.
struct Clip {
    std::vector<double> samples;
    explicit Clip(double seconds) : samples(static_cast<std::size_t>(seconds * kSynthRate), 0.0) {}
    std::size_t size() const { return samples.size(); }
    static double t(std::size_t i) { return static_cast<double>(i) / kSynthRate; }
};

// Rises in a straight line to 1 over `attack` seconds, then falls exponentially: `decay` seconds
// after the peak it is at 1/e, about 0.37.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A tone with a pitch glide from f0 to f1 over the note, placed at `start`.
void tone(Clip& c, double start, double length, double f0, double f1, double gain, double decay,
          int harmonics = 1) {
    double phase = 0;
    const auto first = static_cast<std::size_t>(start * kSynthRate);
    const auto count = static_cast<std::size_t>(length * kSynthRate);
    // The second test drops whatever would run past the clip, so a layer may be longer than the
    // room left for it.
    for (std::size_t k = 0; k < count && first + k < c.size(); ++k) {
        const double t = Clip::t(k);
        const double f = f0 + (f1 - f0) * (t / length);
        // The phase is summed step by step because the frequency moves: sin(kTau * f * t) with a
        // changing f would glide twice as far as asked.
        phase += kTau * f / kSynthRate;
        double v = 0;
        // Overtones weaken with the square of their number: the second is at 1/4, the third at
        // 1/9.
        for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / (h * h);
        c.samples[first + k] += v * gain * env(t, 0.004, decay);
    }
}

void noise(Clip& c, double start, double length, double gain, double decay, double smooth,
           std::uint32_t seed) {
    Noise n{seed};
    double low = 0;
    const auto first = static_cast<std::size_t>(start * kSynthRate);
    const auto count = static_cast<std::size_t>(length * kSynthRate);
    for (std::size_t k = 0; k < count && first + k < c.size(); ++k) {
        // A one-pole low-pass: low moves the fraction `smooth` of the way to each new value. Near
        // 1 the noise stays bright, while 0.03 leaves a dull rumble.
        low += (n.next() - low) * smooth;
        c.samples[first + k] += low * gain * env(Clip::t(k), 0.01, decay);
    }
}

constexpr std::size_t kLoudnessWindow = kSynthRate / 10;
constexpr double kCeiling = 0.9;

// RMS of the loudest window (hops of a tenth of the window), on samples in -1..1.
double loudest_rms(const std::vector<double>& s) {
    if (s.empty()) return 0.0;
    const std::size_t window = std::min(kLoudnessWindow, s.size());
    const std::size_t hop = std::max<std::size_t>(1, window / 10);
    std::vector<double> energy(s.size() + 1, 0.0);  // running sums of the squares
    // energy[k] sums the squares before sample k, so any window costs one subtraction instead of a
    // pass over its samples.
    for (std::size_t k = 0; k < s.size(); ++k) energy[k + 1] = energy[k] + s[k] * s[k];
    double best = 0.0;
    for (std::size_t start = 0; start + window <= s.size(); start += hop) {
        best = std::max(best, (energy[start + window] - energy[start]) / static_cast<double>(window));
    }
    return std::sqrt(best);
}

// Scales to the recipe's loudness; peaks that would pass the ceiling are bent under it, and the level is
// set again after the bend.
std::vector<std::int16_t> balance(std::vector<double> s, SoundRecipe recipe) {
    // Decibels to amplitude: -20 dB gives 0.1.
    const double want = std::pow(10.0, loudness_target(recipe) / 20.0);
    // Bending the peaks lowers the RMS, so each further pass measures the bent signal and lifts it
    // again. The bend comes last in a pass, so the ceiling holds even where the level ends
    // slightly low.
    for (int pass = 0; pass < 3; ++pass) {
        // The floor keeps the division finite for silence, whose samples stay zero under any gain.
        const double rms = std::max(loudest_rms(s), 1e-9);
        const double gain = want / rms;
        for (double& v : s) {
            v *= gain;
            // Up to 0.72 a sample is left alone; above that, tanh squeezes the excess into the
            // 0.18 below the ceiling. For 0.9, over is 0.18, tanh(1) is about 0.762 and the result
            // is about 0.857.
            if (std::abs(v) > kCeiling * 0.8) {
                const double over = std::abs(v) - kCeiling * 0.8;
                v = std::copysign(kCeiling * 0.8 + kCeiling * 0.2 * std::tanh(over / (kCeiling * 0.2)), v);
            }
        }
    }
    std::vector<std::int16_t> out(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        out[k] = static_cast<std::int16_t>(std::lround(std::clamp(s[k], -1.0, 1.0) * 32767.0));
    }
    return out;
}

// Fades at both ends.
std::vector<std::int16_t> finish(Clip& c, SoundRecipe recipe) {
    // 220 samples, about 5 ms, or a quarter of a shorter clip so that the two fades cannot
    // overlap. The gain at k = 0 is 0, so the clip begins and ends on zero, without a click.
    const std::size_t fade = std::min<std::size_t>(c.size() / 4, kSynthRate / 200);
    for (std::size_t k = 0; k < fade; ++k) {
        const double g = static_cast<double>(k) / static_cast<double>(fade);
        c.samples[k] *= g;
        c.samples[c.size() - 1 - k] *= g;
    }
    return balance(std::move(c.samples), recipe);
}

// A loop made from a clip rendered `overlap` seconds longer: the extra tail is crossfaded into the head,
// so the last sample runs on into the first.
std::vector<std::int16_t> finish_loop(Clip& c, double overlap, SoundRecipe recipe) {
    // `overlap` must be the extra time the clip was built with, and no longer than the clip, or
    // the unsigned subtraction below wraps round.
    const auto extra = static_cast<std::size_t>(overlap * kSynthRate);
    const std::size_t length = c.size() - extra;
    for (std::size_t k = 0; k < extra; ++k) {
        const double g = static_cast<double>(k) / static_cast<double>(extra);
        // At k = 0 the head is purely samples[length], the sample that followed the last one kept,
        // so the seam has no jump. The head's own sound then takes over.
        c.samples[k] = c.samples[k] * g + c.samples[length + k] * (1.0 - g);
    }
    c.samples.resize(length);
    return balance(std::move(c.samples), recipe);
}

// The music: four bars of I-vi-IV-V at 96 beats a minute, soft bass, pad and a bell arpeggio. Notes are
// written around the loop, so those that ring past its end sound at its start.
std::vector<std::int16_t> music_loop() {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr int kBars = 4;
    // 16 beats of 0.625 s make 10 s, or 441000 samples.
    const auto length = static_cast<std::size_t>(kBars * 4 * kBeat * kSynthRate);
    std::vector<double> s(length, 0.0);
    auto note = [&](double start, double seconds, double freq, double gain, double attack, double decay) {
        const auto first = static_cast<std::size_t>(start * kSynthRate);
        const auto count = static_cast<std::size_t>(seconds * kSynthRate);
        double phase = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            const double t = static_cast<double>(k) / kSynthRate;
            phase += kTau * freq / kSynthRate;
            const double shape = t < attack ? t / attack : std::exp(-(t - attack) / decay);
            // Ramps down over the last 20 ms, so a note cut off by its length ends without a
            // click.
            const double release = std::min(1.0, static_cast<double>(count - k) / (0.02 * kSynthRate));
            // The last bar's pad starts at 7.5 s and lasts 2.8 s, so its final 0.3 s are added at
            // the start of the loop.
            s[(first + k) % length] += (std::sin(phase) + 0.25 * std::sin(2.0 * phase)) * gain * shape * release;
        }
    };
    // Note 69 is 440 Hz and 12 steps double the frequency, so the -24 below is two octaves down
    // and the +12 one octave up.
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    const int chords[kBars][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};  // C Am F G
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < kBars; ++bar) {
        const double at = bar * 4 * kBeat;
        for (int v = 0; v < 3; ++v) note(at, 4 * kBeat + 0.3, hz(chords[bar][v]), 0.10, 0.35, 2.5);
        note(at, 2 * kBeat, hz(chords[bar][0] - 24), 0.35, 0.01, 0.5);
        note(at + 2 * kBeat, 2 * kBeat, hz(chords[bar][0] - 24), 0.3, 0.01, 0.5);
        for (int e = 0; e < 8; ++e) {
            note(at + e * kBeat * 0.5, 0.6, hz(chords[bar][arp[e]] + 12), 0.16, 0.005, 0.22);
        }
    }
    return balance(std::move(s), SoundRecipe::Music);
}

// Matches inside longer words too: "coins" contains "coin".
bool word(const std::string& s, std::string_view w) {
    return s.find(w) != std::string::npos;
}

}  // namespace

double loudness_target(SoundRecipe recipe) {
    switch (recipe) {
        case SoundRecipe::Button:
            return -23.0;
        case SoundRecipe::Tap:
            return -22.0;
        case SoundRecipe::CollectCash:
        case SoundRecipe::CollectIce:
        case SoundRecipe::CollectFire:
        case SoundRecipe::Chime:
            return -19.0;
        case SoundRecipe::BridgeFreeze:
        case SoundRecipe::HoneyIncrease:
            return -18.0;
        case SoundRecipe::Win:
            return -15.0;
        case SoundRecipe::WalkOnIce:
        case SoundRecipe::WalkOnFire:
            return -25.0;
        case SoundRecipe::Music:
            return -29.0;
    }
    return -20.0;
}

// Has to agree with synthesise(): these recipes end in finish_loop() or music_loop(), while the
// others fade to silence and would pulse if repeated.
bool is_loop(SoundRecipe recipe) {
    return recipe == SoundRecipe::WalkOnIce || recipe == SoundRecipe::WalkOnFire || recipe == SoundRecipe::Music;
}

double clip_loudness(const std::vector<std::int16_t>& samples) {
    std::vector<double> s(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) s[k] = samples[k] / 32767.0;
    const double rms = loudest_rms(s);
    // 1e-6 is itself -120 dB, so the floor joins the scale without a jump and log10 never sees
    // zero.
    return rms > 1e-6 ? 20.0 * std::log10(rms) : -120.0;
}

SoundRecipe sound_recipe(std::string_view clip_name) {
    std::string s(clip_name);
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word(s, "music") || word(s, "theme")) return SoundRecipe::Music;
    // Only used to split ice and fire; "walk" alone falls through to Chime.
    const bool walk = word(s, "walk") || word(s, "floor") || word(s, "path");
    if (word(s, "button") || word(s, "click")) return SoundRecipe::Button;
    if (word(s, "cash") || word(s, "coin") || word(s, "money")) return SoundRecipe::CollectCash;
    if (word(s, "honey") || word(s, "increase")) return SoundRecipe::HoneyIncrease;
    // Comes before the ice test, so "bridge_ice" is BridgeFreeze.
    if (word(s, "freeze") || word(s, "bridge")) return SoundRecipe::BridgeFreeze;
    if (word(s, "ice")) return walk ? SoundRecipe::WalkOnIce : SoundRecipe::CollectIce;
    if (word(s, "fire")) return walk ? SoundRecipe::WalkOnFire : SoundRecipe::CollectFire;
    if (word(s, "tap") || word(s, "press")) return SoundRecipe::Tap;
    if (word(s, "win")) return SoundRecipe::Win;
    return SoundRecipe::Chime;
}

std::vector<std::int16_t> synthesise(SoundRecipe recipe, std::uint32_t pitch_seed) {
    switch (recipe) {
        case SoundRecipe::Button: {
            Clip c(0.09);
            tone(c, 0, 0.09, 1320, 990, 1.0, 0.025, 3);
            return finish(c, recipe);
        }
        case SoundRecipe::CollectCash: {
            Clip c(0.32);
            tone(c, 0, 0.1, 988, 988, 0.8, 0.05, 2);        // B5
            tone(c, 0.07, 0.25, 1319, 1319, 1.0, 0.09, 2);  // E6
            return finish(c, recipe);
        }
        case SoundRecipe::CollectIce: {
            Clip c(0.4);
            // Five tones from 2093 to 3413 Hz, 45 ms apart; the last two would ring past 0.4 s and
            // are cut at the clip's end.
            for (int i = 0; i < 5; ++i) tone(c, i * 0.045, 0.3, 2093 + i * 330, 2093 + i * 330, 0.5, 0.06);
            noise(c, 0, 0.4, 0.15, 0.08, 0.9, 7);
            return finish(c, recipe);
        }
        case SoundRecipe::CollectFire: {
            Clip c(0.38);
            noise(c, 0, 0.38, 1.0, 0.12, 0.08, 11);
            tone(c, 0, 0.3, 180, 420, 0.4, 0.1, 2);
            return finish(c, recipe);
        }
        case SoundRecipe::WalkOnIce: {
            // Four crunching steps and a faint glassy ring; 0.6 s a loop.
            Clip c(0.6 + 0.08);
            // The fifth step starts at 0.6 s, where the tail begins, and reuses the first one's
            // seed (4 % 4 is 0), so the crossfade blends matching crunches.
            for (int i = 0; i < 5; ++i)
                noise(c, i * 0.15, 0.12, 1.0, 0.03, 0.6, 100u + static_cast<unsigned>(i % 4));
            tone(c, 0, 0.68, 3136, 2637, 0.12, 0.25);
            return finish_loop(c, 0.08, recipe);
        }
        case SoundRecipe::WalkOnFire: {
            // A steady roar with crackles; 0.8 s a loop.
            Clip c(0.8 + 0.1);
            // A decay of 1e9 s holds the envelope flat, so the roar is as strong in the tail as in
            // the head it is blended into.
            noise(c, 0, 0.9, 0.6, 1e9, 0.03, 21);
            Noise n{33};
            for (int i = 0; i < 18; ++i) {
                // Maps -1..1 to 0..0.85 s, so a crackle of 0.02 s ends by 0.87 s, inside the clip.
                // Those in the tail are blended into the loop's start.
                const double at = (n.next() * 0.5 + 0.5) * 0.85;
                noise(c, at, 0.02, 0.9, 0.004, 0.7, 200u + static_cast<unsigned>(i));
            }
            return finish_loop(c, 0.1, recipe);
        }
        case SoundRecipe::Tap: {
            Clip c(0.12);
            tone(c, 0, 0.12, 420, 180, 1.0, 0.03, 2);
            noise(c, 0, 0.02, 0.3, 0.005, 0.5, 5);
            return finish(c, recipe);
        }
        case SoundRecipe::BridgeFreeze: {
            Clip c(0.7);
            tone(c, 0, 0.7, 1760, 880, 0.5, 0.3, 2);
            tone(c, 0.05, 0.6, 2217, 1109, 0.4, 0.3, 2);
            noise(c, 0, 0.7, 0.25, 0.3, 0.95, 9);
            return finish(c, recipe);
        }
        case SoundRecipe::HoneyIncrease: {
            Clip c(1.2);
            tone(c, 0, 1.2, 330, 1320, 0.8, 2.0, 3);
            tone(c, 0, 1.2, 495, 1980, 0.3, 2.0, 1);
            return finish(c, recipe);
        }
        case SoundRecipe::Win: {
            Clip c(0.9);
            const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C E G C
            // The last note is held longer: it starts at 0.33 s and ends at 0.88 s, just inside
            // the clip.
            for (int i = 0; i < 4; ++i)
                tone(c, i * 0.11, i == 3 ? 0.55 : 0.2, notes[i], notes[i], 0.8, i == 3 ? 0.25 : 0.08, 3);
            return finish(c, recipe);
        }
        case SoundRecipe::Music:
            return music_loop();
        case SoundRecipe::Chime: {
            Clip c(0.25);
            // 24 pitches, 45 Hz apart, from 600 to 1635 Hz: seed 30 leaves 6 and gives 870 Hz.
            const double f = 600.0 + static_cast<double>(pitch_seed % 24) * 45.0;
            tone(c, 0, 0.25, f, f, 1.0, 0.07, 2);
            return finish(c, recipe);
        }
    }
    return {};
}

}  // namespace fr
