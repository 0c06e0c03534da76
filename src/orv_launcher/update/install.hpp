// Installing an update over the running AppImage, and what an update leaves behind. The
// package is downloaded beside the AppImage as its ".update" file, checked against the
// release's checksum list, made executable and renamed over the AppImage: a failed install
// leaves the old launcher in place. The checksum list goes to a private temporary folder
// made for this install alone (mkdtemp, 0700); both downloads are created fresh and never
// through a link, and afterwards only what this install made is removed.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_launcher/update/release.hpp"
#include "orv_launcher/update/transfer.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orv_launcher::update {

// The running AppImage: APPIMAGE when it names an existing regular file (links followed).
std::optional<std::filesystem::path> appimage();
// Whether this launcher can install an update: it runs from an AppImage.
bool can_install();

// The path with the suffix appended to its last component.
std::filesystem::path old_name_with(const std::filesystem::path& path, std::string_view suffix);

// The program to start after an update: the AppImage `running`, else the running
// executable's file name in `exe_dir`; nothing when the executable's path is unknown or
// has no file name.
std::optional<std::filesystem::path> relaunch_path(const std::filesystem::path& exe_dir,
                                                   const std::optional<std::filesystem::path>& executable,
                                                   const std::optional<std::filesystem::path>& running);

// The last two steps of an install, replaced by tests. Each answers the system's text.
struct InstallSteps {
    std::function<Result<void>(const std::filesystem::path&)> make_executable;  // mode 0755
    std::function<Result<void>(const std::filesystem::path& from, const std::filesystem::path& to)> replace;
    static InstallSteps system();
};

// Downloads, checks and installs the release over the AppImage `running` (none: not an
// AppImage). The temporary folder is made in the system's temporary folder (TMPDIR, else
// /tmp). Every failure is a ready-to-show text.
Result<void> download_and_install(const Service& service, const Release& release,
                                  const std::optional<std::filesystem::path>& running,
                                  const InstallSteps& steps = InstallSteps::system());

// Deletes what earlier updates left: a bundle's ".old" copy, the AppImage's ".update" file
// and "*.exe.old" / "*.dll.old" files in the executable's folder. Every failure is ignored.
void remove_leftovers(const std::filesystem::path& exe_dir, const std::filesystem::path& executable,
                      const std::optional<std::filesystem::path>& running);

}  // namespace orv_launcher::update
