// The two file helpers of the preferences: a bounded read of a small text file and an
// atomic write through a temporary file in the same folder and a rename, so that a reader
// (this program or the launcher) sees the old file or the new one, never a partial one.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::settings {

// The content of a regular file (a link is not followed) of at most `limit` bytes that is
// valid UTF-8. Otherwise why not, without the path: "not a regular file", "larger than {}
// bytes", "not UTF-8 text" or the system's text.
orv_core::Result<std::string> read_text(const std::filesystem::path& path, std::uint64_t limit);

// Writes `text` to ".<name>.<pid>.tmp" beside the target (".<name>.<pid>.<n>.tmp" with n up to
// 100 when that exists), flushes it to the device, renames it over the target and flushes
// the folder, so that the rename itself survives a power loss. On any failure before the
// rename the temporary file is removed and the target is left as it was. Errors: "{}: no
// parent directory", "{}: invalid file name", "{}: cannot make a temporary name", "{}:
// cannot create a temporary file: {}", "{}: write failed: {}", "{}: cannot replace
// atomically: {}", and "{}: cannot sync its folder: {}" when the file was replaced but the
// folder could not be flushed (a file system without folder flushes is no failure).
// Before it writes, it removes the temporary files of its own names for this target that
// a save killed before its rename left behind: regular files only, and only when the
// process named in them is gone.
orv_core::Result<void> save_text(const std::filesystem::path& path, std::string_view text);

// The same with the process id given, so that the temporary names can be tested.
orv_core::Result<void> save_text_as(const std::filesystem::path& path, std::string_view text, long pid);

// A save over a settings file that its reader may have refused. While `refused` holds the
// reader's reason, the file on disk is the user's own text that the program did not use:
// it is first moved aside as "<name>.refused" (replacing the copy of an older refusal),
// once, and `refused` is cleared, so that the defaults written now never destroy it. A
// file that is gone by then is no failure. Then `save_text`. Errors: "{}: cannot keep the
// refused file as {}: {}" with both paths and the system's text (nothing is written
// then), or those of `save_text`.
orv_core::Result<void> save_text_keeping(const std::filesystem::path& path, std::string_view text,
                                         std::optional<std::string>& refused);

}  // namespace orvane::settings
