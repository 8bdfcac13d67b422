/*
 * Gathers a material's shader inputs in one pass: the base colour, then the effect properties it
 * carries, then hints taken from its name. Values read from the material go through clamp01, so an
 * effect cannot push them out of range. Nothing is cached, so a changed property shows at the next
 * call.
 */
#include "render/material_look.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace fr {

namespace {

float clamp01(float v) {
    // std::clamp would let NaN through, so anything not finite becomes 0 first.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Whether `text` holds `word` (lower case), ignoring the text's case; no copy is made.
bool holds(const std::string& text, std::string_view word) {
    // Only the text's side is lowered, so the word must already be lower case. The cast is needed
    // because tolower is undefined for negative char values.
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// The properties' names, made once rather than at every look (most are too long to sit in a string's
// own storage).
const std::string kFrost = "Vector1_3CD651F7";
const std::string kIceLevel = "ice_level";
const std::string kStatueThreshold = "float_statue_threhold";
const std::string kStatueLevel = "float_statue_level";
const std::string kDissolve = "_threshold";

}  // namespace

MaterialLook look_of(const Material* material) {
    MaterialLook look;
    if (!material) {
        // Without a material the object still draws, in an opaque light grey with no effects.
        look.color = {0.85f, 0.85f, 0.85f, 1.0f};
        return look;
    }
    const Color c = material->color();
    look.blended = material->blended();
    look.color = {clamp01(c.r), clamp01(c.g), clamp01(c.b), look.blended ? clamp01(c.a) : 1.0f};
    // Skips the lookups by name for a material that carries no float properties.
    if (!material->floats().empty()) {
        if (material->has_float(kFrost)) look.frost = clamp01(material->get_float(kFrost));
        if (material->has_float(kIceLevel)) look.frost = std::max(look.frost, clamp01(material->get_float(kIceLevel)));
        // Maps -1..1 onto 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. The level below is already
        // 0..1, and the larger of the two wins.
        if (material->has_float(kStatueThreshold))
            look.stone = clamp01((material->get_float(kStatueThreshold) + 1.0f) * 0.5f);
        if (material->has_float(kStatueLevel))
            look.stone = std::max(look.stone, clamp01(material->get_float(kStatueLevel)));
        if (material->has_float(kDissolve)) look.dissolve = clamp01(material->get_float(kDissolve));
    }
    const std::string& name = material->name();
    for (std::string_view word : {"fire", "flame", "lamp", "glow", "coin", "gold"}) {
        // Assigned rather than added, so a name with two of the words, such as "gold coin", still
        // glows at 0.45.
        if (holds(name, word)) look.glow = 0.45f;
    }
    look.deck = holds(name, "deck");
    return look;
}

}  // namespace fr
