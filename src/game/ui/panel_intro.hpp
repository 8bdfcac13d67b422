// PanelIntro: a panel's way in. Each time the panel is shown its dimmer fades in and its parts grow from
// 0.85 of their size and fade in with an OutBack ease, the buttons one after another, all on unscaled
// time (the settings panel opens with the game paused). Only scales and colours' alpha change, and they
// are back to what the scene set once the intro is over.
#pragma once

#include <vector>

#include "engine/core/reflect.hpp"

namespace fr {

class Image;
class Text;

class PanelIntro : public Component {
    FR_COMPONENT(PanelIntro)
public:
    float seconds = 0.25f;
    float fromScale = 0.85f;
    float buttonStep = 0.05f;  // seconds between one button and the next

    void on_enable() override;
    void on_disable() override;
    void update() override;
    bool playing() const { return playing_; }

private:
    struct Part {
        Ref<GameObject> object;
        glm::vec3 scale{1.0f};
        float delay = 0.0f;
        std::vector<std::pair<Ref<Image>, float>> images;
        std::vector<std::pair<Ref<Text>, float>> texts;
    };
    void Capture();
    void Apply(float t);
    void Restore();

    std::vector<Part> parts_;
    Ref<Image> dimmer_;
    float dimmerAlpha_ = 1.0f;
    bool captured_ = false;
    bool playing_ = false;
    float t_ = 0.0f;
    float length_ = 0.0f;
};

}  // namespace fr
