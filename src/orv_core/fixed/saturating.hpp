// Counters of the game that stop at the 32-bit maximum instead of wrapping: rewards,
// deadlines, points and attempt counts.
#pragma once

#include <cstdint>

namespace orv_core::fixed {

constexpr std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

constexpr std::uint32_t saturating_mul(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t p = static_cast<std::uint64_t>(a) * b;
    return p > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(p);
}

}  // namespace orv_core::fixed
