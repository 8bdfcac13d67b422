/*
 * Registers the component under the name "UIManager" and writes the level number it is given to
 * the log.
 */
#include "ui/ui_manager.hpp"

#include <string>

#include "platform/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(UIManager) { type.name("UIManager"); }

void UIManager::UpadteCurrentLevelText(int level) { engine().log().info("Now Level : " + std::to_string(level)); }

void UIManager::UpdateTempMoneyUI(double) {}

void UIManager::ShowGameOverPanel() {}

}  // namespace fr
