/*
 * Checks the rules for a cache manifest and its JSON form. validate_manifest is run on a valid
 * manifest with one change per row, and the text of the first broken rule is compared. The JSON
 * tests pin the written text, read it back, try the other shapes the reader accepts, and compare
 * refusals together with their position. Reading and validating are separate steps: the reader
 * deals with syntax, fields and types, the validator with counts, paths, digests, order and
 * versions. The last test covers the path and digest helpers directly.
 */
#include "orv_content/cache/manifest.hpp"
#include "orv_core/base/format.hpp"
#include "support/content/cache_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orv_content {
namespace {

using content_fixture::provenance;
using orv_core::format;

// Sixty-four lower-case hex digits are the form a digest must have. The validator sees no payload,
// so the value need not belong to one.
const std::string kDigest = std::string(64, 'c');

// The id is derived from the path, so records with different paths also have different ids.
// EffectWav is the default because it is allowed at version 1; a row can lower format_version
// without breaking a second rule.
CacheFile record(std::string path, AssetKind kind = AssetKind::EffectWav{}) {
    return CacheFile{"base:" + path, path, 44, kDigest, std::move(kind)};
}

// The records replace those of the fixture and stand in ascending path order, which the validator
// demands. Rows that change files[1] or files[2] rely on the neighbours named here.
Manifest valid_manifest() {
    Manifest m = provenance();
    m.files = {record("a/one.bin"), record("a/two.bin"), record("b.bin")};
    return m;
}

TEST(Manifest, ValidateRules) {
    // The messages on counts and on source records name no record, so several rows share them. The
    // message on a payload record ends in the offending path.
    const char* kCounts = "invalid cache manifest counts or provenance";
    const char* kSource = "invalid/duplicate source record";
    struct Case {
        const char* label;
        std::function<void(Manifest&)> change;
        std::string want;  // empty: valid
    };
    // The two characters of a/ and 198 more make 200 bytes, the longest path allowed; the second
    // string is one byte longer.
    const std::string path200 = "a/" + std::string(198, 'x');
    const std::string path201 = "a/" + std::string(199, 'x');
    // Paths must rise strictly, so an equal path is refused, and so is a/one after a/one.bin,
    // because a prefix sorts first. After the swap the order is b.bin, a/two.bin, a/one.bin, and
    // the message names a/two.bin as the first record out of place. Three dots are an ordinary
    // component, while one or two are refused. The size limit of 67108864 bytes is inclusive.
    const Case kCases[] = {
        {"valid", [](Manifest&) {}, ""},
        {"other format", [](Manifest& m) { m.format = "orv-content-cachex"; }, "unsupported content cache format/version"},
        {"version 0", [](Manifest& m) { m.format_version = 0; }, "unsupported content cache format/version"},
        {"version 36", [](Manifest& m) { m.format_version = 36; }, "unsupported content cache format/version"},
        {"version 1", [](Manifest& m) { m.format_version = 1; }, ""},
        {"version 1 with a kind of v35",
         [](Manifest& m) {
             // Versions 1 to 35 are valid as such, so this row shows that each record's kind is
             // checked against the version as well.
             m.format_version = 1;
             m.files[2].asset = AssetKind::ObjectDotTables{466, 0};
         },
         "The object dot tables require cache v35."},
        {"complete with notes", [](Manifest& m) { m.complete_game_assets = true; },
         "partial cache must declare its incomplete asset scope"},
        {"no notes", [](Manifest& m) { m.unresolved.clear(); }, "partial cache must declare its incomplete asset scope"},
        {"no profile", [](Manifest& m) { m.source_profile.clear(); }, kCounts},
        {"no tool version", [](Manifest& m) { m.tool_version.clear(); }, kCounts},
        {"no source file", [](Manifest& m) { m.source_files.clear(); }, kCounts},
        {"128 source files",
         [](Manifest& m) {
             // The numbered names differ from one another, so the count of 128 is the only thing
             // under test.
             m.source_files.clear();
             for (int i = 0; i < 128; ++i) m.source_files.push_back({format("FX/F{:03}.RAW", i), 2, kDigest});
         },
         ""},
        {"129 source files",
         [](Manifest& m) {
             // One more than the limit, with names that are still distinct and well formed.
             m.source_files.clear();
             for (int i = 0; i < 129; ++i) m.source_files.push_back({format("FX/F{:03}.RAW", i), 2, kDigest});
         },
         kCounts},
        {"no payload record", [](Manifest& m) { m.files.clear(); }, kCounts},
        {"2048 payload records",
         [](Manifest& m) {
             // Four digits with leading zeros make text order equal to number order. Without them
             // p/10 would sort before p/9 and the row would fail on order, not on count.
             m.files.clear();
             for (int i = 0; i < 2048; ++i) m.files.push_back(record(format("p/{:04}", i)));
         },
         ""},
        {"2049 payload records",
         [](Manifest& m) {
             // These records are in order and valid one by one, so the refusal can only come from
             // their number.
             m.files.clear();
             for (int i = 0; i < 2049; ++i) m.files.push_back(record(format("p/{:04}", i)));
         },
         kCounts},
        // Source paths are checked in lower case.
        {"upper-case source paths",
         [](Manifest& m) {
             // VESSAMND.EXE stands before MUSIC/INTRO.HMP and the row is valid, so source records,
             // unlike payload records, need no sorting. The lower-case form is also what the next
             // row compares, which makes MISSION.DAT and mission.dat duplicates.
             m.source_files = {{"VESSAMND.EXE", 1, kDigest}, {"MUSIC/INTRO.HMP", 1, kDigest}};
         },
         ""},
        {"source paths differing in case",
         [](Manifest& m) { m.source_files = {{"MISSION.DAT", 1, kDigest}, {"mission.dat", 1, kDigest}}; }, kSource},
        {"source path with a space", [](Manifest& m) { m.source_files[0].path = "VESSAMND .EXE"; }, kSource},
        {"source digest in capitals",
         [](Manifest& m) { m.source_files[0].sha256 = std::string(63, 'a') + "A"; }, kSource},
        {"source digest of 63", [](Manifest& m) { m.source_files[0].sha256 = std::string(63, 'a'); }, kSource},
        {"source digest of 65", [](Manifest& m) { m.source_files[0].sha256 = std::string(65, 'a'); }, kSource},
        {"source digest not hex", [](Manifest& m) { m.source_files[0].sha256 = std::string(63, 'a') + "g"; }, kSource},
        // The source records are checked before the payload records.
        {"bad source and bad payload",
         [](Manifest& m) {
             // Both records are bad; the expected text shows which of the two lists is checked
             // first.
             m.source_files[0].path = "";
             m.files[0].path = "manifest.json";
         },
         kSource},
        // Payload records.
        {"payload named manifest.json", [](Manifest& m) { m.files[2].path = "manifest.json"; },
         "invalid/duplicate/unsorted cache record: manifest.json"},
        {"path equal to its predecessor", [](Manifest& m) { m.files[1].path = "a/one.bin"; },
         "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"path that is a prefix of its predecessor", [](Manifest& m) { m.files[1].path = "a/one"; },
         "invalid/duplicate/unsorted cache record: a/one"},
        {"path sorting before its predecessor", [](Manifest& m) { std::swap(m.files[0], m.files[2]); },
         "invalid/duplicate/unsorted cache record: a/two.bin"},
        {"path of 200 bytes", [&](Manifest& m) { m.files[2].path = path200; }, ""},
        {"path of 201 bytes", [&](Manifest& m) { m.files[2].path = path201; },
         "invalid/duplicate/unsorted cache record: " + path201},
        {"component of three dots", [](Manifest& m) { m.files[2].path = "c/.../d"; }, ""},
        {"dash, underscore and dot in a component", [](Manifest& m) { m.files[2].path = "c/-_.x"; }, ""},
        {"leading slash", [](Manifest& m) { m.files[0].path = "/a/one.bin"; },
         "invalid/duplicate/unsorted cache record: /a/one.bin"},
        {"trailing slash", [](Manifest& m) { m.files[2].path = "c/"; }, "invalid/duplicate/unsorted cache record: c/"},
        {"two slashes", [](Manifest& m) { m.files[2].path = "c//d"; }, "invalid/duplicate/unsorted cache record: c//d"},
        {"dot component", [](Manifest& m) { m.files[2].path = "c/./d"; }, "invalid/duplicate/unsorted cache record: c/./d"},
        {"dot-dot component", [](Manifest& m) { m.files[2].path = "c/../d"; },
         "invalid/duplicate/unsorted cache record: c/../d"},
        {"backslash", [](Manifest& m) { m.files[2].path = "c\\d"; }, "invalid/duplicate/unsorted cache record: c\\d"},
        {"capital letter", [](Manifest& m) { m.files[2].path = "C.bin"; }, "invalid/duplicate/unsorted cache record: C.bin"},
        {"payload digest in capitals", [](Manifest& m) { m.files[1].sha256 = std::string(64, 'C'); },
         "invalid/duplicate/unsorted cache record: a/two.bin"},
        {"payload digest of 65", [](Manifest& m) { m.files[1].sha256 = std::string(65, 'c'); },
         "invalid/duplicate/unsorted cache record: a/two.bin"},
        {"payload of 67108864 bytes", [](Manifest& m) { m.files[1].size = 67108864; }, ""},
        {"payload of 67108865 bytes", [](Manifest& m) { m.files[1].size = 67108865; },
         "invalid/duplicate/unsorted cache record: a/two.bin"},
        {"id base: alone", [](Manifest& m) { m.files[0].id = "base:"; }, "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"id base:a", [](Manifest& m) { m.files[0].id = "base:a"; }, ""},
        {"id with an empty component", [](Manifest& m) { m.files[0].id = "base:a//b"; },
         "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"id with a dot component", [](Manifest& m) { m.files[0].id = "base:./a"; },
         "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"id with a dot-dot component", [](Manifest& m) { m.files[0].id = "base:a/.."; },
         "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"id in capitals", [](Manifest& m) { m.files[0].id = "base:A"; }, "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"id of another group prefix", [](Manifest& m) { m.files[0].id = "mods:a"; },
         "invalid/duplicate/unsorted cache record: a/one.bin"},
        {"duplicate id", [](Manifest& m) { m.files[2].id = m.files[0].id; }, "invalid/duplicate/unsorted cache record: b.bin"},
        // The kind's version rule runs before the record's other rules.
        {"kind refused before its bad path",
         [](Manifest& m) {
             // Song 1 needs v29, so at v28 the kind is refused, and that message wins over the one
             // for the capital letter in the path.
             m.format_version = 28;
             m.files[1].asset = AssetKind::MusicHmp{1};
             m.files[1].path = "Bad";
         },
         "The other sixteen songs require cache v29."},
        {"model outside the stations at v6",
         [](Manifest& m) {
             // Model commands as such are allowed from v4, so at v6 the number 3, which is not a
             // station, is what gets refused.
             m.format_version = 6;
             m.files[1].asset = AssetKind::ModelCommands{3, 2, 0, 0};
         },
         "model programs outside stations 74/75 require cache v7"},
    };
    for (const Case& c : kCases) {
        // A fresh manifest for each row keeps the changes from adding up.
        Manifest m = valid_manifest();
        c.change(m);
        auto r = validate_manifest(m);
        EXPECT_EQ(r.ok() ? "" : r.error().text, c.want) << c.label;
    }
}

// Fixes the written text to the byte: no spaces, fields in a set order, quotes escaped with a
// backslash.
TEST(Manifest, WritesCompactJsonInFieldOrder) {
    Manifest m = provenance();
    m.source_files = {{"FX/BIP.RAW", 6, std::string(64, 'b')}};
    m.unresolved = {"one", "two \"quoted\""};
    m.files = {CacheFile{"base:music/intro", "music/intro.hmp", 64, std::string(64, 'd'), AssetKind::MusicHmp{5}},
               CacheFile{"base:palette/low", "palettes/low.rgb6", 384, std::string(64, 'e'), AssetKind::LowPaletteRgb6{}}};
    // The raw string pieces are joined without separators, so the commas between fields and
    // records are part of the pieces.
    const std::string want =
        R"({"format":"orv-content-cache","format_version":35,"tool_version":"0.1.0","source_profile":"orv-floppy-1.02-en",)"
        R"("source_files":[{"path":"FX/BIP.RAW","size":6,"sha256":")" + std::string(64, 'b') + R"("}],)"
        R"("complete_game_assets":false,"unresolved":["one","two \"quoted\""],)"
        R"("files":[{"id":"base:music/intro","path":"music/intro.hmp","size":64,"sha256":")" + std::string(64, 'd') +
        R"(","asset":{"kind":"music_hmp","index":5}},)"
        R"({"id":"base:palette/low","path":"palettes/low.rgb6","size":384,"sha256":")" + std::string(64, 'e') +
        R"(","asset":{"kind":"low_palette_rgb6"}}]})";
    auto json = write_manifest_json(m);
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(*json, want);

    // A newline after the closing brace must not disturb the reader, and the value read has to
    // equal the one written.
    auto back = read_manifest_json(*json + "\n");
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, m);

    // The byte 0xFF cannot occur in UTF-8. The writer reports an error for the whole manifest and
    // does not replace or drop the byte.
    m.unresolved.push_back("bad \xFF byte");
    auto refused = write_manifest_json(m);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "cache manifest holds a text that is not valid UTF-8");
}

