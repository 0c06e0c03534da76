// The cache manifest: the content cache's table of contents (the release it was made from,
// the installation files read, what it leaves out, one record per payload), its compact JSON
// form and the rules that a manifest must meet before any payload is trusted.
#pragma once

#include "orv_content/cache/asset_kind.hpp"
#include "orv_core/base/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_content {

inline constexpr std::string_view kCacheFormat = "orv-content-cache";
inline constexpr std::uint32_t kCacheFormatVersion = 35;  // the version a build writes
inline constexpr std::string_view kManifestEntry = "manifest.json";

// One file of the installation that was read, named as the inspection records it.
struct SourceFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    bool operator==(const SourceFile&) const = default;
};

// One payload of the cache.
struct CacheFile {
    std::string id;    // "base:" and a cache path
    std::string path;  // its entry name in the archive
    std::uint64_t size = 0;
    std::string sha256;
    AssetKind asset;
    bool operator==(const CacheFile&) const = default;
};

struct Manifest {
    std::string format;
    std::uint32_t format_version = 0;
    std::string tool_version;
    std::string source_profile;
    std::vector<SourceFile> source_files;
    bool complete_game_assets = false;
    std::vector<std::string> unresolved;
    std::vector<CacheFile> files;
    bool operator==(const Manifest&) const = default;
};

// Checks the whole manifest; the text of the first rule that fails.
orv_core::Result<void> validate_manifest(const Manifest& manifest);

// The positions of `files` in the order of their ids, the first of equal ids before the
// others.
std::vector<std::size_t> id_order(const std::vector<CacheFile>& files);

// An acceptable cache path: 1..=200 bytes of non-empty "/"-separated components, none "."
// or "..", made of a-z, 0-9, "-", "." and "_".
bool safe_path(std::string_view path);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string digest(std::span<const std::uint8_t> bytes);

// The manifest as compact JSON in field order, without a final line feed. Fails only when
// a text of the manifest is not valid UTF-8 (JSON could not carry it).
orv_core::Result<std::string> write_manifest_json(const Manifest& manifest);

// Reads the JSON text of a manifest strictly: every record's keys exactly once (in any
// order, or the values as an array in field order), nothing but white space after it.
// The error is the JSON reader's text, with its line and column.
orv_core::Result<Manifest> read_manifest_json(std::string_view text);

}  // namespace orv_content
