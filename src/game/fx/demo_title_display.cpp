/*
 * Writes the title for an index to a label and plays a button sound, recording each request before
 * checking whether it can be carried out.
 */
#include "game/fx/demo_title_display.hpp"

#include "engine/media/audio_source.hpp"
#include "engine/ui/text.hpp"

namespace fr {

FR_DEFINE_COMPONENT(DemoTitleDisplay) {
    type.name("DemoTitleDisplay").order(-10);
    type.field("titles", &DemoTitleDisplay::titles);
    type.field("label", &DemoTitleDisplay::label);
    type.field("audioSource", &DemoTitleDisplay::audioSource);
    type.field("buttonClip", &DemoTitleDisplay::buttonClip);
    type.operation("ShowTitle", &DemoTitleDisplay::ShowTitle);
    type.operation("PlayButtonSound", &DemoTitleDisplay::PlayButtonSound);
}

void DemoTitleDisplay::ShowTitle(int index) {
    shown_index_ = index;
    ++title_count_;
    if (!label) return;
    // Tested as a signed value first, so an index of -1 or one past the list clears the label
    // instead of reading outside titles.
    const bool known = index >= 0 && index < static_cast<int>(titles.size());
    label->text = known ? titles[static_cast<std::size_t>(index)] : std::string();
}

void DemoTitleDisplay::PlayButtonSound() {
    ++button_sounds_;
    if (audioSource && !buttonClip.empty()) audioSource->play_one_shot(buttonClip);
}

}  // namespace fr
