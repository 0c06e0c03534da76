// The intro's credit texts: the DOS game's credit strings, in its own text codes, and the
// 256-entry character-width table that wraps them. Loaded once with the screen; the intro
// draws them.
//
// The text codes, one byte each with their argument bytes after them: 0 ends the text, 1 x
// chooses a colour (ignored here), 3 returns to the left margin, 13 starts a new line, 30 x
// and 253 x set the pen's x to 2x, 31 x y and 254 x y set the pen to (2x, y); 32..147 are
// glyphs of the screen font.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/front_end/intro_timeline.hpp"
#include "orvane/indexed/font.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::intro_text {

class IntroText {
public:
    // Reads `base:text/intro-credits`, whose manifest record must be of the intro-strings
    // kind and name how many non-empty credits it holds, and `base:text/char-widths`.
    static orv_core::Result<IntroText> create(const orv_content::AssetLookup& cache);

    // Line breaks (13) put into a credit string so that no line is wider than `width`
    // pixels by the width table; a width of 0 or less leaves it as it is. A line breaks at
    // its last space, or, with none, before the glyph that overflows.
    std::vector<std::uint8_t> wrap(std::span<const std::uint8_t> string, std::int64_t width) const;

    // Draws the line's credit, wrapped to its width, into the 320x200 RGB frame: each glyph
    // first as a shadow one pixel right and down in palette entry 0, then in the line's
    // colour (15 for a colour of 256 or more; a colour the low palette lacks draws
    // nothing). Glyphs start only while the pen's x is at most 315. Refused: "Intro credit
    // {} has no string.".
    orv_core::Result<void> draw(const front_end::IntroLine& line, const indexed::BitmapFont& font,
                                const std::array<std::uint32_t, 128>& palette, std::span<std::uint32_t> rgb) const;

    const std::vector<std::vector<std::uint8_t>>& strings() const { return strings_; }
    const std::array<std::uint8_t, 256>& widths() const { return widths_; }

private:
    IntroText() = default;
    // The width a glyph byte takes when wrapping: its table entry, 1 when that is below 2
    // as a signed byte.
    std::int64_t glyph_width(std::uint8_t byte) const;
    std::vector<std::vector<std::uint8_t>> strings_;
    std::array<std::uint8_t, 256> widths_{};
};

}  // namespace orvane::intro_text
