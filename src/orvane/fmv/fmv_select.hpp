// The choice of a docked cutscene clip: the fixed clip lists of the stations' screens and
// the three selectors (the Shipyard screen, the Services screen, a pick from a list). Every
// draw steps the navigator's random pair, so the same pair chooses the same clip.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane::fmv_select {

// The navigator's two random words; every draw changes them.
struct RandomPair {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    bool operator==(const RandomPair&) const = default;
};

// One draw: t = s0 + s1 + rotl(s1, 5); s0 becomes rotl(t, 16), s1 becomes rotl(s1, 5).
// Gives the new s0, the draw's value: its low 16 bits are t >> 16, its bit 15 the coin.
std::uint32_t draw(RandomPair& pair);

struct List {
    std::span<const std::string_view> names;
    std::size_t eligible = 0;  // the leading entries a pick may choose, never above the length

    // One draw; the entry at (eligible x (t >> 16)) >> 16.
    std::string_view pick(RandomPair& pair) const;
};

// The allegiance that has neither Shipyard nor Services clips.
inline constexpr std::uint16_t kNoClipAllegiance = 4;
// The station model that shows no Services clip.
inline constexpr std::uint32_t kNoClipStation = 69;

// The facts of the Services clip.
struct ServicesFacts {
    std::uint32_t military_points_1 = 0;  // read at allegiance 1
    std::uint32_t military_points_2 = 0;  // read at allegiance 2
    std::uint32_t hull_percent = 100;
    std::uint32_t fine = 0;  // owed in the current jurisdiction
    std::uint32_t station_model = 0;
    std::uint16_t allegiance = 0;
    std::uint16_t tech_level = 0;
};

// None at allegiance 4 (no draw).
std::optional<List> shipyard(std::uint16_t allegiance, std::uint32_t hull_percent, RandomPair& pair);
// Its coins are drawn only when their conditions hold, and a final draw always happens;
// none at allegiance 4 or at station model 69.
std::optional<List> services_root(const ServicesFacts& facts, RandomPair& pair);

// The clip lists, each with its number of entries.
// allegiance 1 (9)
inline constexpr std::array<std::string_view, 9> kShipyard1 = {"ish1", "ish2", "ish3", "ish4", "ish5", "ish6", "ish7", "ish8", "ish9"};
// allegiance 2 (9)
inline constexpr std::array<std::string_view, 9> kShipyard2 = {"fsh1", "fsh2", "fsh3", "fsh4", "fsh5", "fsh6", "fsh7", "fsh8", "fsh9"};
// other allegiances, and the plain draw (9)
inline constexpr std::array<std::string_view, 9> kShipyardOther = {"sh1", "sh2", "sh3", "sh4", "sh5", "sh6", "sh7", "sh8", "isy11"};
// hull below 75 and heads (4)
inline constexpr std::array<std::string_view, 4> kShipyardWorn = {"isy21", "isy22", "isy23", "isy24"};
// allegiance 0 (9)
inline constexpr std::array<std::string_view, 9> kServices0 = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "fr1"};
// allegiance 0, hull below 75 (13)
inline constexpr std::array<std::string_view, 13> kServices0Worn = {"c14", "c15", "c16", "c17", "c18", "c19", "c20", "c21", "c22", "c23", "c24", "g9", "g10"};
// allegiance 0, a fine above 50 (15)
inline constexpr std::array<std::string_view, 15> kServices0Fined = {"c25", "c26", "c27", "c28", "c29", "c30", "c31", "c32", "c39", "c40", "c43", "c44", "c45", "c46", "c47"};
// allegiance 0, technology below 180 (24)
inline constexpr std::array<std::string_view, 24> kServices0LowTech = {"fr2", "fr3", "fr4", "fr5", "fr6", "fr7", "fr8", "fr9", "fr10", "fr11", "m1", "m2", "m3", "m4", "r1", "r2", "r3", "r4", "c33", "c34", "c35", "c36", "c37", "c38"};
// allegiance 1 (12)
inline constexpr std::array<std::string_view, 12> kServices1 = {"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9", "i16", "i17", "i18"};
// allegiance 1, 10,000 military points (27)
inline constexpr std::array<std::string_view, 27> kServices1Military = {"i10", "i11", "i12", "i13", "i14", "i15", "i19", "i20", "i21", "i22", "i23", "i24", "i25", "i26", "i27", "i28", "i29", "i30", "i31", "i32", "i33", "i34", "c9", "c10", "c11", "c12", "c13"};
// allegiance 2 (7)
inline constexpr std::array<std::string_view, 7> kServices2 = {"f1", "f2", "f3", "f4", "f5", "f6", "f7"};
// allegiance 2, 10,000 military points (21)
inline constexpr std::array<std::string_view, 21> kServices2Military = {"f31", "f32", "f33", "f34", "f35", "f36", "f37", "f38", "f39", "f40", "f41", "f42", "f43", "f44", "f45", "f46", "f47", "f48", "f49", "f50", "f51"};
// allegiance 2, hull below 75 (6)
inline constexpr std::array<std::string_view, 6> kServices2Worn = {"f25", "f26", "f27", "f28", "f29", "f30"};
// other allegiances, and the plain draw (9)
inline constexpr std::array<std::string_view, 9> kServicesOther = {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g11"};
// the Upgrades screen (18)
inline constexpr std::array<std::string_view, 18> kUpgrades = {"isy1", "isy2", "isy3", "isy4", "isy5", "isy6", "isy7", "isy8", "isy9", "isy10", "isy13", "isy14", "isy15", "isy16", "isy17", "isy18", "isy19", "isy20"};
// a ship bought (6)
inline constexpr std::array<std::string_view, 6> kNewShip = {"isy25", "isy26", "isy27", "isy28", "isy29", "isy30"};

// The Upgrades screen's list and the new ship's list, all eligible.
inline constexpr List kUpgradesList{kUpgrades, kUpgrades.size()};
inline constexpr List kNewShipList{kNewShip, kNewShip.size()};

}  // namespace orvane::fmv_select
