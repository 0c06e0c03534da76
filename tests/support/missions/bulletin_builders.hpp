// Builders of bulletin worlds, posts and place boards for the advert and mission tests:
// a test states only what it changes.
#pragma once

#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/world/names.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv_test::missions {

// A name generator over the synthetic name text, which it keeps alive beside it.
class SyntheticNames {
public:
    SyntheticNames();
    SyntheticNames(const SyntheticNames&) = delete;
    SyntheticNames& operator=(const SyntheticNames&) = delete;

    const orv_core::names::Names& names() const { return *names_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<orv_core::names::Names> names_;
};

// The home system of the built worlds and its code.
inline constexpr std::uint32_t kHome = 0x00A1B2C3;

// A world at kHome ("Velmora", station "Quent Ring") with six destinations: codes
// 0x1001..0x1006 named "Dest0".."Dest5", populations 0..5, danger 2; the world's own
// population 3, danger 2, side 1. `names` may be none.
orv_core::bulletin::World six_destinations(const orv_core::names::Names* names);

// A world that knows no destination and no names.
orv_core::bulletin::World bare_world(std::uint32_t population);

orv_core::bulletin::Vars vars(orv_core::bulletin::Var v0, orv_core::bulletin::Var v1, orv_core::bulletin::Var v2,
                              orv_core::bulletin::Var v3, orv_core::bulletin::Var v4);

// A passenger (or, with the parcel bit in basic_data, parcel) advert as the generator
// would make it: code 38938, reward, cargo, destination, seed and basic_data.
orv_core::bulletin::Post passage_post(std::uint32_t reward, std::uint32_t destination, std::uint32_t seed,
                                      std::uint32_t basic_data, std::uint32_t day);
// A removal advert of code 38943 whose target is variable 4.
orv_core::bulletin::Post removal_post(std::uint32_t reward, std::uint32_t destination, std::uint32_t seed,
                                      std::string target, std::uint32_t day);

// A board with `entries` raw entries of increasing codes and `ships` ships.
orv_core::bbs::Board board(std::size_t entries, std::size_t ships, std::uint8_t flags);

}  // namespace orv_test::missions
