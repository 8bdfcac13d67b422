// BridgeColor: the colour of a piece's colour bridge ("bridge1"), which the button rules read to decide
// whether a pressed button lowers it. A new component is blue.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class BridgeColor : public Component {
    FR_COMPONENT(BridgeColor)
public:
    bool isRed = false;
    bool isBlue = true;

    void SetRed();
    void SetBlue();
};

}  // namespace fr
