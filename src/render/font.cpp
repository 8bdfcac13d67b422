/*
 * Bakes a TrueType face into a distance-field atlas and turns strings into quads that point into
 * it. load() fills the atlas and a glyph table at font size 1; width() and layout() decode UTF-8,
 * look each codepoint up through glyph() and scale the stored numbers. Baking happens once, and
 * after that the font is only read. Glyph offsets are kept y down as stb_truetype gives them, and
 * layout() flips them to y up.
 */
#include "render/font.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace fr {

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. The
// multiplication sign is C3 97: the lead leaves 3, and (3 << 6) | 0x17 gives 0xd7.
std::vector<std::uint32_t> decode_utf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80           ? 0
                          : (c >> 5) == 0x6  ? 1
                          : (c >> 4) == 0xe  ? 2
                          : (c >> 3) == 0x1e ? 3
                                             : -1;
        std::uint32_t cp = extra <= 0 ? c : (c & (0x3fu >> extra));
        // The whole sequence must fit in the text, which keeps the reads below in bounds when a
        // string is cut off in the middle of a character.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = (d & 0xc0) == 0x80;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            // Skips one byte only, so a valid character right after a bad lead byte is still
            // found. A string ending in E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::optional<Font> Font::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // The empty test has to come first, since the font calls read from the data. The font info
    // points into `data`, which therefore must live until the last glyph is baked.
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = file.string() + " is not a TrueType font";
        return std::nullopt;
    }
    Font font;
    font.atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Line height = kBakeSize pixels; font size 1 = one line.
    font.ascent_ = static_cast<float>(ascent) * scale / kBakeSize;
    // Indexed directly by codepoint, so the table must reach past the highest one baked, 0xd7
    // (215). Slots that are not baked stay with present = false.
    font.glyphs_.resize(256);
    // Signed distance glyphs on shelves: 128 at the outline, kSdfPadding pixels of distance either side.
    int x = 0, y = 0, shelf = 0;
    std::vector<int> codepoints;
    for (int cp = 32; cp < 127; ++cp) codepoints.push_back(cp);
    codepoints.push_back(0xd7);  // the multiplication sign
    for (int cp : codepoints) {
        Glyph& g = font.glyphs_[static_cast<std::size_t>(cp)];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale / kBakeSize;
        // Set before the bitmap is asked for, so that a space, which has none, still counts as
        // baked and keeps its own advance instead of falling back to '?'.
        g.present = true;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetCodepointSDF(&info, scale, cp, kSdfPadding, 128,
                                  128.0f / static_cast<float>(kSdfPadding), &w, &h, &xoff, &yoff);
        if (!sdf) continue;  // a blank glyph (space): advance only
        // Glyphs fill a shelf from left to right; when one does not fit, the next shelf starts
        // below the tallest glyph so far. The spare texel on each side keeps filtered lookups from
        // picking up a neighbour.
        if (x + w + 1 > kAtlasSize) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        if (y + h + 1 > kAtlasSize) {
            stbtt_FreeSDF(sdf, nullptr);
            error = "the font atlas is too small";
            return std::nullopt;
        }
        for (int row = 0; row < h; ++row) {
            std::copy(sdf + row * w, sdf + (row + 1) * w,
                      font.atlas_.begin() + static_cast<std::ptrdiff_t>((y + row) * kAtlasSize + x));
        }
        stbtt_FreeSDF(sdf, nullptr);
        // The bitmap's offsets already include the padding, so the quad is larger than the visible
        // letter by kSdfPadding baked pixels on each side, which at font size 1 is 5 / 40 = 0.125.
        g.offset0 = glm::vec2(static_cast<float>(xoff), static_cast<float>(yoff)) / kBakeSize;
        g.offset1 = glm::vec2(static_cast<float>(xoff + w), static_cast<float>(yoff + h)) / kBakeSize;
        g.uv0 = glm::vec2(static_cast<float>(x), static_cast<float>(y)) / static_cast<float>(kAtlasSize);
        g.uv1 =
            glm::vec2(static_cast<float>(x + w), static_cast<float>(y + h)) / static_cast<float>(kAtlasSize);
        x += w + 1;
        shelf = std::max(shelf, h);
    }
    return font;
}

