// Fixed corrections to the mission scripts of the one known release of the DOS game:
// byte patches at blob offsets, some of which change the blob's length and so move the
// relocated pointers, their blob targets and the mission table behind them.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace orv_core::script {

struct Correction {
    std::uint32_t offset = 0;  // in the blob as the earlier corrections of the list left it
    std::span<const std::uint8_t> old_bytes;
    std::span<const std::uint8_t> new_bytes;
};

// The image that receives the built-in corrections: 105 missions over a blob of exactly
// 57,560 bytes (57,566 once corrected). Any other image is loaded as it stands.
inline constexpr std::uint32_t kCorrectedMissionCount = 105;
inline constexpr std::uint32_t kCorrectedBlobLength = 57560;

// The built-in corrections, in ascending order of offset.
std::span<const Correction> known_corrections();

// Applies `corrections` in list order to the blob, the mission-table offset and the
// relocation set. A correction of another length than the bytes it replaces moves every
// relocation at or after its offset, and every blob target above its offset, by the
// difference. On failure nothing is changed.
Result<void> apply_corrections(std::vector<std::uint8_t>& blob, std::uint32_t& mission_table,
                               std::set<std::uint32_t>& relocations, std::span<const Correction> corrections);

}  // namespace orv_core::script
