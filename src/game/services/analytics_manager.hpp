// AnalyticsManager: the game's thin reporter over the analytics SDK. Each scene brings its own instance:
// when the scene starts it initialises the SDK again and reports the progression start "Game Launched",
// so that start is reported at every scene load. A second instance in the same scene logs a warning and
// is not registered, but still reports at its start.
//
// Choice: the SDK stamps every event with the level being played; the reporter points it at the game
// controller's current level, or the stored level number when no controller is alive.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class AnalyticsManager : public Component {
    FR_COMPONENT(AnalyticsManager)
public:
    static inline Ref<AnalyticsManager> instance;

    void awake() override;
    void start() override;

    void ReportEventFail(std::string eventName);
    void ReportEventComplete(std::string eventName);
};

}  // namespace fr
