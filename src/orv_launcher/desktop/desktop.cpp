#include "orv_launcher/desktop/desktop.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/desktop/process.hpp"

#include <vector>

namespace orv_launcher {

orv_core::Result<std::optional<std::filesystem::path>> pick_folder(const std::string& title,
                                                                   const std::filesystem::path& start) {
    std::error_code ec;
    // Paths go to the dialog and come back as the system's bytes: a folder whose name is not
    // UTF-8 is that folder only as its bytes.
    const std::string from = std::filesystem::is_directory(start, ec) ? start.native() : ".";
    struct Dialog {
        std::string program;
        std::vector<std::string> args;
    };
    const Dialog dialogs[] = {
        {"zenity", {"--file-selection", "--directory", "--title=" + title, "--filename=" + from + "/"}},
        {"kdialog", {"--getexistingdirectory", from, "--title", title}},
    };
    for (const Dialog& dialog : dialogs) {
        auto ran = desktop::run_captured(dialog.program, dialog.args);
        if (!ran) continue;  // not installed: the next one
        const std::string_view chosen = orv_core::text::trim(ran->output);
        if (!ran->success || chosen.empty()) return std::optional<std::filesystem::path>();
        return std::optional<std::filesystem::path>(std::string(chosen));
    }
    return orv_core::Error{std::string(kNoFolderDialog)};
}

void open_folder(const std::filesystem::path& path) {
    (void)desktop::start_detached("xdg-open", {path.native()});
}

}  // namespace orv_launcher
