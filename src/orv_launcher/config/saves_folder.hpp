// The saves folder of the data root, where the launcher writes launcher.cfg, the game's
// config.cfg and the game's log. The game refuses a saves folder that is a link, so the
// launcher writes nothing through one either: what it would write would land in the link's
// target, beside files it does not own, for a game that will not start there.
#pragma once

#include "orv_core/base/result.hpp"

#include <filesystem>
#include <string_view>

namespace orv_launcher::config {

// The game's own words for a saves folder that is a link.
inline constexpr std::string_view kSavesNotALink = "saves must be a real directory, not a link.";

// Makes the saves folder (with its missing parents, permission bits 0777 before the process
// mask) unless it is there, and checks that it is a real directory: a symbolic link in its
// place, followed or dangling, is refused with `kSavesNotALink` and nothing is made. Else
// the system's text.
orv_core::Result<void> make_saves(const std::filesystem::path& saves);

}  // namespace orv_launcher::config
