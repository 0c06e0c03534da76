// The DOS engine's soft float: a 32-bit word with a signed 16-bit mantissa in the low half,
// normalised to 0x4000..0x7FFF for positive values, and an exponent in the high half; the
// value is mantissa x 2^(exponent - 15). Star-system generation holds masses, orbit radii
// and periods in it, and the placement and flight code read them back.
#pragma once

#include <cstdint>

namespace orv_core::soft_float {

// The signed mantissa (bits 0-15) and exponent (bits 16-31) of a word.
constexpr std::int16_t mantissa(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFF); }
constexpr std::int16_t exponent(std::uint32_t word) { return static_cast<std::int16_t>(word >> 16); }

constexpr std::uint32_t make(std::uint16_t exponent, std::uint16_t mantissa) {
    return (static_cast<std::uint32_t>(exponent) << 16) | mantissa;
}

// The word with `delta` added to its exponent half, which wraps at 16 bits as in the DOS
// engine (normalised zero, 0xFFF9, plus the mass bias 63 gives 0x0038).
constexpr std::uint32_t add_exponent(std::uint32_t word, std::int32_t delta) {
    const auto e = static_cast<std::uint16_t>((word >> 16) + static_cast<std::uint32_t>(delta));
    return make(e, static_cast<std::uint16_t>(word));
}

// An unsigned 32-bit value as a soft float: shifted left until bit 31 is set, exponent
// 32 minus the shifts, mantissa the top 15 bits. Zero gives 0xFFF90000.
std::uint32_t normalise(std::uint32_t x);

}  // namespace orv_core::soft_float
