// The files made from the DOS game's files in the data root, removed when the user points
// the launcher at another game folder so that nothing made from the old one stays: the
// music pack music.bin, and assets.bin. The game keeps its content cache in memory and
// writes no assets.bin; one left in a data root (by a build that still wrote its cache to
// disk) is removed all the same, since it too was made from the old folder.
#pragma once

#include "orv_core/base/result.hpp"

#include <filesystem>

namespace orv_launcher::config {

// Removes music.bin and then assets.bin from the root unless the two game folders are the
// same once made canonical (a folder that cannot be made canonical is compared as given).
// A missing file is no error; any other failure stops at once: "Could not remove {}: {}.
// Game folder was not changed." with the file's path and the system's text.
orv_core::Result<void> invalidate_assets(const std::filesystem::path& root, const std::filesystem::path& old_game,
                                         const std::filesystem::path& new_game);

}  // namespace orv_launcher::config
