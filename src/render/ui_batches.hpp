// UiBatches: the interface's quads regrouped into as few draws as their overlaps allow.
//
// The interface blends its quads in the order they were added, and a change of program between two of
// them costs a software rasteriser a fresh copy of its state. A quad may join an earlier draw of its own
// program only by moving past draws whose area it does not touch, so every pixel still sees the quads that
// cover it in the order they were added, and the picture is the one a draw per run of programs gives.
//
// Choices: a draw's area is the box round its quads (a cheap, safe over-estimate), and boxes count as
// touching within `margin` pixels, so quads that only share an edge are never reordered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace fr {

struct UiQuadBounds {
    int program = 0;
    glm::vec2 min{0.0f}, max{0.0f};  // screen pixels
};

struct UiDraw {
    int program = 0;
    std::size_t first = 0, count = 0;  // a run of `order`
};

struct UiBatches {
    std::vector<std::uint32_t> order;  // the quads' indices in drawing order
    std::vector<UiDraw> draws;
};

// Fills `out` (its storage is reused) with the draws for these quads, given in the order they were added.
void batch_ui_quads(const std::vector<UiQuadBounds>& quads, float margin, UiBatches& out);

}  // namespace fr
