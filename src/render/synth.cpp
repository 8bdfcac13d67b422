#include "render/synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace fr {

namespace {

constexpr double kTau = 6.283185307179586;

struct Noise {
    std::uint32_t state = 0x12345678u;
    double next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

struct Clip {
    std::vector<double> samples;
    explicit Clip(double seconds) : samples(static_cast<std::size_t>(seconds * kSynthRate), 0.0) {}
    std::size_t size() const { return samples.size(); }
    static double t(std::size_t i) { return static_cast<double>(i) / kSynthRate; }
};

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
    for (std::size_t k = 0; k < count && first + k < c.size(); ++k) {
        const double t = Clip::t(k);
        const double f = f0 + (f1 - f0) * (t / length);
        phase += kTau * f / kSynthRate;
        double v = 0;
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
        low += (n.next() - low) * smooth;
        c.samples[first + k] += low * gain * env(Clip::t(k), 0.01, decay);
    }
}

std::vector<std::int16_t> finish(Clip& c) {
    // Fades at both ends, then scale the peak to 0.7 of full scale.
    const std::size_t fade = std::min<std::size_t>(c.size() / 4, kSynthRate / 200);
    for (std::size_t k = 0; k < fade; ++k) {
        const double g = static_cast<double>(k) / static_cast<double>(fade);
        c.samples[k] *= g;
        c.samples[c.size() - 1 - k] *= g;
    }
    double peak = 1e-9;
    for (double v : c.samples) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
        out[k] = static_cast<std::int16_t>(std::lround(c.samples[k] / peak * 0.7 * 32767.0));
    }
    return out;
}

bool word(const std::string& s, std::string_view w) {
    return s.find(w) != std::string::npos;
}

}  // namespace

SoundRecipe sound_recipe(std::string_view clip_name) {
    std::string s(clip_name);
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool walk = word(s, "walk") || word(s, "floor") || word(s, "path");
    if (word(s, "button") || word(s, "click")) return SoundRecipe::Button;
    if (word(s, "cash") || word(s, "coin") || word(s, "money")) return SoundRecipe::CollectCash;
    if (word(s, "honey") || word(s, "increase")) return SoundRecipe::HoneyIncrease;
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
            return finish(c);
        }
        case SoundRecipe::CollectCash: {
            Clip c(0.32);
            tone(c, 0, 0.1, 988, 988, 0.8, 0.05, 2);        // B5
            tone(c, 0.07, 0.25, 1319, 1319, 1.0, 0.09, 2);  // E6
            return finish(c);
        }
        case SoundRecipe::CollectIce: {
            Clip c(0.4);
            for (int i = 0; i < 5; ++i) tone(c, i * 0.045, 0.3, 2093 + i * 330, 2093 + i * 330, 0.5, 0.06);
            noise(c, 0, 0.4, 0.15, 0.08, 0.9, 7);
            return finish(c);
        }
        case SoundRecipe::CollectFire: {
            Clip c(0.38);
            noise(c, 0, 0.38, 1.0, 0.12, 0.08, 11);
            tone(c, 0, 0.3, 180, 420, 0.4, 0.1, 2);
            return finish(c);
        }
        case SoundRecipe::WalkOnIce: {
            Clip c(0.65);
            for (int i = 0; i < 4; ++i)
                noise(c, i * 0.15, 0.12, 1.0, 0.03, 0.6, 100u + static_cast<unsigned>(i));
            tone(c, 0, 0.65, 3136, 2637, 0.12, 0.25);
            return finish(c);
        }
        case SoundRecipe::WalkOnFire: {
            Clip c(0.8);
            noise(c, 0, 0.8, 0.6, 0.4, 0.03, 21);
            Noise n{33};
            for (int i = 0; i < 18; ++i) {
                const double at = (n.next() * 0.5 + 0.5) * 0.75;
                noise(c, at, 0.02, 0.9, 0.004, 0.7, 200u + static_cast<unsigned>(i));
            }
            return finish(c);
        }
        case SoundRecipe::Tap: {
            Clip c(0.12);
            tone(c, 0, 0.12, 420, 180, 1.0, 0.03, 2);
            noise(c, 0, 0.02, 0.3, 0.005, 0.5, 5);
            return finish(c);
        }
        case SoundRecipe::BridgeFreeze: {
            Clip c(0.7);
            tone(c, 0, 0.7, 1760, 880, 0.5, 0.3, 2);
            tone(c, 0.05, 0.6, 2217, 1109, 0.4, 0.3, 2);
            noise(c, 0, 0.7, 0.25, 0.3, 0.95, 9);
            return finish(c);
        }
        case SoundRecipe::HoneyIncrease: {
            Clip c(1.2);
            tone(c, 0, 1.2, 330, 1320, 0.8, 2.0, 3);
            tone(c, 0, 1.2, 495, 1980, 0.3, 2.0, 1);
            return finish(c);
        }
        case SoundRecipe::Win: {
            Clip c(0.9);
            const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C E G C
            for (int i = 0; i < 4; ++i)
                tone(c, i * 0.11, i == 3 ? 0.55 : 0.2, notes[i], notes[i], 0.8, i == 3 ? 0.25 : 0.08, 3);
            return finish(c);
        }
        case SoundRecipe::Chime: {
            Clip c(0.25);
            const double f = 600.0 + static_cast<double>(pitch_seed % 24) * 45.0;
            tone(c, 0, 0.25, f, f, 1.0, 0.07, 2);
            return finish(c);
        }
    }
    return {};
}

}  // namespace fr
