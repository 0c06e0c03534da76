// The course search's costs and its answers without a search, shared by the search over
// any neighbour list (course.cpp) and the one over the galaxy's sectors (course_galaxy.cpp).
#pragma once

#include "orvane/maps/course_limits.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvane::course::costs {

// A leg weighs a tonne of fuel (at least one) far above its jump, and the jump far above
// its distance and the stop's penalty.
inline constexpr std::int64_t kFuelTonne = 1'000'000'000;
inline constexpr std::int64_t kJump = 1'000'000;
// What each remaining jump is estimated at: a tonne and the jump.
inline constexpr std::int64_t kJumpEstimate = kFuelTonne + kJump;

// The weight of a leg's fuel: a figure of 1 or less counts as 1 tonne, as does none.
inline std::int64_t leg_weight(const std::optional<std::int32_t>& fuel) {
    return fuel ? std::max<std::int64_t>(*fuel, 1) * kFuelTonne : kFuelTonne;
}

// The same start, a destination too far by the straight line, or one within reach.
std::optional<Outcome> without_search(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps);

}  // namespace orvane::course::costs
