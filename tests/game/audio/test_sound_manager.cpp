/*
 * Checks the sound manager: one instance across scene reloads, one-shot effects, looping walk
 * sounds with fades, music, muting and the rising pitch of a coin streak. The tests call its Play
 * methods and read the result from the audio sources, which keep a record of what was played.
 * Fades advance with engine time, so tests that depend on them run frames of chosen lengths. The
 * fixture's scene contains a manager, which makes every reload bring in a rival.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/media/audio_source.hpp"
#include "game/audio/sound_manager.hpp"
#include "support/game_builders.hpp"
#include "support/quiet_engine.hpp"

namespace fr {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        engine.add_scene([](Engine& e) {
            test::add_sound_manager(e, "Sound",
                                    {.Button = "button",
                                     .collectCash = "cash",
                                     .collectIce = "ice",
                                     .collectFire = "fire",
                                     .walkOnIce = "walk_ice",
                                     .walkOnFire = "walk_fire",
                                     .tap = "tap",
                                     .bridgeFreeze = "freeze",
                                     .honeyIncrease = "honey",
                                     .win = "win"});
        });
        engine.load_scene_now(0);
        engine.frame(0.02f);
    }
    // Instance is set by the scene loaded in the constructor, so these helpers rely on that load.
    SoundManager& sound() { return *SoundManager::Instance; }
    AudioSource& source() { return *sound().audioSource; }

    test::QuietEngine engine;
};

TEST_F(SoundManagerTest, TheFirstManagerIsTheOnlyOneAfterReloads) {
    SoundManager* first = &sound();
    ASSERT_EQ(first->audioSource.get(), first->get_component<AudioSource>());
    for (int i = 0; i < 3; ++i) {
        // Each reload builds the scene's manager again; after two frames the newcomer must be gone
        // and the first must still be Instance.
        engine.load_scene(0);
        engine.frame(0.02f);
        engine.frame(0.02f);
        EXPECT_EQ(SoundManager::Instance.get(), first);
        EXPECT_EQ(engine.find_objects_of_type<SoundManager>().size(), 1u);
    }
}

TEST_F(SoundManagerTest, EffectsPlayTheirClipsTheirWay) {
    struct Case {
        // Member pointers let one loop run every effect through the same checks.
        void (SoundManager::*play)();
        const char* clip;
        bool oneShot;
    };
    const std::vector<Case> cases = {
        {&SoundManager::PlayButton, "button", true},
        {&SoundManager::PlayCollectCash, "cash", true},
        {&SoundManager::PlayCollectIce, "ice", true},
        {&SoundManager::PlayCollectFire, "fire", true},
        {&SoundManager::PlayTap, "tap", true},
        {&SoundManager::PlayWin, "win", true},
        {&SoundManager::PlayBridgeFreeze, "freeze", true},
        {&SoundManager::PlayHoneyIncrease, "honey", true},
    };
    for (const Case& c : cases) {
        (sound().*c.play)();
        ASSERT_FALSE(source().played().empty());
        EXPECT_EQ(source().played().back().clip, c.clip);
        EXPECT_EQ(source().played().back().one_shot, c.oneShot) << c.clip;
        EXPECT_EQ(source().played().back().volume_scale, 1.0f) << c.clip;
    }
}

TEST_F(SoundManagerTest, WalkLoopsFadeInCrossOverAndFadeOutLeavingOneShotsAlone) {
    AudioSource& ice = *sound().IceWalkSource();
    AudioSource& fire = *sound().FireWalkSource();
    sound().PlayWalkOnIce();
    EXPECT_EQ(ice.clip, "walk_ice");
    EXPECT_TRUE(ice.loop);
    EXPECT_TRUE(ice.is_playing());
    EXPECT_EQ(ice.fade(), 0.0f) << "starts from silence";
    // A walk fade lasts 0.1 s, so 0.05 s brings it to one half and a further 0.06 s completes it.
    engine.frame(0.05f);
    EXPECT_NEAR(ice.fade(), 0.5f, 0.01f) << "half way through its fade in";
    engine.frame(0.06f);
    EXPECT_EQ(ice.fade(), 1.0f);
    EXPECT_EQ(ice.gain(), 1.0f);

    sound().PlayWalkOnFire();  // the fire loop fades in as the ice loop fades out
    EXPECT_TRUE(ice.fading_out());
    EXPECT_TRUE(fire.is_playing());
    sound().PlayButton();
    EXPECT_EQ(source().played().back().clip, "button");
    // Slightly longer than the fade, so the old loop has stopped and the new one is at full level.
    engine.frame(0.11f);
    EXPECT_FALSE(ice.is_playing());
    EXPECT_EQ(fire.fade(), 1.0f);

    sound().Stop();
    EXPECT_TRUE(fire.is_playing()) << "fading, not cut";
    engine.frame(0.05f);
    EXPECT_LT(fire.gain(), 0.6f);
    engine.frame(0.06f);
    EXPECT_FALSE(fire.is_playing());
    sound().PlayWalkOnIce();
    EXPECT_TRUE(ice.is_playing());
    // The loop had stopped in between, so the second request is a new start and is counted again.
    EXPECT_EQ(ice.play_count("walk_ice"), 2);
}

TEST_F(SoundManagerTest, MuteSilencesTheWalkLoopsButNotTheMusic) {
    sound().music = "theme";
    sound().PlayMusic();
    sound().PlayWalkOnIce();
    // One second in all, enough for the music and the walk loop to reach full level before muting.
    for (int i = 0; i < 10; ++i) engine.frame(0.1f);
    sound().Mute();
    // Muting acts at once, with no frame in between.
    EXPECT_EQ(sound().IceWalkSource()->gain(), 0.0f);
    EXPECT_EQ(sound().MusicSource()->gain(), 1.0f);
    sound().StopMusic();
    for (int i = 0; i < 10; ++i) engine.frame(0.1f);
    EXPECT_FALSE(sound().MusicSource()->is_playing());
}

TEST_F(SoundManagerTest, MutedEffectsStillPlaySilently) {
    sound().Mute();
    sound().PlayCollectCash();
    // A muted effect is still recorded as played; only the gain drops to zero, and unmuting
    // restores it without a frame.
    EXPECT_EQ(source().play_count("cash"), 1);
    EXPECT_EQ(source().gain(), 0.0f);
    sound().UnMute();
    EXPECT_EQ(source().gain(), 1.0f);
}

TEST(SoundManagerAlone, WithoutAnAudioSourceItStaysSilentAndSaysSo) {
    test::QuietEngine engine;
    auto& s = engine.create_object("Sound").add_component<SoundManager>();
    s.Button = "button";
    s.PlayButton();
    s.PlayWalkOnIce();
    s.Mute();
    // Three calls need the missing source, yet there is one log line: the complaint is not
    // repeated.
    EXPECT_EQ(engine.log().lines().size(), 1u);
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

// The table gives frame numbers. A gap of 4 frames (0.4 s, from 4 to 8) keeps the streak going,
// while 8 frames (0.8 s, from 8 to 16) starts it again at 0 semitones.
TEST_F(SoundManagerTest, ACoinStreakRisesASemitoneACoinAndAPauseResetsIt) {
    // Frames of 0.1 s: coins at these frames, and the pitch each should play at.
    const struct {
        int frame;
        float semitones;
    } coins[] = {{0, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 0}, {17, 1}};
    int frame = 0;
    for (const auto& c : coins) {
        while (frame < c.frame) {
            engine.frame(0.1f);
            ++frame;
        }
        sound().PlayCollectCash();
        ASSERT_FALSE(source().played().empty());
        // A semitone multiplies the pitch by 2^(1/12), so the fourth coin, at 3 semitones, plays
        // at about 1.189.
        EXPECT_NEAR(source().played().back().pitch, std::exp2(c.semitones / 12.0f), 1e-4f) << "frame " << c.frame;
    }
    // A long streak stops rising at an octave.
    for (int i = 0; i < 20; ++i) sound().PlayCollectCash();
    // The streak stood at 1 semitone, so 20 more coins would reach 21; the limit of 12 gives
    // exactly twice the pitch.
    EXPECT_FLOAT_EQ(source().played().back().pitch, 2.0f);
    sound().PlayCollectIce();
    EXPECT_FLOAT_EQ(source().played().back().pitch, 1.0f) << "other effects keep their pitch";
}

}  // namespace
}  // namespace fr
