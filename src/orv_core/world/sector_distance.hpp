// The galactic distance (sector::distance) in its plain form, for pairs less than 128
// sectors apart along each axis, where its scaling never wraps: the axis differences
// shifted right by 8 (arithmetically, then made positive), their squares summed, and of
// that sum the whole root scaled by 51,380 / 16,384. Also the inverse bound, so that a
// caller can compare sums of squares instead of roots.
#pragma once

#include <cmath>
#include <cstdint>

namespace orv_core::sector {

inline constexpr std::int32_t kDistanceScale = 51380;

inline std::int32_t distance_of_squares(std::int64_t squares) {
    const auto root = static_cast<std::int32_t>(std::sqrt(static_cast<double>(squares)));
    return (root * kDistanceScale) >> 14;
}

// The largest sum of squares whose plain distance is at most d; -1 when d is negative.
inline std::int64_t squares_within(std::int64_t d) {
    if (d < 0) return -1;
    const std::int64_t root = ((d + 1) * 16384 - 1) / kDistanceScale;
    return (root + 1) * (root + 1) - 1;
}

}  // namespace orv_core::sector
