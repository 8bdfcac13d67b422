/*
 * Plays a panel's opening by writing scales and alphas worked out from values captured once.
 * on_enable() captures on its first call and poses the panel at time 0, update() moves the pose
 * on, and both the end of the intro and on_disable() go through Restore(). Capture() must see the
 * scene's own values, so it runs before Apply() has written any.
 */
#include "game/ui/panel_intro.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PanelIntro) {
    type.name("PanelIntro");
    type.field("seconds", &PanelIntro::seconds);
    type.field("fromScale", &PanelIntro::fromScale);
    type.field("buttonStep", &PanelIntro::buttonStep);
}

namespace {

void collect(GameObject& o, std::vector<std::pair<Ref<Image>, float>>& images,
             std::vector<std::pair<Ref<Text>, float>>& texts) {
    if (auto* image = o.get_component<Image>()) images.emplace_back(image, image->color.a);
    if (auto* text = o.get_component<Text>()) texts.emplace_back(text, text->color.a);
    for (GameObject* child : o.children()) collect(*child, images, texts);
}

bool has_button(const GameObject& o) {
    if (o.get_component<Button>()) return true;
    for (const GameObject* child : o.children()) {
        if (has_button(*child)) return true;
    }
    return false;
}

}  // namespace

void PanelIntro::Capture() {
    // Once: what the scene set is what every intro ends on.
    captured_ = true;
    dimmer_ = get_component<Image>();
    if (dimmer_) dimmerAlpha_ = dimmer_->color.a;
    int buttons = 0;
    for (GameObject* child : game_object().children()) {
        Part part;
        part.object = child;
        part.scale = child->transform().local_scale();
        // The counter goes up before it is used: the first button waits 0.05 s and the third 0.15
        // s, so with seconds at 0.25 three buttons make length_ 0.40. Parts without a button start
        // at once.
        part.delay = has_button(*child) ? buttonStep * static_cast<float>(++buttons) : 0.0f;
        collect(*child, part.images, part.texts);
        length_ = std::max(length_, part.delay + seconds);
        parts_.push_back(std::move(part));
    }
    // Covers a panel with no children, whose dimmer still needs its fade.
    length_ = std::max(length_, seconds);
}

void PanelIntro::Apply(float t) {
    // Keeps the divisions below defined when seconds is 0.
    const float length = std::max(seconds, 1e-3f);
    if (dimmer_) dimmer_->color.a = dimmerAlpha_ * std::clamp(t / length, 0.0f, 1.0f);
    for (Part& part : parts_) {
        if (!part.object) continue;
        const float u = std::clamp((t - part.delay) / length, 0.0f, 1.0f);
        // OutBack goes over 1 before it ends, so a part briefly grows past its own size; the
        // alphas use plain u and don't overshoot.
        const float grow = fromScale + (1.0f - fromScale) * eased(Ease::OutBack, u);
        part.object->transform().set_local_scale(part.scale * grow);
        for (auto& [image, alpha] : part.images) {
            if (image) image->color.a = alpha * u;
        }
        for (auto& [text, alpha] : part.texts) {
            if (text) text->color.a = alpha * u;
        }
    }
}

void PanelIntro::Restore() {
    if (!captured_) return;
    if (dimmer_) dimmer_->color.a = dimmerAlpha_;
    for (Part& part : parts_) {
        if (!part.object) continue;
        part.object->transform().set_local_scale(part.scale);
        for (auto& [image, alpha] : part.images) {
            if (image) image->color.a = alpha;
        }
        for (auto& [text, alpha] : part.texts) {
            if (text) text->color.a = alpha;
        }
    }
}

void PanelIntro::on_enable() {
    if (!captured_) Capture();
    t_ = 0.0f;
    playing_ = true;
    Apply(0.0f);
}

void PanelIntro::on_disable() {
    playing_ = false;
    // A panel closed in mid-intro would otherwise keep its half-grown, half-faded parts.
    Restore();
}

void PanelIntro::update() {
    if (!playing_) return;
    t_ += engine().unscaled_delta_time();
    if (t_ >= length_) {
        playing_ = false;
        Restore();
        return;
    }
    Apply(t_);
}

}  // namespace fr
