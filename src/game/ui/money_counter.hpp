// MoneyCounter: the money counter's answer to the finale's flying coins. Each coin that lands punches the
// counter, and the number counts up coin by coin toward the total the level pays, then on to any later
// rise (the wheel's payout) over a short count. The count shows in a label of its own laid over the
// money caption, so the caption itself keeps exactly the text the interface writes.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"
#include "game/economy/number_text.hpp"

namespace fr {

class Text;

class MoneyCounter : public Component {
    FR_COMPONENT(MoneyCounter)
public:
    Ref<Text> caption;           // the interface's money caption
    Ref<Text> count;             // the label that shows the count
    Ref<GameObject> coinTarget;  // where the flying coins land (their parent)
    float countSeconds = 0.4f;

    void start() override;
    void update() override;
    double shown() const { return shown_; }

private:
    int FlyingCoins() const;
    void Show(double total);

    double shown_ = 0.0, from_ = 0.0, to_ = 0.0;
    float t_ = 0.0f;
    bool started_ = false;
    int flying_ = 0;
    int launched_ = 0, landed_ = 0;
    double base_ = 0.0, gain_ = 0.0;
    float settle_ = 0.0f;  // seconds since the last coin landed
    float punch_ = -1.0f;
    float captionAlpha_ = 1.0f;
    glm::vec3 scale_{1.0f};
    MoneyCaption countText_;  // the count's text, formatted only when the whole number shown changes
};

}  // namespace fr
