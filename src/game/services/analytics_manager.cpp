/*
 * Forwards game progress to the analytics SDK as Start, Fail and Complete events. awake() installs
 * the level source before start() sends the first event, so that event can already carry a level.
 */
#include "game/services/analytics_manager.hpp"

#include "game/flow/game_controller.hpp"
#include "engine/sdk/analytics_sdk.hpp"

namespace fr {

FR_DEFINE_COMPONENT(AnalyticsManager) {
    type.name("AnalyticsManager");
    type.operation("ReportEventFail", &AnalyticsManager::ReportEventFail);
    type.operation("ReportEventComplete", &AnalyticsManager::ReportEventComplete);
}

void AnalyticsManager::awake() {
    Engine& e = engine();
    // Captures the engine rather than this, so the callback does not depend on this component
    // outliving its scene. The level is looked up at each call, not fixed here; with no controller
    // and nothing stored it is 1.
    e.service<AnalyticsSdk>().set_level_source([&e] {
        if (GameController::Instance) return GameController::Instance->currentLevel;
        return e.prefs().get_int(GameController::kLevelKey, 1);
    });
    if (instance) {
        e.log().warning("A second AnalyticsManager exists in the scene; the first one stays registered");
        return;
    }
    instance = this;
}

void AnalyticsManager::start() {
    AnalyticsSdk& sdk = engine().service<AnalyticsSdk>();
    sdk.initialize();
    sdk.add_progression_event(ProgressionStatus::Start, "Game Launched");
}

void AnalyticsManager::ReportEventFail(std::string eventName) {
    engine().service<AnalyticsSdk>().add_progression_event(ProgressionStatus::Fail, eventName);
}

void AnalyticsManager::ReportEventComplete(std::string eventName) {
    engine().service<AnalyticsSdk>().add_progression_event(ProgressionStatus::Complete, eventName);
}

}  // namespace fr
