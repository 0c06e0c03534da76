// The desktop's own programs, which the launcher asks for a folder (zenity, else kdialog)
// and to open a folder, file or page (xdg-open). The launcher relies only on their
// arguments, exit status and standard output.
#pragma once

#include "orv_core/base/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv_launcher {

// What the launcher says when neither dialog program can be started.
inline constexpr std::string_view kNoFolderDialog =
    "No folder dialog: neither zenity nor kdialog was found. Install one, or type the folder into "
    "saves/launcher.cfg (game=<folder>, videos=<folder>).";

// Asks the desktop for a folder with a dialog titled `title` that starts at `start` (at
// "." when that is no folder), and waits while the dialog is open. The answer's bytes as
// they came, white space at the ends trimmed; none when the user cancels or the answer is
// empty; the error kNoFolderDialog when neither dialog program can be started.
orv_core::Result<std::optional<std::filesystem::path>> pick_folder(const std::string& title,
                                                                   const std::filesystem::path& start);

// Opens the path in the desktop's handler without waiting; a failure to start is ignored.
void open_folder(const std::filesystem::path& path);

}  // namespace orv_launcher
