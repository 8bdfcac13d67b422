/*
 * Checks the settings panel from stored key to visible effect: a switch's value in the prefs
 * decides its knob position, its background, and the sound, music or vibration behind it. Clicks
 * flip the stored value, and a reload builds the new scene's controls from it while the sound
 * manager lives on. The panel freezes the time scale, so knobs and music fades have to move on
 * unscaled time. The last tests cover outgoing links and the promo clip drawn at each load.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/media/haptics.hpp"
#include "game/audio/haptic_cues.hpp"
#include "interface_scene.hpp"

namespace fr::test {
namespace {

class Settings : public InterfaceTest {
protected:
    using InterfaceTest::InterfaceTest;
    // Ties a prefs key to the two controls that show it. The pointers do not own anything and
    // belong to the current scene.
    struct Switch {
        const char* key;
        RectTransform* knob;
        Image* background;
    };
    // Builds the table afresh on each call, so it follows ui after a reload; do not keep the
    // result across one.
    std::vector<Switch> switches() {
        return {{"IsSoundOn", ui->soundKnob.get(), ui->SoundButton.get()},
                {"IsMusicOn", ui->MusicKnob.get(), ui->MusicButton.get()},
                {"IsVibrationOn", ui->VibrationKnob.get(), ui->VibrationButton.get()}};
    }
};

// The fallback of -1 separates a missing key from a stored 0 or 1, so reading 1 proves that
// start-up wrote the default.
TEST_F(Settings, FirstRunStoresAllOnAndGlidesTheKnobs) {
    Load();
    for (const Switch& s : switches()) {
        EXPECT_EQ(prefs().get_int(s.key, -1), 1) << s.key;
        EXPECT_EQ(s.background->sprite, "green") << s.key;
        EXPECT_LT(s.knob->anchored_position().x, 26.0f) << s.key;  // still gliding from the scene's place
    }
    EXPECT_EQ(audio().volume(), 1.0f);
    Run(0.5f);
    for (const Switch& s : switches()) EXPECT_EQ(s.knob->anchored_position(), glm::vec2(26, 0)) << s.key;
}

class StoredSettings : public Settings {
protected:
    // One switch off, one on through the unusual value 2, and one plainly on.
    StoredSettings() : Settings({{"IsSoundOn", 0}, {"IsMusicOn", 2}, {"IsVibrationOn", 1}}) {}
};

TEST_F(StoredSettings, StoredStatesShowAtOnce) {
    engine.load_scene_now(0);
    // A frame of zero length runs start-up without giving a glide any time, so knobs already in
    // place must have been set there directly.
    engine.frame(0.0f);  // start-up only
    EXPECT_EQ(ui->soundKnob->anchored_position(), glm::vec2(-33, 0));
    EXPECT_EQ(ui->SoundButton->sprite, "purple");
    EXPECT_EQ(audio().volume(), 0.0f);
    EXPECT_EQ(ui->MusicKnob->anchored_position(), glm::vec2(26, 0));
    EXPECT_EQ(ui->MusicButton->sprite, "green");  // any value but 0 is on
    // Start-up also writes the state back in its normal form, so the stored 2 becomes 1.
    EXPECT_EQ(prefs().get_int("IsMusicOn"), 1);
    EXPECT_EQ(ui->VibrationKnob->anchored_position(), glm::vec2(26, 0));
}

TEST_F(StoredSettings, ClicksFlipTheStoredStateAndKnobsMoveWhilePaused) {
    Load();
    Run(0.6f);
    ui->ShowSettingsPanelPanel();
    EXPECT_TRUE(ui->settingsPanel->active_self());
    EXPECT_EQ(engine.time_scale(), 0.0f);

    ui->SoundSettingClicked();
    EXPECT_EQ(prefs().get_int("IsSoundOn"), 1);
    EXPECT_EQ(audio().volume(), 1.0f);
    EXPECT_EQ(ui->SoundButton->sprite, "green");
    // The scale is 0 here, so movement proves unscaled time. After 0.26 s the knob is strictly
    // between -33 and 26, and after 0.52 s it has arrived.
    Run(0.26f);
    const float x = ui->soundKnob->anchored_position().x;
    EXPECT_GT(x, -33.0f);
    EXPECT_LT(x, 26.0f);
    Run(0.26f);
    EXPECT_EQ(ui->soundKnob->anchored_position(), glm::vec2(26, 0));

    ui->MusicSettingClicked();
    EXPECT_EQ(prefs().get_int("IsMusicOn"), 0);
    EXPECT_EQ(ui->MusicButton->sprite, "purple");
    // A second click on the same switch flips it back, which shows that the click works from the
    // stored value.
    ui->SoundSettingClicked();
    EXPECT_EQ(prefs().get_int("IsSoundOn"), 0);
    EXPECT_EQ(audio().volume(), 0.0f);
    ui->VibrationSettingClicked();
    EXPECT_EQ(prefs().get_int("IsVibrationOn"), 0);
    Run(0.52f);
    EXPECT_EQ(ui->VibrationKnob->anchored_position(), glm::vec2(-33, 0));

    ui->HideSettingsPanel();
    EXPECT_FALSE(ui->settingsPanel->active_self());
    EXPECT_EQ(engine.time_scale(), 1.0f);
    ui->ShowSettingsMenu();
    EXPECT_EQ(engine.time_scale(), 0.0f);
    EXPECT_TRUE(ui->settingsPanel->active_self());
    // Hiding an already hidden panel must leave the scale at 1; show and hide need not be called
    // in pairs.
    ui->HideSettingsPanel();
    ui->HideSettingsPanel();
    EXPECT_EQ(engine.time_scale(), 1.0f);
}

TEST_F(Settings, ClickingASwitchWithNoStoredKeyDoesNothing) {
    Load();
    Run(0.6f);
    // With the key gone there is no state to flip: the click neither creates the key nor moves the
    // knob from its on position at 26.
    prefs().delete_key("IsMusicOn");
    ui->MusicSettingClicked();
    EXPECT_FALSE(prefs().has_key("IsMusicOn"));
    Run(0.6f);
    EXPECT_EQ(ui->MusicKnob->anchored_position(), glm::vec2(26, 0));
}

TEST_F(Settings, SoundStateLastsOnTheSurvivingManagerAcrossReloads) {
    Load();
    ui->SoundSettingClicked();
    ASSERT_EQ(audio().volume(), 0.0f);
    // The address is kept to show that the very same manager serves the new scene, not a second
    // one with equal settings.
    SoundManager* first = &sound();
    ui->Retry();
    // The first frame ends with the load and the second runs the new scene's start-up.
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_EQ(&sound(), first);
    EXPECT_EQ(audio().volume(), 0.0f);
    // The button is new, so its colour comes from the stored state, while the volume stayed on the
    // manager's source.
    EXPECT_EQ(ui->SoundButton->sprite, "purple");
}

TEST_F(Settings, TheMusicSwitchStartsAndStopsTheLoopAcrossReloads) {
    Load();
    AudioSource* music = sound().MusicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->is_playing()) << "on by default";
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->clip, "music");
    EXPECT_LT(music->fade(), 0.5f) << "fading in";
    // The extra tenth of a second carries the run safely past the end of the fade, so the level
    // can be compared exactly.
    Run(SoundManager::kMusicFade + 0.1f);
    EXPECT_EQ(music->fade(), 1.0f);

    ui->Retry();  // the new scene's set-up keeps the loop going, without a restart
    engine.frame(kFrame);
    engine.frame(kFrame);
    // The count would be 2 if the new scene had started the clip again.
    EXPECT_EQ(music->play_count("music"), 1);

    ui->ShowSettingsPanelPanel();  // paused: the fade runs on unscaled time
    ui->MusicSettingClicked();
    EXPECT_EQ(prefs().get_int("IsMusicOn"), 0);
    // Switching off begins a fade and does not cut the clip; the source stops playing once the
    // fade has run out.
    EXPECT_TRUE(music->fading_out());
    Run(SoundManager::kMusicFade + 0.1f);
    EXPECT_FALSE(music->is_playing());
    ui->MusicSettingClicked();
    EXPECT_TRUE(music->is_playing());
    EXPECT_EQ(music->play_count("music"), 2);
}

TEST_F(Settings, VibrationPulsesOnlyWhileItsSwitchIsOn) {
    Load();
    HapticsService& haptics = engine.service<HapticsService>();
    std::vector<std::vector<int>> felt;
    // The hook holds a reference to felt, so felt must outlive the last cue played in this test.
    haptics.set_hook([&](const std::vector<int>& pattern) { felt.push_back(pattern); });
    play_haptic(engine, HapticCue::Pickup);
    play_haptic(engine, HapticCue::Win);
    ui->VibrationSettingClicked();
    EXPECT_FALSE(haptics.enabled());
    play_haptic(engine, HapticCue::Hit);
    play_haptic(engine, HapticCue::FinaleTap);
    ui->VibrationSettingClicked();
    play_haptic(engine, HapticCue::FinaleTap);
    // Five cues are played: Pickup gives {12}, Win gives {20, 70, 20}, the Hit and first FinaleTap
    // fall while the switch is off, and the last FinaleTap gives {8}. Sent therefore counts 3.
    const std::vector<std::vector<int>> want = {{12}, {20, 70, 20}, {8}};
    EXPECT_EQ(felt, want);
    EXPECT_EQ(haptics.sent(), 3);
}

TEST_F(Settings, LinksOpenTheSceneSettingsAndOnlyWebLinks) {
    Load();
    engine.log().clear();
    ui->FacebookSettingClicked();
    ui->InstagramSettingClicked();
    ui->TwitterSettingClicked();
    ui->openRateURL();
    for (const std::string& link : {ui->facebookLink, ui->instagramLink, ui->twitterLink, ui->rateLink}) {
        EXPECT_TRUE(engine.log().contains("Open URL: " + link)) << link;
    }
    // A file link, a script link and an empty one: none may be opened, and the log must not repeat
    // the refused address.
    ui->facebookLink = "file:///etc/passwd";
    ui->twitterLink = "javascript:alert(1)";
    ui->instagramLink = "";
    engine.log().clear();
    ui->FacebookSettingClicked();
    ui->TwitterSettingClicked();
    ui->InstagramSettingClicked();
    for (const auto& line : engine.log().lines()) {
        EXPECT_EQ(line.text.find("Open URL: "), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("passwd"), std::string::npos) << line.text;
    }
    EXPECT_EQ(engine.log().lines().size(), 3u);  // one warning each
}

TEST_F(Settings, PromoClipIsDrawnEachLoadAndItsLinkOpens) {
    std::set<int> seen;
    // With even draws, the chance that 30 loads miss one of the three clips is about 3 × (2/3)^30,
    // less than 2 in 100,000.
    for (int pass = 0; pass < 30; ++pass) {
        Load();
        ASSERT_GE(ui->currentVideo, 0);
        ASSERT_LT(ui->currentVideo, 3);
        seen.insert(ui->currentVideo);
        // currentVideo indexes both the clips and their links, so the two lists must keep the same
        // order.
        EXPECT_EQ(ui->videoPlayer->clip, ui->promoVids[static_cast<std::size_t>(ui->currentVideo)]);
        engine.log().clear();
        ui->openCurrentPromoURL();
        EXPECT_TRUE(engine.log().contains("Open URL: " +
                                          ui->promoVidLinks[static_cast<std::size_t>(ui->currentVideo)]));
    }
    EXPECT_EQ(seen.size(), 3u);

    // No link for the clip on show, and no clips at all: logged, nothing opened, nothing breaks.
    ui->promoVidLinks.clear();
    engine.log().clear();
    ui->openCurrentPromoURL();
    EXPECT_EQ(engine.log().lines().size(), 1u);
    ui->promoVids.clear();
    // A marker that no draw could supply: with an empty list the shuffle must leave the player's
    // clip alone.
    ui->videoPlayer->clip = "kept";
    ui->ShuffleVideoPlayer();
    EXPECT_EQ(ui->videoPlayer->clip, "kept");
}

}  // namespace
}  // namespace fr::test
