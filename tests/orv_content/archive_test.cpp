/*
 * Builds cache archives from fixture assets, reads them back, and feeds both sides faulty input to
 * pin the text of each refusal. build takes a provenance manifest and an asset list and returns
 * archive bytes; read turns such bytes into a cache that is asked for payloads by id. Good output
 * is checked twice, once through read and once byte by byte against the ZIP record layout. The
 * refusal tests are tables whose rows start from fresh data, so one row cannot disturb the next.
 */
#include "orv_content/cache/archive.hpp"
#include "orv_content/zip/stored_zip.hpp"
#include "orv_core/base/little_endian.hpp"
#include "support/content/cache_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace orv_content {
namespace {

using content_fixture::Bytes;
using content_fixture::bytes_of;
using content_fixture::cache_entries;
using content_fixture::manifest_for;
using content_fixture::manifest_text;
using content_fixture::provenance;
using content_fixture::zip_archive;
using content_fixture::ZipEntry;

// Takes the list by value, so the caller's order stays as it was. ReadRefusals needs path order
// because the archive holds its payloads that way: entry 0 is the manifest and entry i + 1 belongs
// to assets[i].
std::vector<Asset> sorted(std::vector<Asset> assets) {
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
    return assets;
}

using orv_core::le::u16;
using orv_core::le::u32;

// WrittenLayout compares stored checksums with crc32 itself, so this test is what ties that
// function to the well-known check value for the nine digits. Empty input gives 0.
TEST(StoredZip, Crc32) {
    EXPECT_EQ(stored_zip::crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(stored_zip::crc32({}), 0u);
}

TEST(Archive, BuildIsDeterministicAndReadsBack) {
    auto first = build(provenance(), content_fixture::sample_assets());
    ASSERT_TRUE(first.ok()) << first.error().text;
    // The assets in another order, and a manifest that still carries old records.
    auto assets = content_fixture::sample_assets();
    // Reversed input must give the same bytes, so the archive cannot depend on the order of the
    // list.
    std::reverse(assets.begin(), assets.end());
    Manifest stale = provenance();
    // If build kept this record, the second manifest would be longer than the first and the two
    // archives would differ.
    stale.files.push_back(CacheFile{"base:old", "old", 1, std::string(64, 'f'), AssetKind::EffectWav{}});
    auto second = build(stale, assets);
    ASSERT_TRUE(second.ok()) << second.error().text;
    EXPECT_EQ(*first, *second);

    auto cache = read(*first);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    const Manifest want = manifest_for(content_fixture::sample_assets());
    EXPECT_EQ(cache->manifest(), want);
    for (const Asset& a : content_fixture::sample_assets()) {
        auto bytes = cache->asset(a.id);
        ASSERT_TRUE(bytes.has_value()) << a.id;
        EXPECT_EQ(Bytes(bytes->begin(), bytes->end()), a.bytes) << a.id;
    }
    // Lookup takes whole ids only: an unknown name, an empty one, one with a capital letter and
    // one cut short give no value instead of a near match.
    EXPECT_FALSE(cache->asset("base:palette/unknown").has_value());
    EXPECT_FALSE(cache->asset("").has_value());
    EXPECT_FALSE(cache->asset("base:Palette/low").has_value());
    EXPECT_FALSE(cache->asset("base:palette/lo").has_value());

    auto again = read(*first);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(*again == *cache);
}

// The byte layout of a built archive: manifest first, then the payloads by path; stored,
// 1980-01-01 00:00, sizes and CRC-32 in the local header, mode 0644 made on Unix, no extra
// fields, comments or data descriptors.
TEST(Archive, WrittenLayout) {
    // The widths come first here although text/ sorts after palettes/, which is why the expected
    // entries below take assets[1] before assets[0].
    const std::vector<Asset> assets = {content_fixture::char_widths(), content_fixture::low_palette()};
    auto archive = build(provenance(), assets);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const Bytes& z = *archive;
    const std::string json = manifest_text(manifest_for(assets));

    struct Local {
        std::string name;
        Bytes data;
    };
    const Local locals[] = {{"manifest.json", bytes_of(json)},
                            {"palettes/low.rgb6", assets[1].bytes},
                            {"text/char-widths.bin", assets[0].bytes}};
    // at walks the archive without gaps: each record has to begin where the one before it ended.
    // The header offsets are kept because the central directory must repeat them.
    std::size_t at = 0;
    std::vector<std::size_t> offsets;
    for (const Local& l : locals) {
        offsets.push_back(at);
        EXPECT_EQ(u32(z, at), 0x04034b50u) << l.name;
        EXPECT_EQ(u16(z, at + 6), 0) << "flags, " << l.name;
        EXPECT_EQ(u16(z, at + 8), 0) << "method, " << l.name;
        EXPECT_EQ(u16(z, at + 10), 0) << "time, " << l.name;
        // A DOS date is packed as (year - 1980) << 9 | month << 5 | day, so 1 January 1980 gives 0
        // | 32 | 1 = 0x0021.
        EXPECT_EQ(u16(z, at + 12), 0x0021) << "date, " << l.name;
        EXPECT_EQ(u32(z, at + 14), stored_zip::crc32(l.data)) << l.name;
        // Compressed and uncompressed size are the same for a stored entry, so both fields hold
        // the payload length.
        EXPECT_EQ(u32(z, at + 18), l.data.size()) << l.name;
        EXPECT_EQ(u32(z, at + 22), l.data.size()) << l.name;
        EXPECT_EQ(u16(z, at + 26), l.name.size()) << l.name;
        EXPECT_EQ(u16(z, at + 28), 0) << "extra, " << l.name;
        EXPECT_EQ(std::string(z.begin() + static_cast<long>(at) + 30, z.begin() + static_cast<long>(at + 30 + l.name.size())), l.name);
        // The fixed part of a local header is 30 bytes. With no extra field the payload follows
        // the name directly: manifest.json has 13 characters, so its text starts at offset 43.
        at += 30 + l.name.size();
        EXPECT_TRUE(std::equal(l.data.begin(), l.data.end(), z.begin() + static_cast<long>(at))) << l.name;
        at += l.data.size();
    }
    const std::size_t directory = at;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(u32(z, at), 0x02014b50u);
        // The high byte names the host system and decides how the external attributes are read:
        // under 3 their upper half is a Unix mode.
        EXPECT_EQ(u16(z, at + 4) >> 8, 3) << "made on Unix";
        EXPECT_EQ(u16(z, at + 10), 0);
        EXPECT_EQ(u16(z, at + 12), 0);
        EXPECT_EQ(u16(z, at + 14), 0x0021);
        EXPECT_EQ(u16(z, at + 30), 0) << "extra";
        EXPECT_EQ(u16(z, at + 32), 0) << "comment";
        // Octal 0100644 is a regular file with mode 0644; the lower 16 bits, which hold DOS
        // attributes, stay zero.
        EXPECT_EQ(u32(z, at + 38), 0100644u << 16);
        EXPECT_EQ(u32(z, at + 42), offsets[i]);
        // A directory record has 46 fixed bytes and then the name. Extra field and comment were
        // just checked to be empty, so they add nothing to the step.
        at += 46 + u16(z, at + 28);
    }
    EXPECT_EQ(u32(z, at), 0x06054b50u);
    EXPECT_EQ(u16(z, at + 10), 3);
    // at is the end record's own offset here, so the difference is the length of the three
    // directory records.
    EXPECT_EQ(u32(z, at + 12), at - directory);
    EXPECT_EQ(u32(z, at + 16), directory);
    EXPECT_EQ(u16(z, at + 20), 0) << "archive comment";
    // The end record takes 22 bytes without a comment, so this also rules out trailing bytes.
    EXPECT_EQ(at + 22, z.size());
}

// The expected text shows which check speaks. Setting complete_game_assets clashes with the
// unresolved notes of the fixture, and the long note is by itself 0x400000 = 4,194,304 bytes
// before the rest of the manifest is counted.
TEST(Archive, BuildRefusals) {
    using content_fixture::low_palette;
    struct Case {
        const char* label;
        std::function<void(Manifest&, std::vector<Asset>&)> change;
        std::string want;
    };
    const Case kCases[] = {
        {"no assets", [](Manifest&, std::vector<Asset>& a) { a.clear(); }, "invalid cache manifest counts or provenance"},
        {"two assets on one path",
         [](Manifest&, std::vector<Asset>& a) {
             // The copy gets an id of its own, so the path is the only thing repeated.
             a.push_back(content_fixture::char_widths());
             a.back().id = "base:other";
         },
         "invalid/duplicate/unsorted cache record: text/char-widths.bin"},
        {"manifest rule", [](Manifest& m, std::vector<Asset>&) { m.complete_game_assets = true; },
         "partial cache must declare its incomplete asset scope"},
        {"payload check", [](Manifest&, std::vector<Asset>& a) { a[2].bytes[0] = 64; }, "invalid fixed low palette"},
        {"reader refusal",
         [](Manifest&, std::vector<Asset>& a) {
             // Bytes of 0xFF make negative numbers in a signed table, which the rule on
             // nonnegative values refuses.
             a.push_back({"base:math/sine", "math/sine.i32", Bytes(65536, 0xFF), AssetKind::SineTable{0}});
         },
         "Sine table must be a nonnegative increasing quarter wave from zero."},
        {"manifest over its limit",
         [](Manifest& m, std::vector<Asset>&) { m.unresolved.push_back(std::string(0x400000, 'n')); },
         "cache manifest exceeds size limit"},
        {"manifest text not UTF-8", [](Manifest& m, std::vector<Asset>&) { m.tool_version = "0.1\xFF"; },
         "cache manifest holds a text that is not valid UTF-8"},
    };
    for (const Case& c : kCases) {
        Manifest m = provenance();
        std::vector<Asset> assets = content_fixture::sample_assets();
        c.change(m, assets);
        auto r = build(m, assets);
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.error().text, c.want) << c.label;
    }
}

