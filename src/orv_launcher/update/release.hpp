// The release record of the release service as the launcher keeps it, and the readers of
// the two outside texts an update brings: the latest-release answer (JSON) and the
// release's checksum list (SHA256SUMS.txt). Pure text work, no network and no files:
// transfer.hpp fetches the texts, install.hpp acts on them.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_launcher::update {

using orv_core::Error;
using orv_core::Result;

// (major, minor, patch).
using Version = std::array<std::uint64_t, 3>;

// The launcher's own version, against which releases are compared.
inline constexpr Version kOwnVersion = {0, 9, 27};

struct Release {
    std::string tag;                       // tag_name exactly as the service gives it
    std::string page;                      // the release's web page, always under the repository
    std::optional<std::string> asset;      // this system's package
    std::optional<std::string> checksums;  // the release's SHA256SUMS.txt
    Version version = {0, 0, 0};
    bool operator==(const Release&) const = default;
};

// The systems a release may carry a package for; the launcher asks for Linux.
enum class Target : std::uint8_t { Windows, Linux, MacOs };

// The version a tag names: trimmed, every leading "v" or "V" dropped, cut at the first "-"
// or "+", then exactly three runs of decimal digits that fit 64 bits. Nothing otherwise.
std::optional<Version> parse_version(std::string_view tag);
// The part of a tag that names its version: trimmed and cut before the first "-" or "+"
// (" v1.2.3-rc1\n" gives "v1.2.3"). Of a tag that parse_version reads it holds only "v"s,
// digits and dots, so it is what launcher.cfg keeps of a skipped release.
std::string_view version_part(std::string_view tag);
// A tag as the pages show it: an accepted tag's version part as it is, the rest (the
// pre-release or build suffix, which the service may fill with anything) escaped and cut
// as text::shown does; a tag that names no version escaped whole.
std::string shown_tag(std::string_view tag);
// Whether the release of `tag` is the one the user skipped: the two version parts are the
// same text (a whole tag kept by an earlier launcher counts by its version part).
bool is_skipped(std::string_view tag, std::string_view skipped);
// Strictly above the launcher's own version.
bool is_newer(const Version& version);

// Reads the latest-release answer of the service whose repository has the web address
// `web`: the failure texts "Bad release data: {}", "The release has no tag." and
// "Unrecognised release tag {}." (the tag as text::quoted writes it: escaped and cut). Assets count only when their address lies under
// web + "/releases/download/"; the page only under web + "/".
Result<Release> parse_release(std::string_view json, std::string_view web, Target target = Target::Linux);

// One entry of a checksum list.
struct Checksum {
    std::string digest;  // 64 lower-case hexadecimal digits
    std::string name;    // the file name, without the leading "*" mode markers
    bool operator==(const Checksum&) const = default;
};
// Reads a checksum list (line feeds, an optional carriage return before each; blank lines
// skipped). A line without white space after its digest, or whose digest is not 64
// hexadecimal digits, fails with "Bad checksum line: {}".
Result<std::vector<Checksum>> parse_checksums(std::string_view text);
// The first entry whose name equals `name` byte for byte.
const Checksum* hash_for(std::span<const Checksum> entries, std::string_view name);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_of(std::span<const std::uint8_t> bytes);

}  // namespace orv_launcher::update
