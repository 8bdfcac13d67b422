// ColoredRoad: lays out, once when the scene starts, a straight row of labelled, coloured blocks: a scale
// from -100 to 100 in steps of 10, cyan through green and yellow to red. The template block is hidden
// afterwards so only the copies show.
//
// The block template carries a renderer and, as child 0 of its child 0, a Text label. A copy without one
// of them is reported and keeps the template's look.
//
// blocksCount is bounded: a scene file may not ask for more than kMaxBlocksCount (the loader says so),
// and a larger value set in code lays kMaxBlocksCount + 1 blocks, with an error.
#pragma once

#include <string>

#include "engine/core/material.hpp"
#include "engine/core/reflect.hpp"

namespace fr {

class ColoredRoad : public Component {
    FR_COMPONENT(ColoredRoad)
public:
    static constexpr int kMaxBlocksCount = 1000;

    Ref<GameObject> coloredBlock;
    float blockOffset = 10.0f;
    float blocksCount = 20.0f;  // index of the last block

    void start() override;
    void GenerateColoredScale();

    // Label and colour of block i; no colour above index 20 (the template's stays).
    static std::string label_for(int i);
    static bool color_for(int i, Color& out);
};

}  // namespace fr
