// How a material's colour and named float properties turn into what the scene shader draws: the base
// colour, how much frost covers it, how far a dissolve has eaten it, how much it has turned to stone.
//
// The properties are the ones the game's effects write: "Vector1_3CD651F7" (the character's ice amount,
// 0..1) and "ice_level" (the ice animators: 0..1, or -1..1 for the vertical one) frost the object;
// "float_statue_threhold" (-1..1) and "float_statue_level" (0..1) turn it to stone; "_threshold"
// dissolves it (0 whole, 1 gone). Choices: the two ice properties combine by taking the larger; a
// property the material does not carry has no effect, so objects look as authored until an effect runs;
// values outside their range are clamped; the colour's alpha counts only on a blended material (an
// opaque one draws at full opacity whatever its alpha byte says). Materials named for something that shines
// (a word "fire", "flame", "lamp", "glow", "coin" or "gold" in the name) glow a little, so fire and coins
// read at a glance even on their shaded side. A material named for the deck (the word "deck") draws
// with the deck's tile pattern.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/material.hpp"

namespace fr {

struct MaterialLook {
    glm::vec4 color{1.0f};
    float frost = 0;       // 0 none .. 1 fully iced
    float dissolve = 0;    // 0 whole .. 1 gone
    float stone = 0;       // 0 none .. 1 fully stone
    float glow = 0;        // share of the colour that ignores light (fire, lamps, coins)
    bool blended = false;  // the material's own switch; color.a is 1 without it
    bool deck = false;     // the track's deck: tiles, lane lines and darker rims
    bool hidden() const { return dissolve >= 1.0f || color.a <= 0.0f; }
    // Drawn blended, after the opaque things.
    bool see_through() const { return blended && color.a < 0.999f; }
};

MaterialLook look_of(const Material* material);

}  // namespace fr
