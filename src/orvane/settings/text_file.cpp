/*
 * Reads small settings files and replaces them through the shared file helpers, turning their
 * failures into the wording used for settings. Saves come down to `save_text_as`, which takes the
 * process id as an argument. The keeping variant first moves a refused file aside and writes only
 * if that step did not fail.
 */
#include "orvane/settings/text_file.hpp"

#include "orv_core/base/atomic_write.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <unistd.h>

namespace orvane::settings {
namespace {

using orv_core::Error;
using orv_core::files::path_text;
using orv_core::files::system_text;

// The settings files' words for the failures of the shared atomic write.
constexpr orv_core::files::AtomicTexts kTexts{
    .no_parent = "{}: no parent directory",
    .invalid_name = "{}: invalid file name",
    .no_temporary = "{}: cannot make a temporary name",
    .cannot_create = "{}: cannot create a temporary file: {}",
    .write_failed = "{}: write failed: {}",
    .cannot_place = "{}: cannot replace atomically: {}",
    .folder_sync = "{}: cannot sync its folder: {}",
};

}  // namespace

orv_core::Result<std::string> read_text(const std::filesystem::path& path, std::uint64_t limit) {
    using orv_core::files::ReadFault;
    // The fault must be looked at before the bytes are used; only `None` leaves the switch and
    // goes on to the text.
    auto outcome = orv_core::files::read_regular(path, limit);
    switch (outcome.fault) {
    case ReadFault::None:
        break;
    case ReadFault::NotRegular:
        return Error{"not a regular file"};
    case ReadFault::TooLarge:
        return Error{orv_core::format("larger than {} bytes", limit)};
    case ReadFault::Missing:
    case ReadFault::Io:
        return Error{outcome.system_text};
    }
    std::string text(outcome.bytes.begin(), outcome.bytes.end());
    // Checked on the complete content, so one malformed sequence refuses the whole file.
    if (!orv_core::text::is_valid_utf8(text)) return Error{"not UTF-8 text"};
    return text;
}

orv_core::Result<void> save_text(const std::filesystem::path& path, std::string_view text) {
    return save_text_as(path, text, static_cast<long>(::getpid()));
}

orv_core::Result<void> save_text_as(const std::filesystem::path& path, std::string_view text, long pid) {
    return orv_core::files::write_atomic(path, text, pid, orv_core::files::Placing::Replace, kTexts);
}

orv_core::Result<void> save_text_keeping(const std::filesystem::path& path, std::string_view text,
                                         std::optional<std::string>& refused) {
    if (refused) {
        std::filesystem::path kept = path;
        // Appends to the full name and leaves the extension in place: "config.cfg" becomes
        // "config.cfg.refused".
        kept += ".refused";
        // rename() replaces an older copy; a link is moved as the link.
        if (::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
            // Copied at once, because building the message could change `errno`. Returning here
            // leaves `refused` set, so the next save tries the move again before writing.
            const int error = errno;
            return Error{orv_core::format("{}: cannot keep the refused file as {}: {}", path_text(path),
                                          path_text(kept), system_text(error))};
        }
        // Cleared before the write, whatever its result. Otherwise a later save would move a file
        // written by the program over the user's kept copy.
        refused.reset();
    }
    return save_text(path, text);
}

}  // namespace orvane::settings
