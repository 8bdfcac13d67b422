/*
 * Slides a material's float property between two ends, frame by frame. show() and hide() set the
 * start value, write it to the material and raise a flag; update() then moves the threshold while
 * that flag is set, clamps it at the end value and clears the flag. Subclasses supply the range,
 * direction and speeds, and hook into the start, step and end of a transition. The animated ones
 * use those hooks for sound and animator speed.
 */
#include "game/fx/threshold_control.hpp"

#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Statue_animation_control) {
    type.name("Statue_animation_control");
    describe_fields(type);
    type.operation("show", &ThresholdControl::show).operation("hide", &ThresholdControl::hide);
}

FR_DEFINE_COMPONENT(Ice_animation_vertical_control) {
    type.name("Ice_animation_vertical_control");
    describe_fields(type);
    type.operation("show", &ThresholdControl::show).operation("hide", &ThresholdControl::hide);
}

FR_DEFINE_COMPONENT(Statue_base_control) {
    type.name("Statue_base_control");
    describe_fields(type);
    type.operation("show", &ThresholdControl::show).operation("hide", &ThresholdControl::hide);
}

FR_DEFINE_COMPONENT(Ice_animation_control) {
    type.name("Ice_animation_control");
    type.field("speed_show", &Ice_animation_control::speed_show);
    type.field("speed_hide", &Ice_animation_control::speed_hide);
    type.field("_material", &ThresholdControl::_material);
    type.field("is_showing", &ThresholdControl::is_showing);
    type.field("is_hiding", &ThresholdControl::is_hiding);
    type.field("threshold", &ThresholdControl::threshold);
    type.operation("show", &ThresholdControl::show).operation("hide", &ThresholdControl::hide);
}

FR_DEFINE_COMPONENT(Dissolve) {
    type.name("Dissolve");
    type.field("speed_show", &Dissolve::speed_show);
    type.field("hide_show", &Dissolve::hide_show);
    type.field("_material", &ThresholdControl::_material);
    type.field("is_showing", &ThresholdControl::is_showing);
    type.field("is_hiding", &ThresholdControl::is_hiding);
    type.field("threshold", &ThresholdControl::threshold);
    type.field("min_threshold", &Dissolve::min_threshold);
    type.field("max_threshold", &Dissolve::max_threshold);
    type.operation("show", &ThresholdControl::show).operation("hide", &ThresholdControl::hide);
    type.operation("reset_material", &Dissolve::reset_material);
}

void ThresholdControl::start() {
    fetch_material();
}

void ThresholdControl::fetch_material() {
    Renderer* renderer = get_component<MeshRenderer>();
    // The skinned renderer is only a fallback: an object with both kinds uses its mesh renderer's
    // material.
    if (!renderer) renderer = get_component<SkinnedMeshRenderer>();
    if (!renderer) {
        _material = nullptr;
        warn_once(kNoRenderer, "no mesh or skinned mesh renderer; the threshold is not shown");
        return;
    }
    _material = renderer->material();
}

void ThresholdControl::apply() {
    // Covers a show() or hide() that comes before start(), and tries again on each later write
    // while there is still no material.
    if (!_material) fetch_material();
    if (_material) _material->set_float(range().property, threshold);
}

void ThresholdControl::warn_once(Missing part, const std::string& what) {
    // Each missing part has its own bit: after the renderer (1) and audio (2) warnings warned_ is
    // 3, and the animator (4) can still be reported.
    if (warned_ & part) return;
    warned_ |= part;
    engine().log().warning(std::string(component_type().name()) + " on '" + game_object().name() +
                           "': " + what);
}

void ThresholdControl::show() {
    // Dropping the opposite flag keeps update() from running both transitions against each other
    // on the one threshold.
    is_hiding = false;
    threshold = range().show_from;
    apply();
    is_showing = true;
    transition_started(true);
}

void ThresholdControl::hide() {
    is_showing = false;
    threshold = range().show_to;
    apply();
    is_hiding = true;
    transition_started(false);
}

void ThresholdControl::update() {
    const float dt = engine().delta_time();
    const Range r = range();
    if (is_showing) {
        const bool rising = r.show_rises;
        // A Dissolve from 1 down to 0 at speed 0.5 loses 0.05 in a 0.1 s frame and takes about 2
        // s.
        threshold += (rising ? 1.0f : -1.0f) * show_speed() * dt;
        // This sees the threshold before clamping, so the last step may pass on an overshot value;
        // show_ended() runs after it and sets the final playback speed.
        show_stepped();
        if (rising ? threshold >= r.show_to : threshold <= r.show_to) {
            threshold = r.show_to;
            show_ended();
            is_showing = false;
        }
        apply();
    }
    if (is_hiding) {
        // A hide runs against the show's direction, so its end test is against show_from.
        const bool rising = !r.show_rises;
        threshold += (rising ? 1.0f : -1.0f) * hide_speed() * dt;
        if (rising ? threshold >= r.show_from : threshold <= r.show_from) {
            threshold = r.show_from;
            hide_ended();
            is_hiding = false;
        }
        apply();
    }
}

void AnimatedThresholdControl::transition_started(bool showing) {
    if (!audio_source) {
        warn_once(kNoAudio, "no audio source; the transition plays no sound");
        return;
    }
    audio_source->clip = showing ? audio_clip_show : audio_clip_hide;
    audio_source->play();
}

void AnimatedThresholdControl::show_stepped() {
    // With a factor of 0.5 and a range of -1 to 1 the speed falls from 1 through 0.5 at threshold
    // 0 to 0 at the end. Hide steps leave the speed alone; it returns to 1 only when the hide
    // ends.
    set_playback((1.0f - threshold) * playback_factor());
}

void AnimatedThresholdControl::set_playback(float speed) {
    if (animator) {
        animator->speed = speed;
    } else {
        warn_once(kNoAnimator, "no animation controller; its playback speed is left alone");
    }
}

}  // namespace fr
