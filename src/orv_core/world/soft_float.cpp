/*
 * Packs an integer into a soft-float word: 1 becomes exponent 1, mantissa 0x4000, which reads back
 * as 1.
 */
#include "orv_core/world/soft_float.hpp"

#include <bit>

namespace orv_core::soft_float {

std::uint32_t normalise(std::uint32_t x) {
    // Zero has no bit to shift up, and a shift by 32 would be undefined.
    if (x == 0) return 0xFFF90000u;
    const auto shifts = static_cast<std::uint32_t>(std::countl_zero(x));
    return make(static_cast<std::uint16_t>(32 - shifts), static_cast<std::uint16_t>((x << shifts) >> 17));
}

}  // namespace orv_core::soft_float
