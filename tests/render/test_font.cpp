// Labels laid out with the baked DejaVu Sans: alignment, wrapping, line breaks and UTF-8; and the
// browser build's cut-down copy of the bold face, which must bake exactly as the whole font does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "render/font.hpp"

namespace fr {
namespace {

// The font is loaded on the first call and kept until the process ends, so the returned pointer
// stays valid for all tests. Null means it could not be loaded, and callers check that before use.
const Font* dejavu() {
    static const std::optional<Font> font = [] {
        std::string error;
        return Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    }();
    return font ? &*font : nullptr;
}

struct Box {
    // The corners start inside out so that the first quad replaces both. With no quads the box
    // stays inverted, with min far above max.
    glm::vec2 min{1e9f}, max{-1e9f};
};

Box bounds(const std::vector<GlyphQuad>& quads) {
    Box b;
    for (const auto& q : quads) {
        b.min = glm::min(b.min, q.min);
        b.max = glm::max(b.max, q.max);
    }
    return b;
}

TEST(Font, AlignsALineInsideItsRectangle) {
    const Font* font = dejavu();
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const glm::vec2 rect(400, 100);
    struct Case {
        TextAlignment alignment;
        int column, row;  // 0 left/top, 1 centre, 2 right/bottom
    };
    const Case cases[] = {{TextAlignment::UpperLeft, 0, 0},  {TextAlignment::MiddleCenter, 1, 1},
                          {TextAlignment::LowerRight, 2, 2}, {TextAlignment::UpperRight, 2, 0},
                          {TextAlignment::LowerLeft, 0, 2},  {TextAlignment::MiddleLeft, 0, 1}};
    for (const Case& c : cases) {
        const Box b = bounds(font->layout("Level 12", 40, rect, c.alignment));
        const float cx = 0.5f * (b.min.x + b.max.x), cy = 0.5f * (b.min.y + b.max.y);
        // Each case checks only the edge or centre its alignment pins down: column 2 compares the
        // right edge with 400, column 1 the middle with 200.
        const float expect_x[] = {b.min.x, cx, b.max.x}, want_x[] = {0, 200, 400};
        const float expect_y[] = {b.max.y, cy, b.min.y}, want_y[] = {100, 50, 0};  // y is up
        EXPECT_NEAR(expect_x[c.column], want_x[c.column], 8) << static_cast<int>(c.alignment);
        EXPECT_NEAR(expect_y[c.row], want_y[c.row], 14) << static_cast<int>(c.alignment);
        // The width limits catch a label that was dropped, squeezed or stretched yet still happens
        // to touch the right edge.
        EXPECT_GT(b.max.x - b.min.x, 100);
        EXPECT_LT(b.max.x - b.min.x, 250);
    }
}

TEST(Font, WrapsWordsAndBreaksLines) {
    const Font* font = dejavu();
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const float size = 30;
    // Lines are counted by the tops of their quads. A top within 0.6 * 30 = 18 units of one
    // already seen belongs to the same line, so tall and short letters side by side do not count
    // as two.
    const auto lines_of = [&](const std::string& text, float width) {
        const auto quads = font->layout(text, size, {width, 400}, TextAlignment::UpperLeft);
        std::vector<float> tops;
        for (const auto& q : quads) {
            if (std::none_of(tops.begin(), tops.end(),
                             [&](float t) { return std::abs(t - q.max.y) < size * 0.6f; }))
                tops.push_back(q.max.y);
        }
        return std::make_pair(tops.size(), bounds(quads));
    };
    // The same sentence is laid out twice, so only the narrower rectangle can explain the extra
    // lines below.
    EXPECT_EQ(lines_of("Drag left and right to steer", 2000).first, 1u);
    const auto [wrapped, box] = lines_of("Drag left and right to steer", 160);
    EXPECT_GE(wrapped, 3u);
    EXPECT_LE(box.max.x, 160 + 1) << "no line runs past the rectangle";
    EXPECT_EQ(lines_of("LEVEL\nFAILED", 2000).first, 2u);
    // A word wider than the rectangle breaks between letters instead of running out.
    EXPECT_LE(lines_of("Supercalifragilistic", 100).second.max.x, 101);
    EXPECT_TRUE(font->layout("", size, {100, 100}, TextAlignment::MiddleCenter).empty());
    EXPECT_TRUE(font->layout("x", 0, {100, 100}, TextAlignment::MiddleCenter).empty());
}

TEST(Font, DecodesUtf8AndReplacesBadBytes) {
    EXPECT_EQ(decode_utf8("x5"), (std::vector<std::uint32_t>{'x', '5'}));
    // The lead byte gives 3 and the next 0x17, so the result is 3 * 64 + 0x17 = 0xd7.
    EXPECT_EQ(decode_utf8("\xc3\x97"), std::vector<std::uint32_t>{0xd7});  // multiplication sign
    EXPECT_EQ(decode_utf8("\xe2\x82\xac"), std::vector<std::uint32_t>{0x20ac});
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              (std::vector<std::uint32_t>{'a', 0xfffd, 'b'}));
    // Each byte of the unfinished sequence is replaced on its own, so two bytes give two marks
    // rather than one.
    EXPECT_EQ(decode_utf8("\xe2\x82"), (std::vector<std::uint32_t>{0xfffd, 0xfffd}));  // cut short
    const Font* font = dejavu();
    // A plain return instead of a skip, because the decoding checks above have already run without
    // the font.
    if (!font) return;
    // A character outside the baked set still takes room (drawn as '?').
    EXPECT_NEAR(font->width("\xe2\x82\xac"), font->width("?"), 1e-6f);
}

TEST(Font, MissingOrBadFilesGiveAReason) {
    std::string error;
    EXPECT_FALSE(Font::load("no/such/font.ttf", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(Font, TheBrowsersCutDownFontBakesAsTheWholeOne) {
    const std::filesystem::path whole = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* source = std::getenv("FROSTRUN_SOURCE_DIR");
    if (!source || !std::filesystem::exists(whole)) GTEST_SKIP() << "needs the source folder and fonts-dejavu-core";
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const auto cut = std::filesystem::temp_directory_path() / ("frostrun-font-" + std::to_string(getpid()) + ".ttf");
    // Single quotes keep spaces in the paths from splitting the shell's arguments.
    const std::string command = "python3 '" + std::string(source) + "/tools/font/subset_font.py' '" + whole.string() +
                                "' '" + cut.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    const auto a = Font::load(whole, error);
    const auto b = Font::load(cut, error);
    // The size has to be taken before the file is removed. Removal then comes ahead of the checks,
    // so that a failed load does not leave the file behind; both fonts have been read by then.
    const auto cut_size = std::filesystem::file_size(cut);
    std::filesystem::remove(cut);
    ASSERT_TRUE(a && b) << error;
    EXPECT_LT(cut_size, std::filesystem::file_size(whole) / 4);
    EXPECT_TRUE(a->atlas() == b->atlas()) << "the atlases differ";
    const std::string text = "Level 12 x5 \xc3\x97 Tap to start! 1,234";
    // Matching atlases say nothing of the spacing between letters, so the text's width is compared
    // as well, and exactly.
    EXPECT_EQ(a->width(text), b->width(text));
}

}  // namespace
}  // namespace fr
