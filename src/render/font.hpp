// Font: one TrueType face baked by stb_truetype into an atlas of signed distance glyphs (crisp at any
// size, and the outline that keeps captions readable costs nothing extra), and the layout of a label into
// glyph quads inside its rectangle (word wrap, line breaks, the nine alignments).
//
// Layout works in the label's own units: the rectangle runs from (0, 0) at its lower-left corner to
// `size`, y up, and the font size is the height of a line in those units, so the caller scales the quads
// with the element. Choices: printable ASCII and the multiplication sign are baked, since distance
// glyphs are slow to make and start-up should stay short (anything else draws as '?'); a word
// longer than the rectangle is broken by character; lines that do not fit vertically still draw
// (overflow), centred as the alignment says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text.hpp"

namespace fr {

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};        // label units, y up
    glm::vec2 uv_min{0.0f}, uv_max{0.0f};  // atlas (0..1, v down)
};

class Font {
public:
    static constexpr float kBakeSize = 40.0f;  // pixels per line in the atlas
    static constexpr int kSdfPadding = 5;      // pixels of distance kept around each glyph
    static constexpr int kAtlasSize = 1024;

    // Reads and bakes a .ttf file; empty (with the reason in `error`) when it cannot.
    static std::optional<Font> load(const std::filesystem::path& file, std::string& error);

    // kAtlasSize squared, row 0 on top; 128 on a glyph's outline, rising inside by 128 / kSdfPadding a pixel.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // Advance of a string on one line, at font size 1.
    float width(std::string_view utf8) const;
    float line_height() const { return 1.0f; }

    std::vector<GlyphQuad> layout(std::string_view utf8, float font_size, glm::vec2 size,
                                  TextAlignment alignment) const;

private:
    struct Glyph {
        float advance = 0;                 // at font size 1
        glm::vec2 offset0{0}, offset1{0};  // quad corners relative to the pen, font size 1, y down
        glm::vec2 uv0{0}, uv1{0};
        bool present = false;
    };
    const Glyph& glyph(std::uint32_t codepoint) const;

    std::vector<std::uint8_t> atlas_;
    std::vector<Glyph> glyphs_;  // index = codepoint (0..255); baked ones are present
    float ascent_ = 0.8f;        // at font size 1, above the baseline
};

// Decodes UTF-8; bad bytes become U+FFFD.
std::vector<std::uint32_t> decode_utf8(std::string_view text);

}  // namespace fr
