#include "render/material_look.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace fr {

namespace {

float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

MaterialLook look_of(const Material* material) {
    MaterialLook look;
    if (!material) {
        look.color = {0.85f, 0.85f, 0.85f, 1.0f};
        return look;
    }
    const Color c = material->color();
    look.blended = material->blended();
    look.color = {clamp01(c.r), clamp01(c.g), clamp01(c.b), look.blended ? clamp01(c.a) : 1.0f};
    if (material->has_float("Vector1_3CD651F7"))
        look.frost = clamp01(material->get_float("Vector1_3CD651F7"));
    if (material->has_float("ice_level"))
        look.frost = std::max(look.frost, clamp01(material->get_float("ice_level")));
    if (material->has_float("float_statue_threhold"))
        look.stone = clamp01((material->get_float("float_statue_threhold") + 1.0f) * 0.5f);
    if (material->has_float("float_statue_level"))
        look.stone = std::max(look.stone, clamp01(material->get_float("float_statue_level")));
    if (material->has_float("_threshold")) look.dissolve = clamp01(material->get_float("_threshold"));
    std::string name = material->name();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* word : {"fire", "flame", "lamp", "glow", "coin", "gold"}) {
        if (name.find(word) != std::string::npos) look.glow = 0.45f;
    }
    look.deck = name.find("deck") != std::string::npos;
    return look;
}

}  // namespace fr
