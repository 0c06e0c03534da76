// Finding and reading the DOS game's files: names matched ignoring ASCII letter case (two
// matches are an error), files read whole, only as regular files, within a size limit.
// Shared by the inspection and by the re-reading of recorded files.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_tools {

inline constexpr std::uint64_t kExecutableLimit = 8u << 20;  // at inspection
inline constexpr std::uint64_t kFileLimit = 16u << 20;       // every other file, and every re-read

// Every entry of `folder` whose name equals `name` ignoring ASCII case, in listing order.
// Error: "{}: {}" (folder, system text) when the folder cannot be listed.
orv_core::Result<std::vector<std::filesystem::path>> matching_children(const std::filesystem::path& folder,
                                                                      std::string_view name);

// The one entry of `folder` whose name equals `name` ignoring ASCII case, or none; two
// such entries are an error.
orv_core::Result<std::optional<std::filesystem::path>> find_child(const std::filesystem::path& folder,
                                                                  std::string_view name);

// The folders of one task (an inspection, the re-reading of its files), each listed once
// when first asked about: every lookup still walks the folder's whole listing, so two
// names differing only in case are found as find_child finds them, with its texts.
class FolderListings {
public:
    orv_core::Result<std::optional<std::filesystem::path>> find_child(const std::filesystem::path& folder,
                                                                      std::string_view name);

private:
    struct Listing {
        std::filesystem::path folder;
        std::vector<std::string> names;  // in listing order
        std::string error;               // the listing's failure, when it failed
    };
    std::vector<Listing> listings_;
};

// The bytes of a regular file (a link is refused) of at most `limit` bytes.
orv_core::Result<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path, std::uint64_t limit);

// The text for a file that grew past the limit while it was read.
std::string contextual_error(const std::filesystem::path& path);

}  // namespace orv_tools
