// The offence table of the non-player-ship subsystem: the eleven offences in their fixed
// order, bit i of an offence word standing for offence i. The status page lists their
// names; the legal record (legal.hpp) records them with their points, fines, whether
// they need an allegiance, whether they make the player wanted and whether they speak.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orv_core::npc {

struct Offence {
    std::string_view name;
    std::uint32_t points = 0;
    std::uint32_t fine = 0;  // whole credits
    bool without_allegiance = false;  // recorded where no allegiance is given
    bool wanted = false;              // makes the player wanted
    bool message = false;             // tells the player the fine
};

inline constexpr std::array<Offence, 11> kOffences = {{
    {"Failure to obey Traffic Control", 5, 1000, true, true, true},
    {"Launching without clearance", 8, 500, true, false, true},
    {"Evading payment of fine", 15, 2000, true, true, true},
    {"Unlawful discharge of weapon", 20, 600, false, true, true},
    {"Illegal Mining", 20, 200, false, true, true},
    {"Trading in illegal goods", 20, 0, true, false, false},
    {"Attempted bribery", 25, 0, true, false, false},
    {"Smuggling illegal goods", 30, 2500, true, false, true},
    {"Unlawful dumping", 40, 3000, false, true, true},
    {"Permit Violation", 80, 4000, false, true, true},
    {"Piracy and murder", 300, 10000, false, true, true},
}};

}  // namespace orv_core::npc
