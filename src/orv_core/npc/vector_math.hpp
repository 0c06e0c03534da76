// Float vectors of the weapons simulation: the few operations the ship tick, the ship
// flight and the missiles share, and the two conversions from a float offset to a
// position (truncated, or rounded halves away from zero; both saturating, NaN 0).
#pragma once

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace orv_core::vector_math {

using Vector = std::array<double, 3>;
using Position = std::array<std::int64_t, 3>;

inline double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(const Vector& v) { return std::sqrt(dot(v, v)); }
inline Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vector scaled(const Vector& v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }
inline Vector sum(const Vector& a, const Vector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// v at unit length, `fallback` when shorter than `shortest`.
inline Vector unit_or(const Vector& v, const Vector& fallback, double shortest = 1e-9) {
    const double l = length(v);
    if (!(l >= shortest)) return fallback;
    return scaled(v, 1.0 / l);
}

// b - a per coordinate as floats (the 64-bit difference wraps, as the DOS words do).
inline Vector difference(const Position& a, const Position& b) {
    Vector d{};
    for (std::size_t i = 0; i < 3; ++i) d[i] = static_cast<double>(fixed::wrapping_sub(b[i], a[i]));
    return d;
}

inline double distance(const Position& a, const Position& b) { return length(difference(a, b)); }

// p + v, each component of v truncated toward zero.
inline Position offset_truncated(const Position& p, const Vector& v) {
    Position out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = fixed::wrapping_add(p[i], decimal::to_saturating<std::int64_t>(v[i]));
    return out;
}

// p + v, each component of v rounded halves away from zero.
inline Position offset_rounded(const Position& p, const Vector& v) {
    Position out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = fixed::wrapping_add(p[i], decimal::round_saturating<std::int64_t>(v[i]));
    return out;
}

}  // namespace orv_core::vector_math
