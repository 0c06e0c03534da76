// Floats into the DOS engine's integer words. Every conversion saturates: not-a-number
// gives 0, values beyond the target's range give its minimum or maximum. `saturate`
// truncates toward zero (velocities), `round_saturate` rounds halves away from zero
// (positions and orientation words). Never undefined, whatever the float.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace orv_core::fixed {

template <std::integral I>
    requires(!std::same_as<I, bool>)
inline I saturate(double v) {
    if (std::isnan(v)) return 0;
    // The bounds are powers of two, exact in a double: -2^(n-1) and 2^(n-1) (or 2^n).
    constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    if (v <= kLow) return std::numeric_limits<I>::min();
    if (v >= kHigh) return std::numeric_limits<I>::max();
    return static_cast<I>(v);  // truncates toward zero
}

template <std::integral I>
    requires(!std::same_as<I, bool>)
inline I round_saturate(double v) {
    return saturate<I>(std::round(v));
}

}  // namespace orv_core::fixed
