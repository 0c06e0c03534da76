// The game program's command line as the launcher builds it from its settings: the data
// root, the game folder, the start location, the video folder when it holds videos, the
// intro switch and the input recording.
#pragma once

#include "orv_launcher/config/launcher_file.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv_launcher::game {

// "--root" R, "--game" G, "--start" N, then "--videos" V when a video folder is given,
// "--skip-intro" when that setting is on, "--record" F when a recording file is given; the
// paths as the system's bytes, unchanged.
std::vector<std::string> arguments(const std::filesystem::path& root, const config::Launcher& launcher,
                                   const std::optional<std::filesystem::path>& videos,
                                   const std::optional<std::filesystem::path>& recording);

// The recording of a start at this many seconds since 1970 (UTC): the `recordings` folder of
// the root and the stamp with ".orv-input".
std::filesystem::path recording_file(const std::filesystem::path& root, std::uint64_t seconds);

}  // namespace orv_launcher::game
