// Counters of the game that stop at the 32-bit maximum instead of wrapping: rewards,
// deadlines, points and attempt counts; and 64-bit positions that stop at their ends.
#pragma once

#include <cstdint>
#include <limits>

namespace orv_core::fixed {

constexpr std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

constexpr std::uint32_t saturating_mul(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t p = static_cast<std::uint64_t>(a) * b;
    return p > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(p);
}

constexpr std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace orv_core::fixed
