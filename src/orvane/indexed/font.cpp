/*
 * Checks the whole font table at creation, so that glyph lookup and text measuring need only test
 * the character code before indexing.
 */
#include "orvane/indexed/font.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>

namespace orvane::indexed {

orv_core::Result<BitmapFont> BitmapFont::create(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kGlyphCount * kGlyphBytes) return orv_core::Error{"Expected 116 ten-byte font records."};
    BitmapFont font;
    for (std::size_t n = 0; n < kGlyphCount; ++n) {
        const auto record = bytes.subspan(n * kGlyphBytes, kGlyphBytes);
        // One bad advance rejects the whole font; the records already copied are dropped with the
        // local object.
        if (record[9] < 1 || record[9] > 9) return orv_core::Error{"Font advance must be in 1..9."};
        std::copy(record.begin(), record.end(), font.glyphs_[n].bytes.begin());
    }
    return font;
}

std::optional<Glyph> BitmapFont::glyph(std::uint32_t code) const {
    // The lower bound comes first because the unsigned subtraction would wrap for codes below 32.
    // Code 147 gives index 115, the last glyph.
    if (code < kFirstCharacter || code - kFirstCharacter >= kGlyphCount) return std::nullopt;
    return glyphs_[code - kFirstCharacter];
}

orv_core::Result<std::uint64_t> BitmapFont::width(std::span<const std::uint8_t> bytes) const {
    std::uint64_t sum = 0;
    for (std::uint8_t b : bytes) {
        if (b < kFirstCharacter || b - kFirstCharacter >= kGlyphCount)
            return orv_core::Error{orv_core::format("Unsupported ORV font byte {:x}", b)};
        sum += glyphs_[b - kFirstCharacter].advance();
    }
    return sum;
}

}  // namespace orvane::indexed
