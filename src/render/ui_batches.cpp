/*
 * Scans the quads once, adding each to the nearest earlier group it can reach or opening a new
 * one. The groups are then written end to end, so the draws are consecutive runs that cover
 * out.order.
 */
#include "render/ui_batches.hpp"

namespace fr {

namespace {

struct Group {
    int program;
    glm::vec2 min, max;
    std::vector<std::uint32_t> quads;
};

// With margin 1, boxes 0.5 apart touch, but boxes exactly 1 apart do not.
bool touches(glm::vec2 a_min, glm::vec2 a_max, glm::vec2 b_min, glm::vec2 b_max, float margin) {
    return a_min.x < b_max.x + margin && b_min.x < a_max.x + margin && a_min.y < b_max.y + margin &&
           b_min.y < a_max.y + margin;
}

}  // namespace

void batch_ui_quads(const std::vector<UiQuadBounds>& quads, float margin, UiBatches& out) {
    out.order.clear();
    out.draws.clear();
    std::vector<Group> groups;
    for (std::uint32_t i = 0; i < quads.size(); ++i) {
        const UiQuadBounds& q = quads[i];
        // From the last draw back: the nearest one of this program, unless a draw in between touches it.
        Group* target = nullptr;
        for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
            // Tested before touches(), as a quad may overlap its own group: appended last, it
            // keeps its place.
            if (g->program == q.program) {
                target = &*g;
                break;
            }
            if (touches(q.min, q.max, g->min, g->max, margin)) break;
        }
        if (!target) {
            groups.push_back({q.program, q.min, q.max, {}});
            target = &groups.back();
        }
        target->min = glm::min(target->min, q.min);
        target->max = glm::max(target->max, q.max);
        target->quads.push_back(i);
    }
    for (const Group& g : groups) {
        // The size before the insert is where this run starts.
        out.draws.push_back({g.program, out.order.size(), g.quads.size()});
        out.order.insert(out.order.end(), g.quads.begin(), g.quads.end());
    }
}

}  // namespace fr
