// Finding the DOS game's folder below a folder the user chose: a bounded breadth-first
// search for VESSAMND.EXE or VESSAMND.DAT (any letter case), shallow levels first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orv_launcher::config {

inline constexpr std::uint32_t kDetectFolderLimit = 512;   // folders listed at most
inline constexpr std::uint32_t kDetectEntryLimit = 2048;   // entries looked at in each
inline constexpr std::uint32_t kDetectDepth = 3;           // levels below the given folder

// The first folder, the given one or one down to three levels below it, that holds a
// regular file (not a link) named VESSAMND.EXE or VESSAMND.DAT ignoring ASCII case, as the
// search built its path (the given folder joined with the subfolder names). Siblings are
// searched in byte order of their paths; links to folders are not followed.
std::optional<std::filesystem::path> detect_game(const std::filesystem::path& folder);

}  // namespace orv_launcher::config
