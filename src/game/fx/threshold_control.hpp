// Threshold show/hide animators: make an object appear or disappear by sliding one float property of its
// own material (a shader threshold: dissolve edge, ice level, statue level) from one end of a range to
// the other at a set speed.
//
// show() and hide() always restart from their start value (the property jumps there at once, even in the
// middle of the other transition); each frame the show step runs first, then the hide step. A transition
// ends exactly on its end value. A speed of 0 keeps a transition running for ever at its start value.
//
// Three members (Statue_animation_control, Ice_animation_vertical_control, Statue_base_control) also slow
// the object's animation controller while it shows and play a clip at the start of each transition.
//
// Choices: the material is the renderer's own copy, fetched at start (or at the first show/hide, if that
// comes earlier); an object without a renderer, animator or audio source skips that part with one warning
// per missing part instead of failing.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class Animator;
class AudioSource;

// What the members share: the material, the two flags and the current threshold.
class ThresholdControl : public Component {
public:
    MaterialRef _material;
    bool is_showing = false;
    bool is_hiding = false;
    float threshold = 0.0f;

    void start() override;
    void update() override;

    void show();
    void hide();

protected:
    struct Range {
        const char* property;
        float show_from;  // a hide runs the other way
        float show_to;
        bool show_rises = true;  // the direction is fixed per member, not read from the two ends
    };
    virtual Range range() const = 0;
    virtual float show_speed() const = 0;
    virtual float hide_speed() const = 0;
    virtual void transition_started(bool /*showing*/) {}
    virtual void show_stepped() {}  // after the threshold moved, before the end test
    virtual void show_ended() {}
    virtual void hide_ended() {}

    void fetch_material();
    void apply();
    // Each missing part is reported once per component.
    enum Missing : unsigned { kNoRenderer = 1, kNoAudio = 2, kNoAnimator = 4 };
    void warn_once(Missing part, const std::string& what);

private:
    unsigned warned_ = 0;
};

// The members with an animation controller and sounds.
class AnimatedThresholdControl : public ThresholdControl {
public:
    float speed_show = 0.0f;
    float speed_hide = 0.0f;
    Ref<Animator> animator;
    Ref<AudioSource> audio_source;
    std::string audio_clip_show;
    std::string audio_clip_hide;

    template <class T>
    static void describe_fields(TypeBuilder<T>& type) {
        type.field("speed_show", &AnimatedThresholdControl::speed_show);
        type.field("speed_hide", &AnimatedThresholdControl::speed_hide);
        type.field("animator", &AnimatedThresholdControl::animator).required();
        type.field("audio_source", &AnimatedThresholdControl::audio_source).required();
        type.field("audio_clip_show", &AnimatedThresholdControl::audio_clip_show);
        type.field("audio_clip_hide", &AnimatedThresholdControl::audio_clip_hide);
        type.field("_material", &ThresholdControl::_material);
        type.field("is_showing", &ThresholdControl::is_showing);
        type.field("is_hiding", &ThresholdControl::is_hiding);
        type.field("threshold", &ThresholdControl::threshold);
    }

protected:
    // Playback speed while showing is (1 - threshold) x this factor.
    virtual float playback_factor() const = 0;

    float show_speed() const override { return speed_show; }
    float hide_speed() const override { return speed_hide; }
    void transition_started(bool showing) override;
    void show_stepped() override;
    void show_ended() override { set_playback(0.0f); }
    void hide_ended() override { set_playback(1.0f); }

private:
    void set_playback(float speed);
};

class Statue_animation_control : public AnimatedThresholdControl {
    FR_COMPONENT(Statue_animation_control)
protected:
    Range range() const override { return {"float_statue_threhold", -1.0f, 1.0f}; }
    float playback_factor() const override { return 0.5f; }
};

class Ice_animation_vertical_control : public AnimatedThresholdControl {
    FR_COMPONENT(Ice_animation_vertical_control)
protected:
    Range range() const override { return {"ice_level", -1.0f, 1.0f}; }
    float playback_factor() const override { return 0.5f; }
};

class Statue_base_control : public AnimatedThresholdControl {
    FR_COMPONENT(Statue_base_control)
protected:
    Range range() const override { return {"float_statue_level", 0.0f, 1.0f}; }
    float playback_factor() const override { return 1.0f; }
};

// The character's ice cover: no animation controller, no sound.
class Ice_animation_control : public ThresholdControl {
    FR_COMPONENT(Ice_animation_control)
public:
    float speed_show = 0.0f;
    float speed_hide = 0.0f;

protected:
    Range range() const override { return {"ice_level", 0.0f, 1.0f}; }
    float show_speed() const override { return speed_show; }
    float hide_speed() const override { return speed_hide; }
};

// Runs the other way: a show falls from max_threshold to min_threshold, a hide rises back. The
// directions hold whatever the two values are: with min_threshold above max_threshold a show starts at
// max_threshold, is at or below min_threshold after its first step and ends there, and a hide likewise.
class Dissolve : public ThresholdControl {
    FR_COMPONENT(Dissolve)
public:
    float speed_show = 0.0f;
    float hide_show = 0.0f;  // the hide speed
    float min_threshold = 0.0f;
    float max_threshold = 0.0f;

    // Fetches the material again, for after the renderer's material has been replaced.
    void reset_material() { fetch_material(); }

protected:
    Range range() const override { return {"_threshold", max_threshold, min_threshold, false}; }
    float show_speed() const override { return speed_show; }
    float hide_speed() const override { return hide_show; }
};

}  // namespace fr