// Payloads that add up to exactly the build limit still build.
TEST(Archive, BuildAtThePayloadLimit) {
    // The palette has 384 bytes, so the two payloads add up to 0x2000000 = 33,554,432. The
    // zero-filled collision stream must pass its own payload check too, or the first build would
    // fail for another reason.
    std::vector<Asset> assets = {content_fixture::low_palette(),
                                 {"base:model/collision", "models/collision.bin", Bytes(0x2000000 - 384, 0),
                                  AssetKind::ModelCollision{466}}};
    auto archive = build(provenance(), assets);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    // A single byte more is refused, so the limit is inclusive.
    assets[1].bytes.push_back(0);
    auto over = build(provenance(), assets);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().text, "asset payload exceeds cache build limit");
}

TEST(Archive, ReadRefusals) {
    const std::vector<Asset> assets = sorted(content_fixture::sample_assets());
    const Manifest manifest = manifest_for(assets);
    const std::string json = manifest_text(manifest);
    const std::string first_path = assets[0].path;   // audio/fx/airopen.wav
    const std::string second_path = assets[1].path;  // audio/fx/bip.wav

    struct Case {
        const char* label;
        std::function<Bytes()> archive;
        std::string want;
    };
    auto entries = [&] { return cache_entries(json, assets); };
    // The returned closure copies change and entries because it runs after this call has returned.
    // The copied entries still refers to json and assets, so both must outlive the table.
    auto with_entries = [&](std::function<void(std::vector<ZipEntry>&)> change) {
        return [=] {
            auto e = entries();
            change(e);
            return zip_archive(e);
        };
    };
    // The manifest text alone changes here; the payload entries stay those of the unaltered
    // assets.
    auto with_manifest = [&](std::function<void(Manifest&)> change) {
        return [=] {
            Manifest m = manifest;
            change(m);
            return zip_archive(cache_entries(manifest_text(m), assets));
        };
    };
    // 0x4000001 is one byte over the limit, while 0x4000000 passes the size check and fails at the
    // next one. Indexes into e count the manifest as entry 0, so e[2] is second_path. A payload
    // byte changed under a matching CRC-32 gets past the ZIP check and is caught by the manifest's
    // SHA-256.
    const Case kCases[] = {
        {"well formed", [&] { return zip_archive(entries()); }, ""},
        {"over the size limit", [] { return Bytes(0x4000001, 0); }, "cache exceeds size limit"},
        {"at the size limit, not a ZIP", [] { return Bytes(0x4000000, 0); }, "cache ZIP: no end of central directory record"},
        {"no ZIP", [] { return bytes_of("manifest"); }, "cache ZIP: no end of central directory record"},
        {"cut short", [&] { auto z = zip_archive(entries()); z.pop_back(); return z; },
         "cache ZIP: no end of central directory record"},
        {"no entry", [] { return zip_archive({}); }, "invalid cache ZIP entry count or comment"},
        {"archive comment", [&] { return zip_archive(entries(), "note"); }, "invalid cache ZIP entry count or comment"},
        {"2050 entries",
         [&] {
             // A manifest may list 2048 payloads, which with manifest.json makes 2049 entries, so
             // 2050 is one too many. The count is checked before the names, so the filler entries
             // need no records.
             auto e = entries();
             while (e.size() < 2050) e.emplace_back("z/" + std::to_string(e.size()), Bytes{1});
             return zip_archive(e);
         },
         "invalid cache ZIP entry count or comment"},
        {"manifest local header broken", with_entries([](auto& e) { e[0].broken_local_header = true; }),
         "manifest.json: ZIP entry has no local header"},
        {"payload first", with_entries([](auto& e) { std::swap(e[0], e[1]); }),
         "cache must begin with a bounded stored manifest.json"},
        {"manifest compressed", with_entries([](auto& e) { e[0].method = 8; }),
         "cache must begin with a bounded stored manifest.json"},
        {"manifest declares 4194305 bytes", with_entries([](auto& e) { e[0].declared_size = 4194305; }),
         "cache must begin with a bounded stored manifest.json"},
        {"manifest CRC-32", with_entries([](auto& e) { e[0].crc = 1; }), "invalid checksum"},
        {"manifest followed by text", with_entries([&](auto& e) { e[0].data = bytes_of(json + "x"); }),
         "cache manifest: trailing characters at line 2 column 1"},
        {"manifest version 36", with_manifest([](Manifest& m) { m.format_version = 36; }),
         "unsupported content cache format/version"},
        {"manifest version too low for its kinds", with_manifest([](Manifest& m) { m.format_version = 26; }),
         "The intro credits and character widths require cache v27."},
        {"one entry more", with_entries([](auto& e) { e.emplace_back("zz.bin", Bytes{1}); }),
         "cache entries do not match manifest"},
        {"one entry fewer", with_entries([](auto& e) { e.pop_back(); }), "cache entries do not match manifest"},
        {"record sizes over the limit",
         [&] {
             // The second record's size is checked against the running total before its entry is opened.
             Manifest m = manifest;
             // 0x4000000 is allowed for a single record, so the refusal comes from the sum with
             // the first record's size.
             m.files[1].size = 0x4000000;
             return zip_archive(cache_entries(manifest_text(m), assets));
         },
         "cache decoded payload exceeds size limit"},
        {"payload entries in another order", with_entries([](auto& e) { std::swap(e[1], e[2]); }),
         first_path + ": unexpected ZIP entry metadata"},
        {"payload entry renamed", with_entries([](auto& e) { e[2].name = "audio/fx/bop.wav"; }),
         second_path + ": unexpected ZIP entry metadata"},
        {"payload declares another size", with_entries([](auto& e) { e[2].declared_size = 49; }),
         second_path + ": unexpected ZIP entry metadata"},
        {"payload compressed", with_entries([](auto& e) { e[2].method = 8; }),
         second_path + ": unexpected ZIP entry metadata"},
        {"payload is a symbolic link", with_entries([](auto& e) { e[2].external_attributes = 0120777u << 16; }),
         second_path + ": unexpected ZIP entry metadata"},
        {"link mode from a DOS archiver is no mode",
         with_entries([](auto& e) {
             // 20 has a zero high byte, the DOS host, so the upper half of the attributes is not
             // taken as a Unix mode and the bits refused in the row above are accepted.
             e[2].made_by = 20;
             e[2].external_attributes = 0120777u << 16;
         }),
         ""},
        {"payload local header broken", with_entries([](auto& e) { e[2].broken_local_header = true; }),
         second_path + ": ZIP entry has no local header"},
        {"payload CRC-32", with_entries([](auto& e) { e[2].crc = 7; }), second_path + ": invalid checksum"},
        {"payload byte changed, CRC-32 kept right", with_entries([](auto& e) { e[2].data[44] ^= 1; }),
         second_path + ": size or SHA-256 mismatch"},
        {"payload shape",
         [&] {
             std::vector<Asset> bad = assets;
             for (Asset& a : bad)
                 if (a.path == "palettes/low.rgb6") a.bytes[10] = 200;
             // manifest_for runs on the altered assets, so size and digest agree with the bad byte
             // and the palette's own check is left to object.
             return zip_archive(cache_entries(manifest_text(manifest_for(bad)), bad));
         },
         "invalid fixed low palette"},
    };
    // Archives are made inside the loop, so the two 64 MiB ones do not exist at the same time.
    for (const Case& c : kCases) {
        auto r = read(c.archive());
        // A successful read counts as empty text, so a row with an empty want must be accepted.
        EXPECT_EQ(r.ok() ? "" : r.error().text, c.want) << c.label;
    }
}

}  // namespace
}  // namespace orv_content
