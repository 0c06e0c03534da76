/*
 * Creates the saves folder and checks that it is a real directory, looking at it without following
 * links both before and after the creation.
 */
#include "orv_launcher/config/saves_folder.hpp"

#include "orv_core/base/files.hpp"

#include <cerrno>

namespace orv_launcher::config {

namespace fs = std::filesystem;

orv_core::Result<void> make_saves(const fs::path& saves) {
    std::error_code ec;
    // This call's error is not examined: a missing folder is normal here, and create_directories
    // reports its own failure.
    if (fs::is_symlink(fs::symlink_status(saves, ec))) return orv_core::Error{std::string(kSavesNotALink)};
    fs::create_directories(saves, ec);
    if (ec) return orv_core::Error{orv_core::files::system_text(ec.value())};
    // Something other than a folder in its place, or a link put there meanwhile.
    const fs::file_status status = fs::symlink_status(saves, ec);
    if (ec) return orv_core::Error{orv_core::files::system_text(ec.value())};
    if (fs::is_symlink(status)) return orv_core::Error{std::string(kSavesNotALink)};
    if (!fs::is_directory(status)) return orv_core::Error{orv_core::files::system_text(ENOTDIR)};
    return {};
}

}  // namespace orv_launcher::config