// The manifest and its records may come as objects with keys in another order, or as arrays with
// the values in field order. Both texts describe the same manifest as want.
TEST(Manifest, ReaderTakesKeysInAnyOrderAndArrays) {
    const std::string d(64, 'a');
    Manifest want = provenance();
    want.source_files = {{"MISSION.DAT", 9, d}};
    want.unresolved = {"x"};
    want.files = {CacheFile{"base:a", "a", 44, d, AssetKind::EffectWav{}}};

    // Here the keys of the manifest, of the source record and of the payload record run backwards.
    const std::string reordered =
        R"({"files":[{"asset":{"kind":"effect_wav"},"sha256":")" + d + R"(","size":44,"path":"a","id":"base:a"}],)"
        R"("unresolved":["x"],"complete_game_assets":false,"source_files":[{"sha256":")" + d +
        R"(","size":9,"path":"MISSION.DAT"}],"source_profile":"orv-floppy-1.02-en","tool_version":"0.1.0",)"
        R"("format_version":35,"format":"orv-content-cache"})";
    // An array has no keys, so position alone decides: path, size, digest for a source; id, path,
    // size, digest, asset for a payload. The asset kind stays an object, since its reader refuses
    // an array.
    const std::string arrays = R"(["orv-content-cache",35,"0.1.0","orv-floppy-1.02-en",[["MISSION.DAT",9,")" + d +
                               R"("]],false,["x"],[["base:a","a",44,")" + d + R"(",{"kind":"effect_wav"}]]])";
    // Spaces, tabs, carriage returns and newlines may follow the value; other text there is
    // refused, as the next test shows.
    for (const std::string& text : {reordered, arrays, arrays + "\n", arrays + " \t\r\n"}) {
        auto m = read_manifest_json(text);
        ASSERT_TRUE(m.ok()) << text << ": " << m.error().text;
        EXPECT_EQ(*m, want);
    }
}

