/*
 * Finds directory entries by name without regard to ASCII case and reads regular files up to a
 * limit. Two lookups exist: the free find_child lists the folder on each call, while
 * FolderListings keeps the names, or the failure, of a folder after its first listing and searches
 * those. Both give no value for an absent name and an error for an ambiguous one. read_bounded
 * turns the outcome of the low-level read into bytes or a message that begins with the path.
 */
#include "orv_tools/installation/game_files.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>
#include <cerrno>
#include <span>
#include <dirent.h>

namespace orv_tools {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace files = orv_core::files;

Error system_error(const std::filesystem::path& path, int error_number) {
    return Error{format("{}: {}", files::path_text(path), files::system_text(error_number))};
}

// Calls `each` with the name of every entry of `folder`, in listing order.
template <class Each>
Result<void> list_folder(const std::filesystem::path& folder, Each&& each) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return system_error(folder, errno);
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // must be zero before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // Saved first, because closedir may change errno.
            const int error_number = errno;
            ::closedir(dir);
            if (error_number != 0) return system_error(folder, error_number);
            return {};
        }
        // The name lives in the directory stream's buffer and may be overwritten by the next
        // readdir, so a callback that keeps it must copy it. The entries "." and ".." are passed
        // on too.
        each(std::string_view(entry->d_name));
    }
}

// The one match among `names`, or none; two matches are an error.
Result<std::optional<std::filesystem::path>> one_match(const std::filesystem::path& folder,
                                                       std::span<const std::string> names, std::string_view name) {
    const std::string* match = nullptr;
    for (const std::string& entry : names) {
        if (!orv_core::text::equals_ignoring_ascii_case(entry, name)) continue;
        // An exact spelling gets no preference: Fx beside FX is an error even when FX was asked
        // for.
        if (match)
            return Error{format("{}: multiple entries match {} ignoring case; remove the ambiguity",
                                files::path_text(folder), name)};
        match = &entry;
    }
    if (!match) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{folder / *match};
}

}  // namespace

Result<std::vector<std::filesystem::path>> matching_children(const std::filesystem::path& folder, std::string_view name) {
    std::vector<std::filesystem::path> found;
    ORV_TRY_VOID(list_folder(folder, [&](std::string_view entry) {
        if (orv_core::text::equals_ignoring_ascii_case(entry, name)) found.push_back(folder / entry);
    }));
    return found;
}

Result<std::optional<std::filesystem::path>> find_child(const std::filesystem::path& folder, std::string_view name) {
    ORV_TRY(std::vector<std::filesystem::path> found, matching_children(folder, name));
    if (found.size() > 1)
        return Error{format("{}: multiple entries match {} ignoring case; remove the ambiguity", files::path_text(folder),
                            name)};
    if (found.empty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{std::move(found.front())};
}

Result<std::optional<std::filesystem::path>> FolderListings::find_child(const std::filesystem::path& folder,
                                                                        std::string_view name) {
    // Folders are compared as written paths, so two spellings of the same folder get a listing
    // each.
    auto listed = std::find_if(listings_.begin(), listings_.end(), [&](const Listing& l) { return l.folder == folder; });
    if (listed == listings_.end()) {
        Listing listing{folder, {}, {}};
        auto done = list_folder(folder, [&](std::string_view entry) { listing.names.emplace_back(entry); });
        // The failure is stored like a result: later lookups in this folder return the same text
        // without trying again, and names gathered before the failure are not used.
        if (!done) listing.error = std::move(done).error().text;
        listings_.push_back(std::move(listing));
        // push_back may move the elements and invalidate the old iterator, so it is taken anew.
        listed = listings_.end() - 1;
    }
    if (!listed->error.empty()) return Error{listed->error};
    return one_match(folder, listed->names, name);
}

std::string contextual_error(const std::filesystem::path& path) {
    return files::path_text(path) + ": file grew beyond the inspection limit";
}

Result<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path, std::uint64_t limit) {
    files::ReadOutcome out = files::read_regular(path, limit);
    switch (out.fault) {
        case files::ReadFault::None: return std::move(out.bytes);
        case files::ReadFault::NotRegular:
            return Error{files::path_text(path) + ": expected a regular file, not a link or directory"};
        case files::ReadFault::TooLarge:
            if (out.grew) return Error{contextual_error(path)};
            return Error{format("{}: file exceeds {}-byte inspection limit", files::path_text(path), limit)};
        case files::ReadFault::Missing:
        // Both leave the switch for the return below, which carries the system's own text.
        case files::ReadFault::Io: break;
    }
    return Error{format("{}: {}", files::path_text(path), out.system_text)};
}

}  // namespace orv_tools
