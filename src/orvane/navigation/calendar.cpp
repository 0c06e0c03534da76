/*
 * Turns clock seconds into day stamps, day numbers and day fractions, flooring negative input at
 * zero and narrowing through one saturating conversion.
 */
#include "orvane/navigation/calendar.hpp"

#include "orv_core/base/decimal.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::navigation {

namespace {

constexpr double kWordLimit = 4294967295.0;

// Truncated and clamped to 0..4,294,967,295.
std::uint32_t clamped_word(double v) { return orv_core::decimal::to_saturating<std::uint32_t>(v); }

}  // namespace

std::uint64_t day_stamp(double clock) {
    const double d = std::max(clock, 0.0) / kDaySeconds;
    const double whole = std::floor(d);
    // A clock of 129,600 is 1.5 days: 1 in the upper half, 0x80000000 in the lower.
    return std::uint64_t{clamped_word(whole)} << 32 | clamped_word((d - whole) * 4294967296.0);
}

std::uint32_t calendar_day(double clock, double start_clock) {
    // A start at noon contributes 43,200, so day 1 begins 43,200 seconds later.
    const double into_day = std::fmod(std::max(start_clock, 0.0), kDaySeconds);
    return clamped_word(std::floor((std::max(clock - start_clock, 0.0) + into_day) / kDaySeconds));
}

std::uint32_t clock_fraction_units(double seconds) {
    const double s = std::clamp(seconds, 0.0, kDaySeconds);
    return clamped_word(s / kDaySeconds * kWordLimit);
}

}  // namespace orvane::navigation
