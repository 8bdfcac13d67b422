// The interface's quads regrouped into fewer draws: overlapping quads keep their order, the rest of a
// program's quads join its earlier draw.
#include <gtest/gtest.h>

#include <random>

#include "render/ui_batches.hpp"

namespace fr {
namespace {

// Corners go in as min, then max; the overlap check further down relies on that order.
UiQuadBounds at(int program, float x0, float y0, float x1, float y1) {
    return {program, {x0, y0}, {x1, y1}};
}

std::vector<int> draw_programs(const UiBatches& b) {
    std::vector<int> out;
    for (const UiDraw& d : b.draws) out.push_back(d.program);
    return out;
}

// Each case lists quads in painting order and the programs of the draws expected from them. In the
// first, the second box meets neither the first box nor its caption, so it moves up beside the
// first box: programs 1, 2, 1, 2 become 1, 2. In the fourth, the quads merely touch at x = 10 and
// x = 20, yet the last may not pass the middle one, so three draws remain.
TEST(UiBatches, DrawsAsFewAsTheOverlapsAllow) {
    const struct {
        const char* what;
        std::vector<UiQuadBounds> quads;
        std::vector<int> programs;
    } cases[] = {
        {"captions on apart buttons: boxes in one draw, glyphs in one",
         {at(1, 0, 0, 100, 50), at(2, 10, 10, 90, 40), at(1, 200, 0, 300, 50), at(2, 210, 10, 290, 40)},
         {1, 2}},
        {"a box over a caption stays after it",
         {at(2, 0, 0, 100, 50), at(1, 20, 20, 60, 60), at(2, 200, 0, 300, 50)},
         {2, 1}},
        {"a caption under a later box cannot join the earlier captions",
         {at(2, 0, 0, 10, 10), at(1, 100, 100, 200, 200), at(2, 150, 150, 160, 160)},
         {2, 1, 2}},
        {"quads sharing an edge are not reordered",
         {at(1, 0, 0, 10, 10), at(0, 10, 0, 20, 10), at(1, 20, 0, 30, 10)},
         {1, 0, 1}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        UiBatches b;
        batch_ui_quads(c.quads, 1.0f, b);
        EXPECT_EQ(draw_programs(b), c.programs) << c.what;
        EXPECT_EQ(b.order.size(), c.quads.size()) << c.what;
    }
}

TEST(UiBatches, EveryOverlappingPairKeepsItsOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0.0f, 700.0f), size(2.0f, 200.0f);
    std::uniform_int_distribution<int> program(0, 3);
    for (int round = 0; round < 200; ++round) {
        std::vector<UiQuadBounds> quads;
        for (int i = 0; i < 40; ++i) {
            const float x = pos(rng), y = pos(rng);
            // The order in which these arguments draw from rng is up to the compiler, so layouts
            // may differ between builds; the checks below must hold for any layout.
            quads.push_back(at(program(rng), x, y, x + size(rng), y + size(rng)));
        }
        UiBatches b;
        batch_ui_quads(quads, 1.0f, b);
        // Inverse of b.order: order {2, 0, 1} gives slot {1, 2, 0}. The starting value
        // quads.size() is no valid slot, so a quad missing from the order is caught.
        std::vector<std::size_t> slot(quads.size(), quads.size());
        for (std::size_t k = 0; k < b.order.size(); ++k) slot[b.order[k]] = k;
        for (std::size_t i = 0; i < quads.size(); ++i) ASSERT_LT(slot[i], quads.size()) << "quad left out";
        for (const UiDraw& d : b.draws) {
            for (std::size_t k = d.first; k < d.first + d.count; ++k) {
                ASSERT_EQ(quads[b.order[k]].program, d.program);
            }
        }
        for (std::size_t i = 0; i < quads.size(); ++i) {
            for (std::size_t j = i + 1; j < quads.size(); ++j) {
                // Strict comparisons: quads that merely touch do not count as overlapping here.
                const bool overlap = quads[i].min.x < quads[j].max.x && quads[j].min.x < quads[i].max.x &&
                                     quads[i].min.y < quads[j].max.y && quads[j].min.y < quads[i].max.y;
                if (overlap) {
                    ASSERT_LT(slot[i], slot[j]) << "round " << round << ": " << i << " and " << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace fr