// Each row gives the fault and the text that ends at it, so the column is computed and need not be
// counted by hand.
TEST(Manifest, ReaderRefusals) {
    const std::string d(64, 'a');
    const std::string source = R"({"path":"MISSION.DAT","size":9,"sha256":")" + d + R"("})";
    const std::string file = R"({"id":"base:a","path":"a","size":44,"sha256":")" + d + R"(","asset":{"kind":"effect_wav"}})";
    // Puts records into an otherwise complete manifest. extra goes in just before the closing
    // brace, so it has to bring its own leading comma.
    auto manifest = [&](std::string src, std::string f, std::string extra = "") {
        return R"({"format":"orv-content-cache","format_version":35,"tool_version":"0.1.0","source_profile":"p",)"
               R"("source_files":[)" + src + R"(],"complete_game_assets":false,"unresolved":["x"],"files":[)" + f + "]" +
               extra + "}";
    };
    // The reader reports a fault just after the token it stands on: `after` is the text
    // that ends there (its last occurrence).
    struct Case {
        std::string text;
        std::string message;
        std::string after;
    };
    // A short array is an invalid length, while a surplus element counts as trailing characters.
    // 18446744073709551616 is 2^64, one past u64; it is read as a floating point number and
    // therefore refused by type, whereas 4294967296 is still an integer and is refused by value.
    // The two short texts lack most fields, but the fault ends the reading before that matters.
    const Case kCases[] = {
        {manifest(source, file, R"(,"extra":1)"),
         "unknown field `extra`, expected one of `format`, `format_version`, `tool_version`, `source_profile`, "
         "`source_files`, `complete_game_assets`, `unresolved`, `files`",
         R"("extra")"},
        {manifest(R"({"path":"M","size":9,"sha256":")" + d + R"(","mode":1})", file),
         "unknown field `mode` in `source_files[0]`, expected one of `path`, `size`, `sha256`", R"("mode")"},
        {manifest(source, R"({"id":"base:a","path":"a","size":44,"sha256":")" + d +
                              R"(","asset":{"kind":"effect_wav"},"note":""})"),
         "unknown field `note` in `files[0]`, expected one of `id`, `path`, `size`, `sha256`, `asset`", R"("note")"},
        {manifest(source, R"({"id":"base:a","path":"a","size":44,"sha256":")" + d +
                              R"(","asset":{"kind":"cabin_png","width":320,"height":158,"depth":8}})"),
         "unknown field `depth`, expected `width` or `height`", R"("depth")"},
        {manifest(R"({"path":"M","sha256":")" + d + R"("})", file), "missing field `size`", d + R"("})"},
        {manifest(source, R"({"id":"base:a","path":"a","path":"b","size":44,"sha256":")" + d +
                              R"(","asset":{"kind":"effect_wav"}})"),
         "duplicate field `path`", R"("a","path")"},
        {R"({"format":"orv-content-cache","format":"orv-content-cache"})", "duplicate field `format`",
         R"(,"format")"},
        {manifest(R"(["M",9])", file), "invalid length 2, expected struct SourceFile with 3 elements", R"(["M",9])"},
        {manifest(R"(["M",9,")" + d + R"(",1])", file), "trailing characters", R"(",1)"},
        {manifest(source, file) + "}", "trailing characters", "}}"},
        {manifest(R"({"path":"M","size":18446744073709551616,"sha256":")" + d + R"("})", file),
         "invalid type: floating point `18446744073709552000.0`, expected u64", "18446744073709551616"},
        {R"({"format":"orv-content-cache","format_version":4294967296})",
         "invalid value: integer `4294967296`, expected u32", "4294967296"},
    };
    for (const Case& c : kCases) {
        auto m = read_manifest_json(c.text);
        ASSERT_FALSE(m.ok()) << c.text;
        // rfind counts from 0, so start plus length is the column, counted from 1, of the last
        // character. For the repeated format key that is 29 + 9 = 38. The last occurrence is
        // needed because the text may appear earlier: the payload record already ends in two
        // braces before the surplus one does.
        const std::size_t column = c.text.rfind(c.after) + c.after.size();
        EXPECT_EQ(m.error().text, format("{} at line 1 column {}", c.message, column)) << c.text;
    }
    auto refused = read_manifest_json(manifest(source, file) + "\nx");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "trailing characters at line 2 column 1");
}

// The empty path, a space and a letter outside ASCII are refused, the last although its two bytes
// are valid UTF-8. The digest is compared with the known SHA-256 of abc in lower-case hex, the
// form that the validator demands.
TEST(Manifest, SafePathAndDigest) {
    EXPECT_TRUE(safe_path("a"));
    EXPECT_TRUE(safe_path("bitmaps/primary/043.idx"));
    EXPECT_FALSE(safe_path(""));
    EXPECT_FALSE(safe_path("a b"));
    EXPECT_FALSE(safe_path("a\xC3\xA9"));
    EXPECT_EQ(digest(content_fixture::bytes_of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace orv_content
