// Synthetic star-system generator tables for a SystemBlock, at their DOS addresses: 23
// mass classes from debris through planets and gas giants to stars and giants (the last
// threshold is 0 and takes any mass), an orbit-zone table rising with the orbit position,
// starport places and models, station models and the hand-made seeds. The hand-made
// system list is left empty.
#pragma once

#include "support/world/system_block.hpp"

#include <array>

namespace orv_test::world {

// Class i covers the masses below its threshold and at or above the one before.
extern const std::array<MassClassRow, 23> kTypicalClasses;

inline constexpr std::uint32_t kTypicalSeed1 = 0x1234;
inline constexpr std::uint32_t kTypicalSeed2 = 0x5678;

SystemBlock& add_sysgen_tables(SystemBlock& block);

}  // namespace orv_test::world
