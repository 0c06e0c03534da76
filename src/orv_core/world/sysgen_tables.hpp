// Where the star-system generator's tables lie in the DOS data segment that follows the
// special-system table; read through galaxy::Tables::dword, each entry 4 bytes apart and
// the 16-bit ones in the low half of their word. Shared by the generator's sources only.
#pragma once

#include <cstdint>

namespace orv_core::sysgen::dos {

// By mass class i, at address + 4i.
inline constexpr std::uint32_t kClassBodyType = 18492;     // unsigned 16-bit
inline constexpr std::uint32_t kClassModel = 18584;        // unsigned 16-bit
inline constexpr std::uint32_t kClassThreshold = 18676;    // unsigned 32-bit
inline constexpr std::uint32_t kClassFirstOrbit = 18772;   // unsigned 16-bit
inline constexpr std::uint32_t kClassTemperature = 18864;  // unsigned 16-bit
inline constexpr std::uint32_t kClassLuminosity = 18956;   // unsigned 32-bit

inline constexpr std::uint32_t kHandmadeSeed1 = 19140;
inline constexpr std::uint32_t kHandmadeSeed2 = 19144;
inline constexpr std::uint32_t kOrbitZones = 19152;        // 257 entries by orbit position / 64
inline constexpr std::uint32_t kStarportPlaces = 20176;    // longitude at +0, phase at +4, 16 pairs
inline constexpr std::uint32_t kStarportModels = 20304;
inline constexpr std::uint32_t kHandmadeSystems = 20496;   // 13 pairs (system id, first row)
inline constexpr std::uint32_t kHandmadeSystemCount = 13;
inline constexpr std::uint32_t kStationModel0 = 20940;
inline constexpr std::uint32_t kStationModel1 = 20956;
inline constexpr std::uint32_t kStationModels2 = 20968;    // 4 entries

}  // namespace orv_core::sysgen::dos
