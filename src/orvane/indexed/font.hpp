// The DOS game's bitmap font: 116 glyphs for the character codes 32..147, each nine rows of
// up to eight pixels (one byte a row, the high bit leftmost) and an advance of 1..9 pixels.
// The screen's text drawers read the glyphs in this layout.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::indexed {

inline constexpr std::size_t kGlyphCount = 116;
inline constexpr std::size_t kGlyphBytes = 10;
inline constexpr std::uint32_t kFirstCharacter = 32;

struct Glyph {
    std::array<std::uint8_t, kGlyphBytes> bytes{};  // rows 0..8, then the advance

    std::uint8_t row(std::size_t r) const { return bytes[r]; }
    std::uint8_t advance() const { return bytes[9]; }
};

class BitmapFont {
public:
    // Exactly 1,160 bytes ("Expected 116 ten-byte font records."), every advance in 1..9
    // ("Font advance must be in 1..9.").
    static orv_core::Result<BitmapFont> create(std::span<const std::uint8_t> bytes);

    const std::array<Glyph, kGlyphCount>& glyphs() const { return glyphs_; }
    // The glyph of a character code 32..147; nothing for other codes.
    std::optional<Glyph> glyph(std::uint32_t code) const;
    // The width of a string of font bytes: the sum of their advances. A byte outside
    // 32..147 has no glyph and fails the measure ("Unsupported ORV font byte {:x}").
    orv_core::Result<std::uint64_t> width(std::span<const std::uint8_t> bytes) const;

private:
    BitmapFont() = default;
    std::array<Glyph, kGlyphCount> glyphs_{};
};

}  // namespace orvane::indexed
