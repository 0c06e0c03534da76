// Builders for the content cache tests: a manifest with its provenance filled, small valid
// payloads of kinds whose checks need no other subsystem's reader, and a ZIP writer that can
// break each rule the cache reader checks.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_kind.hpp"
#include "orv_content/cache/manifest.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content_fixture {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text);

// format, version 35, tool version, profile, one source file, one note; no payload records.
orv_content::Manifest provenance();

// The record that a build makes for an asset.
orv_content::CacheFile record_of(const orv_content::Asset& asset);
// `provenance()` with one record per asset, sorted by path, as a build fills it.
orv_content::Manifest manifest_for(std::vector<orv_content::Asset> assets);
// The manifest's JSON text with its final line feed.
std::string manifest_text(const orv_content::Manifest& manifest);

// Valid payloads.
orv_content::Asset low_palette();                       // base:palette/low
orv_content::Asset char_widths();                       // base:text/char-widths
orv_content::Asset terrain_maps();                      // base:terrain/maps
orv_content::Asset effect(std::string_view name, std::size_t samples);  // base:effect/{name}
orv_content::Asset bitmap(std::string_view table, std::uint32_t index, std::uint32_t width, std::uint32_t height);
orv_content::Asset intro_credits();                     // base:text/intro-credits, two credits
// A few assets of different kinds, in no particular order of path.
std::vector<orv_content::Asset> sample_assets();

// A WAV file header of 44 bytes and `samples` silent 16-bit samples.
Bytes wav(std::size_t samples);

// One entry of a hand-made ZIP archive; the defaults are those of a cache build.
struct ZipEntry {
    ZipEntry(std::string entry_name, Bytes entry_data) : name(std::move(entry_name)), data(std::move(entry_data)) {}

    std::string name;
    Bytes data;
    std::uint16_t method = 0;
    std::optional<std::uint32_t> declared_size;  // the uncompressed size in the directory
    std::optional<std::uint32_t> crc;            // the stored CRC-32 (default: the data's)
    std::uint16_t made_by = (3u << 8) | 20;      // Unix
    std::uint32_t external_attributes = 0100644u << 16;
    bool broken_local_header = false;            // a wrong local header signature
};

Bytes zip_archive(const std::vector<ZipEntry>& entries, std::string_view comment = {});

// The entries of a cache archive: manifest.json with `manifest_json`, then the assets.
std::vector<ZipEntry> cache_entries(const std::string& manifest_json, const std::vector<orv_content::Asset>& assets);

}  // namespace content_fixture
