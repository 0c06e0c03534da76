/*
 * Makes small assets with predictable bytes, the manifest that describes them and a ZIP archive
 * around both. The usual path runs from the assets through manifest_for and manifest_text to
 * cache_entries, whose list zip_archive turns into bytes. Between those last two steps a test can
 * change single entries, since zip_archive writes what an entry says even where it contradicts the
 * data. The clock and the disk play no part, so equal input gives equal bytes.
 */
#include "support/content/cache_fixture.hpp"

#include "orv_content/zip/stored_zip.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <cstdio>

namespace content_fixture {

using orv_content::Asset;
using orv_content::AssetKind;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

orv_content::Manifest provenance() {
    orv_content::Manifest m;
    m.format = "orv-content-cache";
    m.format_version = 35;
    m.tool_version = "0.1.0";
    m.source_profile = "orv-floppy-1.02-en";
    m.source_files = {{"VESSAMND.EXE", 1234, std::string(64, 'a')}};
    m.complete_game_assets = false;
    m.unresolved = {"Only a test cache."};
    return m;
}

orv_content::CacheFile record_of(const Asset& a) {
    return orv_content::CacheFile{a.id, a.path, a.bytes.size(), orv_content::digest(a.bytes), a.kind};
}

orv_content::Manifest manifest_for(std::vector<Asset> assets) {
    // The list came by value, so sorting leaves the caller's order alone. Assets with the same
    // path keep their given order, which makes manifests with duplicates predictable.
    std::stable_sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
    orv_content::Manifest m = provenance();
    for (const Asset& a : assets) m.files.push_back(record_of(a));
    return m;
}

std::string manifest_text(const orv_content::Manifest& manifest) {
    auto json = orv_content::write_manifest_json(manifest);
    // A manifest that cannot be written yields the error as text instead of JSON, so the reason
    // shows up in whatever the test compares.
    return json.ok() ? *json + "\n" : std::string("not writable: ") + json.error().text;
}

Bytes wav(std::size_t samples) {
    // 44 header bytes and two per sample: 3 samples give 50 bytes. Besides the tags at offsets 0
    // and 8 every byte stays zero.
    Bytes b(44 + samples * 2, 0);
    std::copy_n("RIFF", 4, b.begin());
    std::copy_n("WAVEfmt ", 8, b.begin() + 8);
    return b;
}

Asset low_palette() {
    Bytes p(384);
    // Values run from 0 to 63 and start over, so each fits in six bits.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i % 64);
    return {"base:palette/low", "palettes/low.rgb6", p, AssetKind::LowPaletteRgb6{}};
}

Asset char_widths() {
    Bytes w(256);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::uint8_t>(i % 9);
    return {"base:text/char-widths", "text/char-widths.bin", w, AssetKind::CharacterWidths{0x1234}};
}

Asset terrain_maps() {
    Bytes m(32768);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3. As 7 is odd, all 256 values
    // occur before the pattern repeats.
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 7);
    return {"base:terrain/maps", "terrain/maps.bin", m, AssetKind::TerrainMaps{0x5678}};
}

Asset effect(std::string_view name, std::size_t samples) {
    return {"base:effect/" + std::string(name), "audio/fx/" + std::string(name) + ".wav", wav(samples),
            AssetKind::EffectWav{}};
}

Asset bitmap(std::string_view table, std::uint32_t index, std::uint32_t width, std::uint32_t height) {
    // Widening the width first makes the product a size_t, not a 32-bit one that could wrap.
    Bytes pixels(std::size_t{width} * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 128);
    char number[8];
    // Pads to three digits, so index 7 of table primary gets the name primary/007. The buffer has
    // room for seven digits; snprintf would cut a longer number short.
    std::snprintf(number, sizeof number, "%03u", index);
    const std::string name = std::string(table) + "/" + number;
    AssetKind::IndexedBitmap kind{std::string(table), index, width, height, -3, 4, true, 0x9abc};
    return {"base:bitmap/" + name, "bitmaps/" + name + ".idx", pixels, kind};
}

Asset intro_credits() {
    // The length of 8 is given because the literal holds zero bytes; without it the view would end
    // after ONE.
    return {"base:text/intro-credits", "text/intro-credits.bin", bytes_of(std::string_view("ONE\0TWO\0", 8)),
            AssetKind::IntroStrings{2, 0x42}};
}

std::vector<Asset> sample_assets() {
    return {terrain_maps(), effect("bip", 3), low_palette(), bitmap("primary", 7, 3, 2), char_widths(),
            effect("airopen", 0), intro_credits()};
}

// Writes the three parts of a ZIP file in order: a local header and data per entry, the central
// directory, the end record. The data goes in as it stands whatever the method says; method only
// fills the header fields.
Bytes zip_archive(const std::vector<ZipEntry>& entries, std::string_view comment) {
    Bytes out;
    auto put16 = [&](std::size_t v) { orv_core::le::put_u16(out, static_cast<std::uint16_t>(v)); };
    auto put32 = [&](std::uint32_t v) { orv_core::le::put_u32(out, v); };
    auto put = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
    std::vector<std::uint32_t> offsets;
    for (const ZipEntry& e : entries) {
        // The directory must point back at each local header, so its position is noted before
        // anything of the entry is written.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        put32(e.broken_local_header ? 0x04034b51 : 0x04034b50);
        put16(10);
        put16(0);
        put16(e.method);
        put16(0);
        put16(0x21);
        put32(e.crc.value_or(orv_content::stored_zip::crc32(e.data)));
        put32(static_cast<std::uint32_t>(e.data.size()));
        // A declared size or CRC replaces the real one in both the local header and the directory,
        // so the two agree with each other while differing from the data.
        put32(e.declared_size.value_or(static_cast<std::uint32_t>(e.data.size())));
        put16(static_cast<std::uint32_t>(e.name.size()));
        put16(0);
        put(e.name);
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    // The directory begins where the entries end: one entry named with 1 character and holding 2
    // bytes puts it at 30 + 1 + 2 = 33.
    const std::uint32_t directory = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        put32(0x02014b50);
        put16(e.made_by);
        put16(10);
        put16(0);
        put16(e.method);
        put16(0);
        put16(0x21);
        put32(e.crc.value_or(orv_content::stored_zip::crc32(e.data)));
        put32(static_cast<std::uint32_t>(e.data.size()));
        put32(e.declared_size.value_or(static_cast<std::uint32_t>(e.data.size())));
        put16(static_cast<std::uint32_t>(e.name.size()));
        put16(0);
        put16(0);
        put16(0);
        put16(0);
        put32(e.external_attributes);
        put32(offsets[i]);
        put(e.name);
    }
    // Has to be measured before the end record is appended, or that record would count as part of
    // the directory.
    const std::uint32_t directory_size = static_cast<std::uint32_t>(out.size()) - directory;
    put32(0x06054b50);
    put16(0);
    put16(0);
    put16(static_cast<std::uint32_t>(entries.size()));
    put16(static_cast<std::uint32_t>(entries.size()));
    put32(directory_size);
    put32(directory);
    put16(static_cast<std::uint32_t>(comment.size()));
    put(comment);
    return out;
}

std::vector<ZipEntry> cache_entries(const std::string& manifest_json, const std::vector<Asset>& assets) {
    std::vector<ZipEntry> entries;
    // The manifest goes first and the assets follow in the order given, unsorted; a caller who
    // wants path order has to sort them.
    entries.emplace_back("manifest.json", bytes_of(manifest_json));
    for (const Asset& a : assets) entries.emplace_back(a.path, a.bytes);
    return entries;
}

}  // namespace content_fixture
