// SteeringHint: the "drag to steer" caption's fade. It shows before the run, fades out after the first
// drag or a few seconds of running, and is gone in the finale and under any panel. Only the caption's
// alpha changes, on unscaled time, so it never touches the game.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class GameController;
class Text;

class SteeringHint : public Component {
    FR_COMPONENT(SteeringHint)
public:
    float showSeconds = 4.0f;  // of running before it goes by itself
    float fadeSeconds = 0.3f;
    float dragPixels = 12.0f;  // a press that moves this far counts as a drag

    void start() override;
    void update() override;
    float alpha() const { return alpha_; }

private:
    bool UnderPanelOrFinale(const GameController* controller) const;
    Text* Caption();

    float baseAlpha_ = 1.0f;
    float alpha_ = 1.0f;
    float running_ = 0.0f;
    bool gone_ = false;  // fading out for the rest of the level
    bool pressed_ = false;
    glm::vec2 pressAt_{0.0f};
    Ref<Text> caption_;  // looked up again only when it goes
};

}  // namespace fr