// Falls back to '?', which load() always bakes. On a font with an empty table the fallback has
// nothing to index, which is why layout() tests for that first.
const Font::Glyph& Font::glyph(std::uint32_t cp) const {
    if (cp < glyphs_.size() && glyphs_[cp].present) return glyphs_[cp];
    return glyphs_['?'];
}

float Font::width(std::string_view utf8) const {
    float w = 0;
    for (std::uint32_t cp : decode_utf8(utf8)) w += glyph(cp).advance;
    return w;
}

// Splits the text into lines in font-size units, then places each line by the alignment and emits
// a quad for each character but the spaces. Advances are summed in the same units as max_width, so
// 300 wide at font size 50 leaves room for 6.
std::vector<GlyphQuad> Font::layout(std::string_view utf8, float font_size, glm::vec2 size,
                                    TextAlignment alignment) const {
    std::vector<GlyphQuad> out;
    // Written as !(font_size > 0) so that NaN is turned away along with zero and negative sizes.
    if (glyphs_.empty() || !(font_size > 0) || !std::isfinite(font_size)) return out;
    const std::vector<std::uint32_t> text = decode_utf8(utf8);
    const float max_width = size.x / font_size;  // in font-size units

    // Break into lines of codepoints.
    std::vector<std::vector<std::uint32_t>> lines(1);
    std::vector<std::uint32_t> word;
    float line_w = 0, word_w = 0;
    auto flush_word = [&] {
        if (word.empty()) return;
        // A word that does not fit moves to a new line whole, unless the line is still empty: a
        // new line would be no wider. With room for 6, a word of 3 after 4 wraps.
        if (line_w + word_w > max_width && !lines.back().empty()) {
            while (!lines.back().empty() && lines.back().back() == ' ') {
                line_w -= glyph(' ').advance;
                lines.back().pop_back();
            }
            lines.emplace_back();
            line_w = 0;
        }
        for (std::uint32_t cp : word) {
            const float a = glyph(cp).advance;
            // Splits a word that is wider than a whole line. The max_width test leaves words uncut
            // when the rectangle has no width; each then gets a line of its own instead of each
            // letter.
            if (line_w + a > max_width && !lines.back().empty() && max_width > 0) {
                lines.emplace_back();
                line_w = 0;
            }
            lines.back().push_back(cp);
            line_w += a;
        }
        word.clear();
        word_w = 0;
    };
    for (std::uint32_t cp : text) {
        if (cp == '\n') {
            flush_word();
            lines.emplace_back();
            line_w = 0;
        } else if (cp == ' ') {
            flush_word();
            // Spaces are kept even past the edge and never start a line themselves; the next word
            // that wraps removes them.
            lines.back().push_back(' ');
            line_w += glyph(' ').advance;
        } else {
            word.push_back(cp);
            word_w += glyph(cp).advance;
        }
    }
    // The last word has no space or line break after it to push it out.
    flush_word();

    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const float block = static_cast<float>(lines.size()) * font_size;
    // The top edge of the text block, measured upwards from the bottom. For a height of 100 and
    // two lines at size 20, the block is 40 and the top lies at 100, 70 or 40.
    float top = row == 0 ? size.y : row == 1 ? 0.5f * (size.y + block) : block;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float w = 0;
        for (std::uint32_t cp : line) w += glyph(cp).advance;
        // Trailing spaces do not count for alignment.
        for (auto it = line.rbegin(); it != line.rend() && *it == ' '; ++it) w -= glyph(' ').advance;
        w *= font_size;
        float pen_x = column == 0 ? 0.0f : column == 1 ? 0.5f * (size.x - w) : size.x - w;
        const float baseline = top - (static_cast<float>(li) + ascent_) * font_size;
        for (std::uint32_t cp : line) {
            const Glyph& g = glyph(cp);
            if (cp != ' ') {
                GlyphQuad q;
                // Offsets run y down and the label y up, so the lower corner comes from offset1.y.
                // The v coordinates are swapped to match, or the letters would stand on their
                // heads.
                q.min = {pen_x + g.offset0.x * font_size, baseline - g.offset1.y * font_size};
                q.max = {pen_x + g.offset1.x * font_size, baseline - g.offset0.y * font_size};
                q.uv_min = {g.uv0.x, g.uv1.y};
                q.uv_max = {g.uv1.x, g.uv0.y};
                out.push_back(q);
            }
            pen_x += g.advance * font_size;
        }
    }
    return out;
}

}  // namespace fr
