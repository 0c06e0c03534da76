/*
 * Deletes the files derived from the old game folder when the new one is really a different
 * folder.
 */
#include "orv_launcher/config/derived_files.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;

// Resolves links and dot segments, so two spellings of one folder compare equal and its files are
// kept.
fs::path canonical_or_given(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    return ec ? p : c;
}

}  // namespace

orv_core::Result<void> invalidate_assets(const fs::path& root, const fs::path& old_game, const fs::path& new_game) {
    if (canonical_or_given(old_game) == canonical_or_given(new_game)) return {};
    // assets.bin: no longer written by the game, removed when an older build left one.
    for (const char* name : {"music.bin", "assets.bin"}) {
        const fs::path file = root / name;
        std::error_code ec;
        // Removing a missing file leaves the error code clear, so the loop goes on. If assets.bin
        // fails, music.bin is already gone.
        fs::remove(file, ec);
        if (ec)
            return orv_core::Error{orv_core::format("Could not remove {}: {}. Game folder was not changed.",
                                                    orv_core::files::path_text(file),
                                                    orv_core::files::system_text(ec.value()))};
    }
    return {};
}

}  // namespace orv_launcher::config
