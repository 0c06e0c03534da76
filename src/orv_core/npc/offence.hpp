// The offence table of the non-player-ship subsystem: the eleven offences in their fixed
// order, bit i of an offence word standing for offence i. The status page lists their
// names; the police use their points and fines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orv_core::npc {

struct Offence {
    std::string_view name;
    std::uint32_t points = 0;
    std::uint32_t fine = 0;  // whole credits
};

inline constexpr std::array<Offence, 11> kOffences = {{
    {"Failure to obey Traffic Control", 5, 1000},
    {"Launching without clearance", 8, 500},
    {"Evading payment of fine", 15, 2000},
    {"Unlawful discharge of weapon", 20, 600},
    {"Illegal Mining", 20, 200},
    {"Trading in illegal goods", 20, 0},
    {"Attempted bribery", 25, 0},
    {"Smuggling illegal goods", 30, 2500},
    {"Unlawful dumping", 40, 3000},
    {"Permit Violation", 80, 4000},
    {"Piracy and murder", 300, 10000},
}};

}  // namespace orv_core::npc
