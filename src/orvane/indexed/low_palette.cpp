/*
 * Converts a palette only after checking all its bytes, so a bad one yields an error and no
 * partial table.
 */
#include "orvane/indexed/low_palette.hpp"

#include <algorithm>

namespace orvane::indexed {

orv_core::Result<std::array<std::uint32_t, 128>> palette_rgb6(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 384 || std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 64; }))
        return orv_core::Error{"Expected 128 six-bit RGB palette entries."};
    std::array<std::uint32_t, 128> words{};
    // Multiplication binds tighter than the shift, and the shift tighter than the or: bytes 63, 0,
    // 1 give 0xFC0004.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint32_t{bytes[3 * i]} * 4 << 16 | std::uint32_t{bytes[3 * i + 1]} * 4 << 8 |
                   std::uint32_t{bytes[3 * i + 2]} * 4;
    return words;
}

}  // namespace orvane::indexed
