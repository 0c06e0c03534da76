// Installation inspection: finds the DOS game's executable and data files in the game folder
// (names matched ignoring case), reads each within its limit, records its path, size and
// SHA-256, recognises the release, checks the files whose content is fixed, the basic shape
// of the sound effects and songs, and counts the optional CD media. Every problem becomes a
// coded finding; a verdict says whether the installation can be used.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_tools/installation/release_tables.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_tools {

enum class Severity : std::uint8_t { Warning = 0, Error = 1 };

// One file read completely within its limit. `path` is spelled as the inspection names it
// (upper case, "FX/BIP.RAW"), not as the file is spelled on disk.
struct FileRecord {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
    bool operator==(const FileRecord&) const = default;
};

struct Diagnostic {
    std::string path;  // a recorded path, "FX", "MUSIC", "DATA", or empty
    std::string message;
    std::string code;
    Severity severity = Severity::Error;
    bool operator==(const Diagnostic&) const = default;
};

struct ReleaseProfile {
    std::string id;
    std::string label;
    bool operator==(const ReleaseProfile&) const = default;
};

// The ten finding codes.
namespace codes {
inline constexpr std::string_view kUnsupportedExecutable = "unsupported_executable";
inline constexpr std::string_view kContentMismatch = "content_mismatch";
inline constexpr std::string_view kMissingFile = "missing_file";
inline constexpr std::string_view kReadError = "read_error";
inline constexpr std::string_view kMissingDirectory = "missing_directory";
inline constexpr std::string_view kInvalidDirectory = "invalid_directory";
inline constexpr std::string_view kInvalidPcm = "invalid_pcm";
inline constexpr std::string_view kInvalidHmp = "invalid_hmp";
inline constexpr std::string_view kNoVideoMedia = "no_video_media";
inline constexpr std::string_view kInspectionOnly = "inspection_only";
}  // namespace codes

struct Inspection {
    std::vector<FileRecord> files;         // sorted by path
    std::vector<Diagnostic> diagnostics;   // sorted by path, code, message
    std::optional<ReleaseProfile> profile;
    std::uint64_t video_count = 0;         // regular .avi files directly in DATA
    std::uint64_t bitmap_count = 0;        // regular .bmp files directly in DATA
    bool passed = false;                   // a profile and no finding of Severity::Error
    // The release tables' own declared model rows, for the cache assembly.
    std::vector<orv_convert::embedded::DeclaredRow> declared_models;

    void diagnostic(std::string_view code, std::string path, std::string message, Severity severity);
};

// Inspects the game folder with the shipped release tables. The only error is a game folder
// that is not a directory (a link to one counts as one).
orv_core::Result<Inspection> inspect_game(const std::filesystem::path& game);
// The same with the given release tables.
orv_core::Result<Inspection> inspect_game(const std::filesystem::path& game, const ReleaseTables& tables);

// True exactly for "VESSAMND.EXE" and "VESSAMND.DAT".
bool is_executable(std::string_view recorded_path);

}  // namespace orv_tools
