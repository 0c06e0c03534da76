/*
 * Decodes lighting tables from raw bytes, rejecting a wrong size or an out-of-range value with an
 * error. The star tables and the default lighting both pass their 24-byte blocks through the
 * single-table decoder, so its nibble check covers them too.
 */
#include "orv_core/render/model_lighting.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::model_lighting {

namespace {

// The squared length of the default light must lie in this range (lengths 32,512 to 33,024).
constexpr std::uint64_t kLightSquareMin = 0x3F010000;
constexpr std::uint64_t kLightSquareMax = 0x41010000;

}  // namespace

Result<ShadeTable> shades(std::span<const std::uint8_t> bytes) {
    const Error bad{"A shade table holds 8 nibble RGB colours (24 bytes)."};
    // The exact size keeps the index 3 * i + 2, at most 23, inside the span.
    if (bytes.size() != kShadeBytes) return bad;
    ShadeTable t;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::uint8_t r = bytes[3 * i], g = bytes[3 * i + 1], b = bytes[3 * i + 2];
        if (r > 15 || g > 15 || b > 15) return bad;
        t[i] = {r, g, b};
    }
    return t;
}

Result<std::array<ShadeTable, kStarShadeTables>> star_shades(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kStarShadeTables * kShadeBytes) return Error{"Expected six 24-byte star shade tables."};
    std::array<ShadeTable, kStarShadeTables> out;
    for (std::size_t i = 0; i < kStarShadeTables; ++i) {
        // The first bad table ends the whole decode with its error, so no partial set is returned.
        ORV_TRY(out[i], shades(bytes.subspan(i * kShadeBytes, kShadeBytes)));
    }
    return out;
}

Result<DefaultLighting> default_lighting(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 12 + kShadeBytes)
        return Error{"Default lighting is 12 light bytes plus a 24-byte shade table."};
    DefaultLighting out;
    out.light = {le::i32(bytes, 0), le::i32(bytes, 4), le::i32(bytes, 8)};
    std::uint64_t square = 0;
    for (std::int32_t c : {out.light.x, out.light.y, out.light.z}) {
        const std::uint64_t m = fixed::unsigned_abs(c);
        square += m * m;  // at most 3 * 2^62: no wrap
    }
    // Comparing squares avoids a root: a light of (0, 0, 32768) gives 0x40000000, which is inside
    // the range, while an all-zero light is rejected.
    if (square < kLightSquareMin || square > kLightSquareMax)
        return Error{"The default light is not a normalised direction."};
    // The shade table follows the three 4-byte light components.
    ORV_TRY(out.shades, shades(bytes.subspan(12)));
    return out;
}

}  // namespace orv_core::model_lighting
