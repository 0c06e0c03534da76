// The one write of a whole file that no reader ever sees half done: the bytes go to a
// temporary file created new beside the target (".<name>.<pid>.tmp", or
// ".<name>.<pid>.<n>.tmp" with n from 1 to 100 when that name is taken), are flushed to
// the device, and are then put in place in one step: a rename over the target, or a hard
// link that fails when the target exists (the temporary name is removed afterwards). The
// folder is flushed last, so that the new entry itself survives a power loss.
//
// The callers (the preferences, the launcher's settings, the saves) word their failures
// differently; each passes its texts, every one "{}" for the path and, where the system
// has a reason, a second "{}" for the system's text.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace orv_core::files {

enum class Placing : std::uint8_t {
    Replace,  // renamed over the target, which may exist
    LinkNew,  // hard-linked to the target, which must not exist yet
};

struct AtomicTexts {
    std::string_view no_parent;       // the target: empty or only a root
    std::string_view invalid_name;    // the target: its name is not UTF-8, ".", ".."
    std::string_view no_temporary;    // the target: all 101 temporary names taken
    std::string_view cannot_create;   // the temporary path, the system's text
    std::string_view write_failed;    // the temporary path, the system's text
    std::string_view cannot_place;    // the target, the system's text (rename or link)
    std::string_view folder_sync;     // the target, the system's text
};

// The target names whose leftover temporary files a write clears: a folder whose writer
// puts files of many names there (the saves folder) names them all.
using LeftoverTargets = std::function<bool(std::string_view name)>;

// Writes `bytes` to `path` as above, the temporary names made with `pid`. On any failure
// before the rename or link the temporary file is removed and the target is left as it
// was. A file system that cannot flush a folder (EINVAL) is no failure. Before it writes,
// it removes the temporary files of its own names that a writer killed before putting its
// file in place left behind: for this target, or for every target name `leftovers` accepts;
// regular files only, never through a link, and only when the process named in them is
// gone.
Result<void> write_atomic(const std::filesystem::path& path, std::string_view bytes, long pid, Placing placing,
                          const AtomicTexts& texts);
Result<void> write_atomic(const std::filesystem::path& path, std::string_view bytes, long pid, Placing placing,
                          const AtomicTexts& texts, const LeftoverTargets& leftovers);

}  // namespace orv_core::files
