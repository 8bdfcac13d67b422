/*
 * Checks the line-based text format for input events in both directions: parsing text into events,
 * replaying them by frame number, and recording events back into text. A line holds a frame
 * number, an event word and its arguments; the first bad line fails the whole parse and is named
 * in the error string. Whatever the recorder agrees to save must parse back to the same events, so
 * it refuses what the parser would reject.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/script.hpp"

namespace fr {
namespace {

using Kind = InputEvent::Kind;

// A failed parse is reported without stopping the test, since gtest's ASSERT macros cannot be used
// in a function that returns a value. The empty script returned then spares callers from
// dereferencing an empty result.
InputScript parse_ok(std::string_view text) {
    std::string error;
    auto script = parse_input_script(text, error);
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

// The folder carries the running test's name, so tests do not share files. Call it only from
// inside a test, because current_test_info is null otherwise. The folder is created, the file is
// not.
std::filesystem::path temp_path(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(::testing::TempDir()) / (std::string("fr_input_") + info->name());
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(InputScript, ParsesEveryFormWithCommentsAndBlankLines) {
    // The sixth line mixes a tab, a leading-dot number, an exponent and a carriage return: the
    // return must count as white space, or 1e3 would not read as a number.
    const auto script = parse_ok(
        "# a header\n"
        "\n"
        "0 down 10 20\n"
        "0 move 10.5 -3   # inline comment\n"
        "   \t\n"
        "2\tup .25 1e3\r\n"
        "2 key Left down\n"
        "2 key KP_1 up\n"
        "7 click Play-Again\n"
        "7 move 0 0");  // no newline at the end
    const std::vector<InputEvent> expected = {
        {0, Kind::Down, 10, 20, ""},    {0, Kind::Move, 10.5f, -3, ""},
        {2, Kind::Up, 0.25f, 1000, ""}, {2, Kind::KeyDown, 0, 0, "Left"},
        {2, Kind::KeyUp, 0, 0, "KP_1"}, {7, Kind::Click, 0, 0, "Play-Again"},
        {7, Kind::Move, 0, 0, ""},
    };
    EXPECT_EQ(script.events, expected);
}

TEST(InputScript, EmptyAndCommentOnlyTextsAreEmptyScripts) {
    // A failed parse would also yield no events; the check inside parse_ok is what tells the two
    // apart.
    for (const char* text : {"", "\n\n", "# only a comment\n   # another\n"}) {
        EXPECT_TRUE(parse_ok(text).events.empty()) << text;
    }
}

TEST(InputScript, ExampleErrorReadsAsDocumented) {
    std::string error;
    // Blank and comment lines count towards the line number, which starts at 1: the bad line is
    // the fourth with content but the seventh in the text.
    EXPECT_FALSE(parse_input_script("0 down 1 2\n\n# x\n1 up 1 2\n\n\n12 down x\n", error));
    EXPECT_EQ(error, "input script line 7: expected 'F down X Y', got \"12 down x\"");
}

TEST(InputScript, RejectsMalformedLinesNamingTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* fragment;  // part of the message
    };
    // Event words are case-sensitive and the argument count must match exactly. Coordinates must
    // be finite floats using the whole token, so 1.2.3, nan and the overflowing 1e99 all fail.
    // Frames are plain digits without sign or fraction, and 99999999999 is too large. A space in a
    // click name splits it into two arguments, which is one too many.
    const std::vector<Case> cases = {
        {"0 jump 1 2", 1, "unknown event 'jump'"},
        {"0 DOWN 1 2", 1, "unknown event 'DOWN'"},
        {"0 down 1", 1, "expected 'F down X Y'"},
        {"0 down 1 2 3", 1, "expected 'F down X Y'"},
        {"0 move x 2", 1, "expected 'F move X Y'"},
        {"0 up 1.2.3 4", 1, "expected 'F up X Y'"},
        {"0 down nan 2", 1, "expected 'F down X Y'"},
        {"0 down 1 inf", 1, "expected 'F down X Y'"},
        {"0 down 1e99 2", 1, "expected 'F down X Y'"},
        {"0 down 1,5 2", 1, "expected 'F down X Y'"},
        {"# c\n-1 down 1 2", 2, "frame number"},
        {"+1 down 1 2", 1, "frame number"},
        {"1.5 down 1 2", 1, "frame number"},
        {"99999999999 down 1 2", 1, "frame number"},
        {"down 1 2", 1, "frame number"},
        {"5", 1, "expected 'F down|move|up X Y'"},
        {"0 key Left", 1, "expected 'F key NAME down|up'"},
        {"0 key Left pressed", 1, "expected 'F key NAME down|up'"},
        {"0 key Left down now", 1, "expected 'F key NAME down|up'"},
        {"0 key L@ft down", 1, "expected 'F key NAME down|up'"},
        {"0 click", 1, "expected 'F click NAME'"},
        {"0 click Play Again", 1, "expected 'F click NAME'"},
        {"0 click Pl.ay", 1, "expected 'F click NAME'"},
        {"0 down 1 2\n\n3 click ok\n3 click \"ok\"", 4, "expected 'F click NAME'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parse_input_script(c.text, error));
        EXPECT_EQ(error.rfind("input script line " + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(InputScript, FramesMayRepeatButNotGoBackwards) {
    const auto script = parse_ok("3 click B\n3 click A\n4 click C\n");
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[0].name, "B");  // file order within a frame
    EXPECT_EQ(script.events[1].name, "A");

    std::string error;
    EXPECT_FALSE(parse_input_script("3 click A\n# later\n5 click B\n4 click C\n", error));
    EXPECT_EQ(error.rfind("input script line 4: frame 4 comes after frame 5", 0), 0u) << error;
}

TEST(InputScript, ReplaysEventsFrameByFrame) {
    ScriptInputSource source(parse_ok("1 down 1 1\n1 move 2 2\n3 up 2 2\n"));
    std::vector<std::vector<InputEvent>> got(5);
    for (int f = 0; f < 5; ++f) source.events_for_frame(f, got[f]);
    EXPECT_TRUE(got[0].empty());
    ASSERT_EQ(got[1].size(), 2u);
    EXPECT_EQ(got[1][1].kind, Kind::Move);
    EXPECT_TRUE(got[2].empty());
    ASSERT_EQ(got[3].size(), 1u);
    EXPECT_EQ(got[3][0].kind, Kind::Up);
    EXPECT_TRUE(got[4].empty());

    // The answer follows the frame passed in, not how far the replay has got: all five frames were
    // already played, yet frame 0 is not finished. The last event's own frame, 3, does not count
    // as finished either.
    EXPECT_FALSE(source.finished(0));
    EXPECT_FALSE(source.finished(3));
    EXPECT_TRUE(source.finished(4));
    EXPECT_TRUE(ScriptInputSource(InputScript{}).finished(0));
}

TEST(InputScript, RecordedEventsReadBackBitForBit) {
    // These values expose lossy printing: the sign of -0.0, the extremes of the float range, and
    // 16777217, which a float cannot hold and rounds to 16777216 before it is recorded.
    const std::vector<float> awkward = {0.1f,
                                        1e-7f,
                                        12345.678f,
                                        -0.0f,
                                        1.0f / 3.0f,
                                        16777217.0f,
                                        -987654.3f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min()};
    InputRecorder recorder;
    int f = 0;
    for (float v : awkward) {
        recorder.add({f, Kind::Down, v, -v, ""});
        recorder.add({f, Kind::Move, v * 0.5f, v, ""});
        recorder.add({f, Kind::Up, -v, v, ""});
        // Stepping by two leaves gaps between frames, while the three events above share one.
        f += 2;
    }
    recorder.add({f, Kind::KeyDown, 0, 0, "Escape"});
    recorder.add({f, Kind::KeyUp, 0, 0, "Escape"});
    recorder.add({f + 1, Kind::Click, 0, 0, "Luck_Wheel-2"});

    const std::string text = recorder.text();
    ASSERT_EQ(text.front(), '#');
    std::string error;
    const auto back = parse_input_script(text, error);
    ASSERT_TRUE(back) << error << "\n" << text;
    const auto& want = recorder.events();
    ASSERT_EQ(back->events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(format_input_event(want[i]));
        const auto& got = back->events[i];
        EXPECT_EQ(got.frame, want[i].frame);
        EXPECT_EQ(got.kind, want[i].kind);
        EXPECT_EQ(got.name, want[i].name);
        // Compares bits because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.x), std::bit_cast<std::uint32_t>(want[i].x));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.y), std::bit_cast<std::uint32_t>(want[i].y));
    }
}

TEST(InputScript, FormatsOneLinePerEvent) {
    EXPECT_EQ(format_input_event({12, Kind::Down, 0.1f, 300, ""}), "12 down 0.1 300");
    EXPECT_EQ(format_input_event({0, Kind::KeyUp, 0, 0, "Return"}), "0 key Return up");
    EXPECT_EQ(format_input_event({4, Kind::Click, 0, 0, "Retry"}), "4 click Retry");
}

TEST(InputScript, SavesAndLoadsThroughAFile) {
    InputRecorder recorder;
    recorder.add({0, Kind::Down, 0.1f, 2.5f, ""});
    recorder.add({9, Kind::Click, 0, 0, "Home"});
    const auto path = temp_path("run.txt");
    std::string error;
    ASSERT_TRUE(recorder.save(path, error)) << error;
    const auto loaded = load_input_script(path, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->events, recorder.events());
}

TEST(InputScript, UnreadableOrUnwritableFilesAreErrorsWithThePath) {
    std::string error;
    const auto missing = temp_path("missing.txt");
    EXPECT_FALSE(load_input_script(missing, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;

    const auto dir = temp_path("a_directory");
    std::filesystem::create_directories(dir);
    error.clear();
    // On Linux a directory can be opened like a file and fails only when read, so a successful
    // open is not enough for the loader.
    EXPECT_FALSE(load_input_script(dir, error));
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;

    InputRecorder recorder;
    error.clear();
    // Saving does not create missing parent folders.
    EXPECT_FALSE(recorder.save(dir / "no" / "such" / "folder.txt", error));
    EXPECT_NE(error.find("folder.txt"), std::string::npos) << error;
}

TEST(InputScript, RecorderRefusesEventsThatWouldNotReadBack) {
    struct Case {
        std::vector<InputEvent> events;
        const char* fragment;
    };
    // Each case would break the parse on reading back: a space splits the name, an empty name
    // leaves an argument out, infinity is not an accepted coordinate, and frame 2 after frame 3
    // goes backwards.
    const std::vector<Case> cases = {
        {{{0, Kind::Click, 0, 0, "Start Button"}}, "Start Button"},
        {{{0, Kind::KeyDown, 0, 0, ""}}, "name"},
        {{{0, Kind::Move, std::numeric_limits<float>::infinity(), 0, ""}}, "finite"},
        {{{3, Kind::Down, 0, 0, ""}, {2, Kind::Up, 0, 0, ""}}, "backwards"},
    };
    const auto path = temp_path("refused.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        InputRecorder recorder;
        for (const auto& e : c.events) recorder.add(e);
        std::string error;
        EXPECT_FALSE(recorder.save(path, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The refusal must come before the file is created, so that no partial script is left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace fr
