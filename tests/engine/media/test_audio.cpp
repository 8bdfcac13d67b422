/*
 * Tests AudioSource from both sides: the play log and state it keeps itself, and the calls that
 * reach the AudioOutput behind AudioService. Tests that look at the output install a FakeOutput,
 * which writes each call as a line of text into the fixture's list. The others run without
 * installing one and read played(), play_count() and is_playing().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/engine.hpp"
#include "engine/media/audio_output.hpp"
#include "engine/media/audio_source.hpp"

namespace fr {
namespace {

// Records what reaches the backend; knows the length of one clip.
class FakeOutput : public AudioOutput {
public:
    // Points into the fixture, so the calls can still be read after the service has taken
    // ownership of the output.
    std::vector<std::string>* calls;
    explicit FakeOutput(std::vector<std::string>& c) : calls(&c) {}
    // Zero means the length is unknown, so walkOnIce is the one clip here that can end by itself.
    float clip_length(std::string_view clip) const override { return clip == "walkOnIce" ? 1.5f : 0.0f; }
    void play(std::uint64_t, const std::string& clip, bool loop, float gain) override {
        // std::to_string prints six decimals, which is why the expected text has 0.500000 for a
        // gain of 0.5.
        calls->push_back("play " + clip + (loop ? " loop " : " ") + std::to_string(gain));
    }
    // Takes no pitch; the pitch test relies on a pitched one-shot still arriving here.
    void play_one_shot(std::uint64_t, const std::string& clip, float gain) override {
        calls->push_back("shot " + clip + " " + std::to_string(gain));
    }
    void stop(std::uint64_t) override { calls->push_back("stop"); }
    void set_gain(std::uint64_t, float gain) override { calls->push_back("gain " + std::to_string(gain)); }
};

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        engine.log().set_echo(false);
        // Off, so that no test gets a play it did not ask for; the last test turns it on to check
        // that path.
        source.playOnAwake = false;
    }
    std::vector<std::string> calls;  // outlives the engine, whose teardown still stops the source
    Engine engine;
    AudioSource& source = engine.create_object("sound").add_component<AudioSource>();
};

TEST_F(AudioTest, OneShotsAreLoggedInOrderWithTheirFrameAndLeaveTheMainClipAlone) {
    source.clip = "walkOnFire";
    source.play();
    engine.frame(0.02f);
    source.play_one_shot("tap");
    source.play_one_shot("collectCash", 0.5f);
    engine.frame(0.02f);
    source.play_one_shot("tap");

    ASSERT_EQ(source.played().size(), 4u);
    // The frame is the number of engine frames run before the call, so both shots between the two
    // frames share number 1.
    const std::pair<const char*, int> expected[] = {
        {"walkOnFire", 0}, {"tap", 1}, {"collectCash", 1}, {"tap", 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(source.played()[i].clip, expected[i].first) << i;
        EXPECT_EQ(source.played()[i].frame, expected[i].second) << i;
    }
    EXPECT_FALSE(source.played()[0].one_shot);
    EXPECT_TRUE(source.played()[1].one_shot);
    EXPECT_FLOAT_EQ(source.played()[2].volume_scale, 0.5f);
    EXPECT_EQ(source.play_count("tap"), 2);
    EXPECT_EQ(source.clip, "walkOnFire");
    EXPECT_TRUE(source.is_playing());
}

TEST_F(AudioTest, OutputHearsEffectiveGainAndAKnownLengthClipEndsByItselfInRealTime) {
    engine.service<AudioService>().set_output(std::make_unique<FakeOutput>(calls));

    source.set_volume(0.5f);
    source.play_one_shot("Button");
    source.set_mute(true);
    source.play_one_shot("Button");  // still played, silently
    source.set_mute(false);
    source.clip = "walkOnIce";
    source.play();
    // Volume and mute changes are each sent on as a gain, and a play carries the gain in force at
    // that moment: 0.5, then 0 while muted, then 0.5 again.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"gain 0.500000", "shot Button 0.500000", "gain 0.000000",
                                        "shot Button 0.000000", "gain 0.500000", "play walkOnIce 0.500000"}));
    // The muted shot counts as well.
    EXPECT_EQ(source.play_count("Button"), 2);

    engine.set_time_scale(0);  // a paused game does not hold sound back
    // Seven frames of 0.2 s make 1.4 s, just short of the 1.5 s clip; the eighth makes 1.6 s and
    // passes its end.
    for (int i = 0; i < 7; ++i) engine.frame(0.2f);
    EXPECT_TRUE(source.is_playing());
    engine.frame(0.2f);
    EXPECT_FALSE(source.is_playing());

    source.loop = true;  // looping clips, and clips of unknown length, play until stopped
    source.play();
    // Four seconds in all, far beyond the 1.5 s length, so the loop flag is what keeps it playing.
    for (int i = 0; i < 20; ++i) engine.frame(0.2f);
    EXPECT_TRUE(source.is_playing());
    source.stop();
    EXPECT_FALSE(source.is_playing());
    EXPECT_EQ(calls.back(), "stop");
}

TEST_F(AudioTest, AOneShotsPitchIsKeptInRangeAndReachesTheOutput) {
    engine.service<AudioService>().set_output(std::make_unique<FakeOutput>(calls));
    // Pitch is held between 0.25 and 4. NaN needs its own case, because it compares false with
    // both limits; it becomes the neutral 1.
    const struct {
        float asked, played;
    } cases[] = {{1.0f, 1.0f}, {1.5f, 1.5f}, {8.0f, 4.0f}, {0.0f, 0.25f}, {std::nanf(""), 1.0f}};
    for (const auto& c : cases) {
        calls.clear();
        source.play_one_shot("collectCash", 1.0f, c.asked);
        EXPECT_FLOAT_EQ(source.played().back().pitch, c.played) << c.asked;
        // An output without pitch shifting still plays it.
        ASSERT_EQ(calls.size(), 1u) << c.asked;
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test that ignores the gain.
        EXPECT_EQ(calls[0].rfind("shot collectCash", 0), 0u);
    }
}

TEST_F(AudioTest, VolumeStaysInRangeAndDisablingStops) {
    // Volume is held between 0 and 1, and NaN becomes 0 here, not 1 as it does for pitch.
    const std::pair<float, float> cases[] = {
        {0.3f, 0.3f}, {1.7f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (auto [in, out] : cases) {
        source.set_volume(in);
        EXPECT_FLOAT_EQ(source.volume(), out) << in;
    }
    source.clip = "win";
    source.play();
    source.game_object().set_active(false);
    EXPECT_FALSE(source.is_playing());
    source.playOnAwake = true;
    // Activation starts the clip again because playOnAwake is now on.
    source.game_object().set_active(true);
    EXPECT_TRUE(source.is_playing());

    source.clip.clear();  // nothing to play: no play, no log entry
    // The source is still playing from the activation above, and the check below must not see that
    // play.
    source.stop();
    source.play();
    EXPECT_FALSE(source.is_playing());
}

}  // namespace
}  // namespace fr
