// A small galaxy for the place boards: every sector holds ten stars (the special sectors
// at (100 + k, 8000) their two or three), every unlisted system reads a default record
// of population 5, and two listed systems: the home (sector 100, 8000, star 0) and a poor
// neighbour of population 2 (sector 101, 8000, star 1). `place()` gives a bbs::Place of the
// home that a test changes where it matters.
#pragma once

#include "orv_core/missions/place_boards.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::missions {

inline constexpr std::uint32_t kBoardHome = 100u | (8000u << 13);
inline constexpr std::uint32_t kBoardPoorSystem = 101u | (8000u << 13) | (1u << 26);
// Today as a day number: 100 days after 1 January 3250.
inline constexpr std::uint32_t kBoardToday = 1'187'163;

class PlaceWorld {
public:
    PlaceWorld();
    PlaceWorld(const PlaceWorld&) = delete;
    PlaceWorld& operator=(const PlaceWorld&) = delete;

    const orv_core::sector::Tables& sectors() const { return sectors_; }
    const orv_core::galaxy::Tables& galaxy() const { return galaxy_; }

    // The home place: population 6, danger 2, allegiance 2, no negative commodity byte,
    // every good available at 100 but goods 4 and 9 (prices 300 and 2,000,000,000), seed
    // 0x00C0FFEE, today, counts 2, 3 and 4.
    orv_core::bbs::Place place() const;

private:
    std::vector<std::uint8_t> galaxy_bytes_;
    std::vector<std::uint8_t> system_bytes_;
    orv_core::sector::Tables sectors_;
    orv_core::galaxy::Tables galaxy_;
};

}  // namespace orv_test::missions
