// The desktop's own programs, which the launcher asks for a folder (zenity, else kdialog)
// and to open a folder, file or page (xdg-open). The launcher relies only on their
// arguments, exit status and standard output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orv_launcher {

// Asks the desktop for a folder with a dialog titled `title` that starts at `start` (at
// "." when that is no folder). The window thread waits while the dialog is open. None when
// the user cancels, the answer is empty, or neither dialog program can be started.
std::optional<std::filesystem::path> pick_folder(const std::string& title, const std::filesystem::path& start);

// Opens the path in the desktop's handler without waiting; a failure to start is ignored.
void open_folder(const std::filesystem::path& path);

}  // namespace orv_launcher
