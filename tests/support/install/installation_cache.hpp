// The synthetic installation of each release layout as a game folder with the release
// tables that recognise it, and the content cache that the assembly builds from it, built
// once per test program and shared by the tests that only read it.
#pragma once

#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation.hpp"

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orv_test::install {

// Each layout in another form of installation: the CD one with its DATA folder, the floppy
// one with its executable named VESSAMND.DAT.
Options options_of(exe::Release release);

// A synthetic installation written to a temporary folder, and the release tables that
// recognise it.
struct SyntheticInstallation {
    explicit SyntheticInstallation(const exe::SyntheticExe& x);
    std::filesystem::path game() const { return std::filesystem::canonical(folder.game()); }
    GameFolder folder;
    Recognition recognition;
};

// The archive that the cache assembly builds from the release's installation (or its
// error), built on first use and kept for the run.
const orv_core::Result<std::vector<std::uint8_t>>& installation_cache(exe::Release release);

}  // namespace orv_test::install
