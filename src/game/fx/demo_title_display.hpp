// DemoTitleDisplay: the least stand-in for the effect pack's demo title display, which Switch_material
// talks to: it shows the title for an index and plays its button sound. A single instance, reached
// through DemoTitleDisplay::instance, set at creation (it runs before the scripts that call it).
//
// Choices: the title for an index is titles[index] written to the optional label; an index without a
// title shows an empty label. The button sound is a one-shot of buttonClip on the optional audio source.
// Both calls are counted and the last index is kept, so a scene without a label or source still shows
// what was asked of it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

namespace fr {

class Text;
class AudioSource;

class DemoTitleDisplay : public Component {
    FR_COMPONENT(DemoTitleDisplay)
public:
    static inline Ref<DemoTitleDisplay> instance;

    std::vector<std::string> titles;
    Ref<Text> label;
    Ref<AudioSource> audioSource;
    std::string buttonClip;

    void awake() override { instance = this; }

    void ShowTitle(int index);
    void PlayButtonSound();

    int shown_index() const { return shown_index_; }
    int title_count() const { return title_count_; }
    int button_sound_count() const { return button_sounds_; }

private:
    int shown_index_ = -1;
    int title_count_ = 0;
    int button_sounds_ = 0;
};

}  // namespace fr
