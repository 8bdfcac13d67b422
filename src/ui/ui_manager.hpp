// UIManager: the game's in-level interface: level caption, money captions and the result panels.
// Declared here with the display operations the game flow calls; the interface fills in the rest.
#pragma once

#include "platform/core/reflect.hpp"

namespace fr {

class UIManager : public Component {
    FR_COMPONENT(UIManager)
public:
    void UpadteCurrentLevelText(int level);
    void UpdateTempMoneyUI(double val);
    void ShowGameOverPanel();
};

}  // namespace fr
