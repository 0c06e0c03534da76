// How hard a world pulls on a ship, measured against the ship's own thrust.
#pragma once

#include "orvane/navigation/body.hpp"

#include <cstdint>

namespace orv_test::navigation {

// The pull of a world whose mass word is `mass_word` on a ship `distance` mm from its
// centre, as a share of the vertical thrust `thrust` of the ship's flight statistics: the
// velocity that one second of gravity gives against one second of that thrust along the
// ship's up axis, both through the DOS engine's flight arithmetic.
double pull_share(std::uint32_t mass_word, double distance, std::int16_t thrust);

// The same for a ship standing where `place` stands, pulled by its `world`.
double pull_share(const orvane::navigation::Body& world, const orvane::navigation::Body& place, std::int16_t thrust);

}  // namespace orv_test::navigation
