/*
 * Registers the bridge's two colour flags with the reflection system and switches them as a pair,
 * so after either setter exactly one is true.
 */
#include "game/level/bridge_color.hpp"

namespace fr {

FR_DEFINE_COMPONENT(BridgeColor) {
    type.name("BridgeColor");
    type.field("isRed", &BridgeColor::isRed);
    type.field("isBlue", &BridgeColor::isBlue);
    type.operation("SetRed", &BridgeColor::SetRed);
    type.operation("SetBlue", &BridgeColor::SetBlue);
}

void BridgeColor::SetRed() {
    isRed = true;
    isBlue = false;
}

void BridgeColor::SetBlue() {
    isRed = false;
    isBlue = true;
}

}  // namespace fr
