// UIManager: the sound, music and vibration switches, the pause while settings show, the outbound links
// and the promotional clip.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/media/haptics.hpp"
#include "engine/media/open_url.hpp"
#include "engine/media/video_player.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

// ---------------------------------------------------------------- switches

void UIManager::ApplySwitch(const char* key, bool on, RectTransform* knob, Image* background) {
    // The preference is written first and does not depend on the knob or the background, so a
    // switch with either reference empty still keeps its setting. This changes the store's value
    // but asks for no save; ClickSwitch does that for a player's click.
    engine().prefs().set_int(key, on ? 1 : 0);
    if (knob) {
        // Unscaled, so the knob moves while the settings panel holds the game paused.
        engine()
            .service<Tweens>()
            .to(*knob, &RectTransform::anchored_position, &RectTransform::set_anchored_position,
                on ? kKnobOn : kKnobOff, 0.5f)
            .unscaled();
    }
    // greenImage stands for on and purpleImage for off, swapped at once while the knob is still
    // gliding.
    if (background) background->sprite = on ? greenImage : purpleImage;
}

void UIManager::ToggleSound(bool OnOff) {
    // Both results are dropped on purpose: Has only logs the empty field here, and ApplySwitch
    // skips a null knob or background.
    Has(soundKnob, "soundKnob");
    Has(SoundButton, "SoundButton");
    ApplySwitch(kSoundKey, OnOff, soundKnob.get(), SoundButton.get());
    // The choice is already stored by now, so without a SoundManager it is still there for
    // SetupSettings to apply at a later start-up.
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) {
        ReportOnce("UIManager: there is no SoundManager to mute or unmute");
        return;
    }
    if (OnOff) {
        sound->UnMute();
    } else {
        sound->Mute();
    }
}

void UIManager::ToggleMusic(bool OnOff) {
    Has(MusicKnob, "MusicKnob");
    Has(MusicButton, "MusicButton");
    ApplySwitch(kMusicKey, OnOff, MusicKnob.get(), MusicButton.get());
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) {
        ReportOnce("UIManager: there is no SoundManager to start or stop the music");
        return;
    }
    if (OnOff) {
        sound->PlayMusic();
    } else {
        sound->StopMusic();
    }
}

void UIManager::ToggleVibration(bool OnOff) {
    Has(VibrationKnob, "VibrationKnob");
    Has(VibrationButton, "VibrationButton");
    ApplySwitch(kVibrationKey, OnOff, VibrationKnob.get(), VibrationButton.get());
    // SetupSwitch comes through here too, so the haptics service takes on the stored setting at
    // start-up and not just on a click.
    engine().service<HapticsService>().set_enabled(OnOff);
}

// Flips the stored value and hands the result to the toggle, which stores it again through
// ApplySwitch. With 1 stored, the test against 0 is false, so the toggle gets false, 0 is stored
// and the knob glides to kKnobOff.
void UIManager::ClickSwitch(const char* key, void (UIManager::*toggle)(bool)) {
    PrefsStore& prefs = engine().prefs();
    // SetupSwitch creates a missing key, so a click that comes before it has run changes nothing.
    if (!prefs.has_key(key)) return;
    (this->*toggle)(prefs.get_int(key) == 0);
    // Asked for after the toggle has run, so the save at the end of the frame holds the new value.
    prefs.save_at_frame_end();
}

void UIManager::SoundSettingClicked() {
    ClickSwitch(kSoundKey, &UIManager::ToggleSound);
}

void UIManager::MusicSettingClicked() {
    ClickSwitch(kMusicKey, &UIManager::ToggleMusic);
}

void UIManager::VibrationSettingClicked() {
    ClickSwitch(kVibrationKey, &UIManager::ToggleVibration);
}

void UIManager::SetupSwitch(const char* key, RectTransform* knob, void (UIManager::*toggle)(bool)) {
    PrefsStore& prefs = engine().prefs();
    if (!prefs.read_int(key)) {
        // First run, or a value that is not an integer: the knob glides from where the scene placed it.
        prefs.set_int(key, 1);
        (this->*toggle)(true);
        return;
    }
    // Any value other than 0 counts as on, and the toggle below writes it back as 1: a stored 5
    // becomes 1.
    const bool on = prefs.get_int(key) != 0;
    // Placed at its end position before the toggle starts its tween, which then has no distance to
    // cover. Without this the knob would slide across from its scene position at start-up.
    if (knob) knob->set_anchored_position(on ? kKnobOn : kKnobOff);
    (this->*toggle)(on);
}

void UIManager::SetupSettings() {
    SetupSwitch(kSoundKey, soundKnob.get(), &UIManager::ToggleSound);
    SetupSwitch(kMusicKey, MusicKnob.get(), &UIManager::ToggleMusic);
    SetupSwitch(kVibrationKey, VibrationKnob.get(), &UIManager::ToggleVibration);
}

// ---------------------------------------------------------------- pause

void UIManager::ShowSettingsPanelPanel() {
    if (Has(settingsPanel, "settingsPanel")) settingsPanel->set_active(true);
    engine().set_time_scale(0.0f);
    engine().prefs().save_now();  // a paused game may be left for good: on the disk before it goes on
}

void UIManager::ShowSettingsMenu() {
    ShowSettingsPanelPanel();
}

void UIManager::HideSettingsPanel() {
    if (Has(settingsPanel, "settingsPanel")) settingsPanel->set_active(false);
    // Sets normal speed outright; the scale in force before the pause is not remembered.
    engine().set_time_scale(1.0f);
}

// ---------------------------------------------------------------- links

void UIManager::OpenLink(const std::string& link, const char* field) {
    if (link.empty()) {
        ReportOnce(std::string("UIManager: no link is set in ") + field);
        return;
    }
    // open_url opens only http and https links and says why it refuses any other.
    open_url(engine(), link);
}

void UIManager::FacebookSettingClicked() {
    OpenLink(facebookLink, "facebookLink");
}

void UIManager::InstagramSettingClicked() {
    OpenLink(instagramLink, "instagramLink");
}

void UIManager::TwitterSettingClicked() {
    OpenLink(twitterLink, "twitterLink");
}

void UIManager::openRateURL() {
    OpenLink(rateLink, "rateLink");
}

// ---------------------------------------------------------------- promotional clip

void UIManager::ShuffleVideoPlayer() {
    if (promoVids.empty()) {
        ReportOnce("UIManager: promoVids is empty; no promotional clip is shown");
        return;
    }
    // The result indexes promoVids directly, so the upper bound must be exclusive: three clips
    // give 0, 1 or 2. It is stored even when there is no player.
    currentVideo = engine().random().range(0, static_cast<int>(promoVids.size()));
    if (Has(videoPlayer, "videoPlayer")) {
        videoPlayer->clip = promoVids[static_cast<std::size_t>(currentVideo)];
    }
}

void UIManager::openCurrentPromoURL() {
    // Links pair with clips by index, but the two lists may differ in length. With three clips and
    // two links, currentVideo 2 is not below 2, so it is logged and nothing opens.
    if (currentVideo < 0 || static_cast<std::size_t>(currentVideo) >= promoVidLinks.size()) {
        ReportOnce("UIManager: promoVidLinks has no link for clip " + std::to_string(currentVideo));
        return;
    }
    OpenLink(promoVidLinks[static_cast<std::size_t>(currentVideo)], "promoVidLinks");
}

}  // namespace fr
