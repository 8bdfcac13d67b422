/*
 * Builds a temperature scale from copies of one template block. start() runs the layout once, and
 * each copy is shifted along the parent's x axis, then given its text and tint by two static
 * functions that depend only on the block's index. The template is switched off last, because
 * copies take over its active state. Earlier copies are not removed, so a second run would add
 * another row.
 */
#include "game/level/colored_road.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/media/renderer.hpp"
#include "engine/ui/text.hpp"

namespace fr {

FR_DEFINE_COMPONENT(ColoredRoad) {
    type.name("ColoredRoad");
    type.field("coloredBlock", &ColoredRoad::coloredBlock).required();
    type.field("blockOffset", &ColoredRoad::blockOffset);
    type.field("blocksCount", &ColoredRoad::blocksCount).at_most(kMaxBlocksCount);
}

void ColoredRoad::start() {
    GenerateColoredScale();
}

// Index 0 gives -100, 10 gives 0 and 20 gives 100. The final c is a literal of its own because
// directly after \xBD it would be read as one more hex digit.
std::string ColoredRoad::label_for(int i) {
    // The unit suffix exactly as the labels show it: a space, U+FFFD, a lowercase c.
    return std::to_string(10 * i - 100) + " \xEF\xBF\xBD" + "c";
}

bool ColoredRoad::color_for(int i, Color& out) {
    // The alpha byte is 1, not 255, as the scale was authored.
    if (i < 0 || i > 20) return false;
    // Cyan to green: blue falls by 35 a step, from 255 at index 0 to 80 at index 5.
    if (i <= 5) {
        out = Color::from_bytes(0, 255, 255 - 35 * i, 1);
    } else if (i <= 11) {
        // Green to yellow: red rises by 15 a step, from 90 at index 6 to 165 at index 11.
        out = Color::from_bytes(15 * i, 255, 0, 1);
    } else {
        // Yellow to red: index 12 would give 280, so min holds it at 255; index 13 gives 245 and
        // index 20 gives 0.
        out = Color::from_bytes(255, std::min(255, 35 * (20 - i)), 0, 1);
    }
    return true;
}

void ColoredRoad::GenerateColoredScale() {
    if (!coloredBlock) {
        engine().log().error("ColoredRoad on '" + game_object().name() + "': 'coloredBlock' is not set");
        return;
    }
    float lastIndex = blocksCount;
    if (lastIndex > static_cast<float>(kMaxBlocksCount)) {
        engine().log().error("ColoredRoad on '" + game_object().name() + "': blocksCount is above " +
                             std::to_string(kMaxBlocksCount) + "; laying " +
                             std::to_string(kMaxBlocksCount + 1) + " blocks");
        lastIndex = static_cast<float>(kMaxBlocksCount);
    }
    // lastIndex is an index, not a count, so 20 lays 21 blocks. A fraction rounds up: 20.5 lays
    // 22. A value of -1 or less lays none.
    for (int i = 0; static_cast<float>(i) < lastIndex + 1.0f; ++i) {
        GameObject& block = engine().instantiate_local(*coloredBlock, transform());
        glm::vec3 p = block.transform().local_position();
        p.x -= static_cast<float>(i) * blockOffset;
        block.transform().set_local_position(p);

        GameObject* holder = block.child(0);
        Text* label = holder && holder->child(0) ? holder->child(0)->get_component<Text>() : nullptr;
        if (label) {
            label->text = label_for(i);
        } else {
            engine().log().warning("ColoredRoad: block " + std::to_string(i) + " has no label");
        }

        Color color;
        if (color_for(i, color)) {
            if (auto* renderer = block.get_component<Renderer>()) {
                renderer->material()->set_color(color);
            } else {
                engine().log().warning("ColoredRoad: block " + std::to_string(i) + " has no renderer");
            }
        }
    }
    coloredBlock->set_active(false);
}

}  // namespace fr
