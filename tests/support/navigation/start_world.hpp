// The navigator's synthetic payloads with the DOS game's start systems in them:
// - types 1 and 3 are hand-made systems (type 1's first, so the test systems gather round
//   it); the one hand-made layout known puts its station in slot 112, type 3's slot;
// - type 2's system is the third test system: the first two dense sectors of the row before
//   type 1's sector are made special, so the ring search takes sectors (5912, 5411),
//   (5910, 5412) and then (5912, 5412), whose generated system (seed 0x0badf00d, tech 30)
//   has a starport in slot 95;
// - type 0's system takes its star mass from start-mass entry 8 and its tech level from
//   its system record: a mass of 20,000,000 at tech 200 gives an orbital station in
//   slot 106.
// The two start ships get radii of their own (120 and 45, 300 and 80) and hulls of 40
// and 10 tonnes.
#pragma once

#include "support/navigation/world_cache.hpp"

#include <cstdint>

namespace orv_test::navigation {

inline constexpr std::uint32_t kStart0 = 0x1AA51717;  // types 0, 4, 5: sector 5911,5416, star 6
inline constexpr std::uint32_t kStart1 = 0x06A49717;  // sector 5911,5412, star 1
inline constexpr std::uint32_t kStart2 = 0x02A49718;  // sector 5912,5412, star 0
inline constexpr std::uint32_t kStart3 = 0x02A3D715;  // sector 5909,5406, star 0
inline constexpr std::uint32_t kHandmadeList = 20496;

// The galaxy and special-system tables' part of the above: the hand-made list, the density,
// the two special sectors, type 0's start mass and system record. The synthetic
// installation's executable carries the same, with a heavier start mass and more (its
// neighbour and settled records: exe/synthetic_world.hpp).
void place_start_systems(world::GalaxyBlob& galaxy, world::SystemBlock& systems);

WorldCache start_world();

}  // namespace orv_test::navigation
