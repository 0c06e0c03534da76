// The content cache archive: a ZIP image of stored entries, held in memory only, whose first
// entry is the manifest and every further entry one payload. `build` makes it from a
// manifest and the assets and proves it by reading it back; `read` checks the archive's
// shape, the manifest, every entry and every payload before it hands anything out.
#pragma once

#include "orv_content/cache/asset_kind.hpp"
#include "orv_content/cache/manifest.hpp"
#include "orv_core/base/result.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_content {

inline constexpr std::uint64_t kMaxBuildPayloadBytes = 0x2000000;  // sum of the payloads of a build
inline constexpr std::uint64_t kMaxManifestBytes = 0x400000;       // manifest.json with its line feed
inline constexpr std::uint64_t kMaxArchiveBytes = 0x4000000;       // the whole archive
inline constexpr std::size_t kMaxArchiveEntries = 2049;            // the manifest and 2048 payloads

// One input of a build.
struct Asset {
    std::string id;
    std::string path;
    std::vector<std::uint8_t> bytes;
    AssetKind kind;
};

// The verified content of an archive. Made only by `read`; never changed afterwards.
class VerifiedCache {
public:
    const Manifest& manifest() const { return manifest_; }

    // The record whose id equals `id` exactly, or null (a verified manifest has no id twice).
    const CacheFile* record(std::string_view id) const;
    // The payload of the record whose id equals `id` exactly, or nothing.
    std::optional<std::span<const std::uint8_t>> asset(std::string_view id) const;

    bool operator==(const VerifiedCache&) const = default;

private:
    friend orv_core::Result<VerifiedCache> read(std::span<const std::uint8_t> archive);
    Manifest manifest_;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> payloads_;  // by entry path
    // The records' positions in the order of their ids, for `record` and `asset`: the game
    // asks for assets by id many times a frame (a star system's build asks for the
    // collision shapes of each port it places), and a walk over every record each time cost
    // more than the work it fed.
    std::vector<std::size_t> by_id_;
};

// Builds the archive: the manifest's `files` are replaced by one record per asset, sorted by
// path; manifest and payloads are checked, written, and read back once.
orv_core::Result<std::vector<std::uint8_t>> build(Manifest manifest, std::vector<Asset> assets);

// Reads and verifies an archive; the bytes are only borrowed.
orv_core::Result<VerifiedCache> read(std::span<const std::uint8_t> archive);

}  // namespace orv_content
