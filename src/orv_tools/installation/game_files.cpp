#include "orv_tools/installation/game_files.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <cerrno>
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

}  // namespace

Result<std::vector<std::filesystem::path>> matching_children(const std::filesystem::path& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return system_error(folder, errno);
    std::vector<std::filesystem::path> found;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            const int error_number = errno;
            ::closedir(dir);
            if (error_number != 0) return system_error(folder, error_number);
            return found;
        }
        const std::string_view entry_name = entry->d_name;
        if (orv_core::text::equals_ignoring_ascii_case(entry_name, name)) found.push_back(folder / entry_name);
    }
}

Result<std::optional<std::filesystem::path>> find_child(const std::filesystem::path& folder, std::string_view name) {
    ORV_TRY(std::vector<std::filesystem::path> found, matching_children(folder, name));
    if (found.size() > 1)
        return Error{format("{}: multiple entries match {} ignoring case; remove the ambiguity", files::path_text(folder),
                            name)};
    if (found.empty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{std::move(found.front())};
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
        case files::ReadFault::Io: break;
    }
    return Error{format("{}: {}", files::path_text(path), out.system_text)};
}

}  // namespace orv_tools
