// The release tables of the installation inspection: the recognised releases of the DOS
// game (profile id, label, executable size and SHA-256) and the expected SHA-256 of the
// files whose content is the same in every recognised release.
//
// The shipped tables cannot hold the real values: they are facts about the DOS game's
// verified releases that no file of this project gives. They keep the three profile ids
// with placeholder labels, sizes and digests that no file can match, so a real installation
// is refused (an unsupported executable and a content mismatch for each checked file) and
// the placeholder shows in the messages. Tests pass their own tables to `inspect_game`.
#pragma once

#include "orv_convert/embedded/declared_models.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace orv_tools {

struct ReleaseRow {
    std::string_view id;      // the release profile id
    std::string_view label;   // release, language and date, for display
    std::uint64_t size;       // the executable's exact size; selects the row
    std::string_view sha256;  // the executable's digest; confirms the row
};

struct ExpectedDigest {
    std::string_view path;  // recorded path: MISSION.DAT, CABIN0.BMP .. CABIN5.BMP
    std::string_view sha256;
};

struct ReleaseTables {
    std::span<const ReleaseRow> releases;
    std::span<const ExpectedDigest> digests;
    // Declared model rows these tables vouch for where the build knows none (the shipped
    // tables vouch for none); the cache assembly cuts out those models' command programs.
    std::span<const orv_convert::embedded::DeclaredRow> declared_models;
};

// Not a digest (digests are 64 lower-case hexadecimal digits): equal to no file's digest,
// and readable where a mismatch message shows it.
inline constexpr std::string_view kUnknownDigest = "unknown (not in this build)";

// Larger than any executable the inspection reads (8 MiB), so no file selects these rows.
inline constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();

inline constexpr ReleaseRow kRecognisedReleases[] = {
    {"orv-floppy-1.02-en", "English floppy release 1.02 (date not known to this build)", kUnknownSize, kUnknownDigest},
    {"orv-cd-1.01-en", "English CD release 1.01 (date not known to this build)", kUnknownSize - 1, kUnknownDigest},
    {"orv-shareware-1.06-en", "English club shareware release 1.06 (date not known to this build)", kUnknownSize - 2, kUnknownDigest},
};

inline constexpr ExpectedDigest kExpectedDigests[] = {
    {"MISSION.DAT", kUnknownDigest},
    {"CABIN0.BMP", kUnknownDigest},
    {"CABIN1.BMP", kUnknownDigest},
    {"CABIN2.BMP", kUnknownDigest},
    {"CABIN3.BMP", kUnknownDigest},
    {"CABIN4.BMP", kUnknownDigest},
    {"CABIN5.BMP", kUnknownDigest},
};

inline constexpr ReleaseTables kShippedReleaseTables{kRecognisedReleases, kExpectedDigests, {}};

}  // namespace orv_tools
