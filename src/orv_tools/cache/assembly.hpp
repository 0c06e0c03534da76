// Cache assembly: makes the content cache of a run from the user's installation of the DOS
// game. The installation is inspected, every recorded file is read again (and must not have
// changed), the executable's tables are decoded with the recognised release's layouts, the
// cockpit pictures and sound effects converted, the songs taken as they are; the number of
// assets is checked against what the release must yield, and manifest and assets go to the
// archive builder, which proves the archive by reading it back. Everything stays in memory:
// no file is written, and nothing is kept between calls.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_tools/installation/report.hpp"
#include "orv_tools/installation/release_tables.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace orv_tools::cache {

inline constexpr std::string_view kToolVersion = "0.1.0";

// The archive bytes of the installation in `game` (a folder as the caller has it),
// recognised with the shipped release tables; or a ready-to-show error text.
orv_core::Result<std::vector<std::uint8_t>> build_bytes(const std::filesystem::path& game);

// The same, recognising the releases of `tables` (the test variant of the game and the
// tests build their own).
orv_core::Result<std::vector<std::uint8_t>> build_bytes(const std::filesystem::path& game, const ReleaseTables& tables);

// The assembly after the inspection: `inspection` is the report made of the canonical
// folder `game`; every file is read again from there.
orv_core::Result<std::vector<std::uint8_t>> build_from_inspection(const std::filesystem::path& game,
                                                                  const Inspection& inspection);

}  // namespace orv_tools::cache
