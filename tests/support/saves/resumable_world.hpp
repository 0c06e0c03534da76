// A world in which a save resumes: the navigator's synthetic payloads with the hand-made
// system 0x02A3D715 known (a star, the planet Test-1 and an orbital station docked at) and
// the player's ship model 20 with flight statistics, as payloads and as the same bytes in a
// verified content cache; the running navigator made there, and a player record docked.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/world_cache.hpp"

#include <cstddef>
#include <cstdint>

namespace orv_test::saves {

inline constexpr std::uint32_t kResumeSystem = 0x02A3D715;
inline constexpr std::size_t kResumeStar = 0, kResumePlanet = 1, kResumeStation = 2;
inline constexpr std::uint32_t kResumeShip = 20;

orv_test::navigation::WorldCache resumable_world();
// The verified cache of `resumable_world`, made once.
const orv_content::VerifiedCache& resumable_cache();
// `Navigator::create` on that cache: docked at the station, which has its traffic record.
orvane::navigation::Navigator resumable_navigator();
// A player record of ship kResumeShip docked under the DOS flight rules.
orvane::flight::Flight docked_player();

}  // namespace orv_test::saves
