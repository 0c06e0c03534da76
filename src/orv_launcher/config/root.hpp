// The launcher's data root: the folder that holds the DOS game's folder `game`, the `saves`
// folder with the launcher's own settings, and the music pack. Found once at start-up from
// where the launcher runs, and again by the fatal report; never made absolute.
#pragma once

#include "orv_core/base/result.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orv_launcher::config {

// What the search reads of the process, given separately so that tests can build trees.
struct RootSources {
    std::optional<std::string> appimage;  // APPIMAGE, when set
    std::optional<std::string> home;      // HOME, when set
    std::function<orv_core::Result<std::filesystem::path>()> executable;  // the running program's path

    // This process's environment and executable.
    static RootSources process();
};

// The data root, tried in this order: the application-bundle rule (an executable in
// X.app/Contents/MacOS), then three upward passes over the start folder and its four
// nearest ancestors: the first with a regular saves/launcher.cfg, else the first with
// game/VESSAMND.EXE (exactly that case), else the first that holds the source tree
// (CMakeLists.txt beside src), else the start folder. The start folder is APPIMAGE's
// folder when that exists, else the executable's folder, else ".". Never fails.
std::filesystem::path find_root(const RootSources& sources);
std::filesystem::path find_root();

// The game program beside the launcher's executable ("orvane"), when it is a file there.
std::optional<std::filesystem::path> game_executable(const RootSources& sources);
std::optional<std::filesystem::path> game_executable();

}  // namespace orv_launcher::config
