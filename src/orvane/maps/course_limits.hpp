// The course search with limits other than the game's, counting the stars it expands:
// for the tests, which hold the search over the galaxy's sectors (`plot_in_galaxy`) to the
// search over any neighbour list (`plot`), and for the benchmarks. `plot_in_galaxy` makes
// the same choices star for star as `plot` over `Galaxy::near`, but weighs only the legs
// that can matter (see course_galaxy.cpp).
#pragma once

#include "orvane/maps/course.hpp"

#include <cstdint>

namespace orvane::course {

// The game's limits: at most 60,000 stars expanded in a search (past that the search
// only drains its open set) and 40 jumps on a course of the galaxy.
inline constexpr std::uint64_t kMaxExpansions = 60'000;
inline constexpr std::uint64_t kGalaxyMaxJumps = 40;

struct Limits {
    std::uint64_t max_jumps = kGalaxyMaxJumps;
    std::uint64_t max_expansions = kMaxExpansions;
};

// `plot` expanding at most `max_expansions` stars.
Outcome plot(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps,
             const Neighbours& neighbours, const LegFuel& leg_fuel, std::uint64_t max_expansions);

// `plot_in_galaxy` with these limits; `expanded`, when given, counts the stars expanded.
Outcome plot_in_galaxy(const orv_core::sector::Tables& stars, const orv_core::galaxy::Tables* systems,
                       const Stop& from, const Stop& to, std::int32_t range, const LegFuel& leg_fuel,
                       const Limits& limits, std::uint64_t* expanded);

}  // namespace orvane::course
