/*
 * Checks that a payload's bytes fit its cache record: first the size and SHA-256, then rules that
 * depend on the asset kind. `validate_payload_shape` visits the variant in the record, and
 * overload resolution picks the `check` for the alternative it holds, so a new alternative needs
 * an overload here. Some overloads test sizes, counts and signatures themselves, while others hand
 * the bytes to a function in `table_readers`. No state is kept between calls, and a failure comes
 * back as an `Error` with its text.
 */
#include "orv_content/cache/payload_check.hpp"

#include "orv_content/cache/table_readers.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orv_content {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace le = orv_core::le;
using Bytes = std::span<const std::uint8_t>;
using K = AssetKind;

// What a check gets besides the kind itself. Both members only refer to the caller's data, so a
// `Payload` must not outlive the call it was made for.
struct Payload {
    const CacheFile& record;
    Bytes bytes;
    std::uint64_t size() const { return bytes.size(); }
};

// The length test comes first because `memcmp` would otherwise read past the end of a short
// payload. `at` is the offset where `text` must begin.
bool starts_with(Bytes b, std::string_view text, std::size_t at = 0) {
    return b.size() >= at + text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// The passing or failing of a fixed-rule check with its one message.
Result<void> require(bool ok, std::string_view message) {
    if (ok) return {};
    return Error{std::string(message)};
}

// --- one check per kind, in the order of the kinds -------------------------------------

struct BitmapTable {
    std::string_view name;
    std::uint32_t bitmaps;
};
// The count is an exclusive bound on the index: `primary` accepts 0 to 95 and `secondary` 0 to
// 250.
constexpr BitmapTable kBitmapTables[] = {
    {"primary", 96},
    {"secondary", 251},
};

constexpr std::uint32_t kMaxBitmapWidth = 320;
constexpr std::uint32_t kMaxBitmapHeight = 255;

Result<void> check(const K::IndexedBitmap& k, Payload p) {
    const BitmapTable* table = nullptr;
    for (const BitmapTable& t : kBitmapTables)
        if (t.name == k.table) table = &t;
    if (!table) return Error{"unknown bitmap table"};
    // The shape has one byte per pixel, so 320 by 255 needs exactly 81,600 bytes. The lower bounds
    // of 1 keep an empty payload from passing with a zero width or height.
    const bool ok = k.index < table->bitmaps && k.width >= 1 && k.width <= kMaxBitmapWidth && k.height >= 1 &&
                    k.height <= kMaxBitmapHeight && p.size() == std::uint64_t{k.width} * k.height;
    return require(ok, format("{}: invalid indexed bitmap shape", p.record.path));
}

Result<void> check(const K::LowPaletteRgb6&, Payload p) {
    // 63 is the largest six-bit value, so a single byte of 64 or more fails the whole palette.
    const bool ok = p.size() == 384 && std::all_of(p.bytes.begin(), p.bytes.end(), [](std::uint8_t b) { return b <= 63; });
    return require(ok, "invalid fixed low palette");
}

Result<void> check(const K::SineTable&, Payload p) { return table_readers::sine_table(p.bytes); }

Result<void> check(const K::BitmapFont& k, Payload p) {
    constexpr std::size_t kGlyphs = 116, kRecord = 10;
    // 116 records of 10 bytes make 1,160 bytes. The size has to be settled before the loop, whose
    // `ok` condition keeps it from indexing a payload of another length; the last byte it reads is
    // 115 * 10 + 9 = 1,159.
    bool ok = p.size() == kGlyphs * kRecord && k.first_code == 32 && k.glyph_count == kGlyphs && k.rows == 9;
    // Byte 9 of each record is the glyph's advance width.
    for (std::size_t g = 0; ok && g < kGlyphs; ++g) {
        const std::uint8_t advance = p.bytes[g * kRecord + 9];
        ok = advance >= 1 && advance <= 9;
    }
    return require(ok, "invalid original bitmap font");
}

Result<void> check(const K::ModelVertices& k, Payload p) {
    return table_readers::model_vertices(p.bytes, k.vertex_count, k.scale);
}

Result<void> check(const K::ModelCommands& k, Payload p) { return table_readers::model_commands(p.bytes, k.vertex_count); }

Result<void> check(const K::ModelNormals& k, Payload p) {
    return table_readers::model_normals(p.bytes, k.normal_count, k.vertex_count);
}

Result<void> check(const K::TextureBlock& k, Payload p) {
    // Only the last two slots of the 96-entry primary table qualify. At a width of 64 the fixed
    // size works out to 32,768 / 64 = 512 rows.
    const bool ok = k.table == "primary" && (k.index == 94 || k.index == 95) && p.size() == 32768 && k.width == 64;
    return require(ok, "invalid special texture block");
}

Result<void> check(const K::CabinPng& k, Payload p) {
    static constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};
    // Width and height are those in the record and are not read from the image. The size test must
    // precede `std::equal`, which reads eight payload bytes without a bound of its own.
    const bool ok = k.width == 320 && k.height == 158 && p.size() >= 8 &&
                    std::equal(kPngSignature.begin(), kPngSignature.end(), p.bytes.begin());
    return require(ok, "invalid cabin PNG descriptor/signature");
}

Result<void> check(const K::EffectWav&, Payload p) {
    // Bytes 4 to 7 hold the RIFF chunk size and are not compared, which is why the second text is
    // matched at offset 8; its trailing space belongs to the `fmt ` chunk name.
    const bool ok = p.size() >= 44 && starts_with(p.bytes, "RIFF") && starts_with(p.bytes, "WAVEfmt ", 8);
    return require(ok, "invalid effect WAV descriptor/signature");
}

Result<void> check(const K::MusicHmp& k, Payload p) {
    if (k.index > 16) return Error{"music asset index is out of range"};
    if (p.size() < 64 || !starts_with(p.bytes, "HMIMIDIP")) return Error{"invalid HMP signature"};
    return table_readers::music_song(p.bytes, k.index);
}

Result<void> check(const K::TextureDescriptors& k, Payload p) {
    if (k.count != 148) return Error{"invalid texture descriptor count"};
    return table_readers::texture_descriptors(p.bytes);
}

Result<void> check(const K::FixedColourMap&, Payload p) { return table_readers::fixed_colour_map(p.bytes); }

Result<void> check(const K::ModelDescriptors& k, Payload p) {
    return require(p.size() == 466 * 8 && k.count == 466, "invalid model descriptor table");
}

// `count` names, each ended by a zero byte and at most 255 bytes long; empty names allowed.
Result<void> check(const K::ModelNames& k, Payload p) {
    const Bytes b = p.bytes;
    // Once the last byte is zero and the number of zeros equals the count, the payload splits into
    // exactly that many names with nothing left over. For example, the bytes a, b, 0, 0 hold two
    // names, `ab` and an empty one.
    bool ok = k.count >= 1 && k.count <= 466 && !b.empty() && b.back() == 0 &&
              static_cast<std::size_t>(std::count(b.begin(), b.end(), 0)) == k.count;
    std::size_t name_start = 0;
    for (std::size_t i = 0; ok && i < b.size(); ++i) {
        if (b[i] != 0) continue;
        // The length leaves out the zero byte, so 255 passes, while 256 ends the loop with a
        // failure.
        ok = i - name_start <= 255;
        name_start = i + 1;
    }
    return require(ok, "invalid model name table");
}

Result<void> check(const K::ShipStats& k, Payload p) {
    return require(p.size() == 466 * 48 && k.count == 466, "invalid ship statistics table");
}

Result<void> check(const K::DefaultLighting&, Payload p) { return table_readers::default_lighting(p.bytes); }

Result<void> check(const K::StarShades& k, Payload p) {
    if (k.count != 6) return Error{"invalid star shade table count"};
    return table_readers::star_shades(p.bytes);
}

Result<void> check(const K::SystemTables&, Payload p) { return table_readers::system_tables(p.bytes); }
Result<void> check(const K::MarketTables&, Payload p) { return table_readers::market_tables(p.bytes); }
Result<void> check(const K::GalaxyTables&, Payload p) { return table_readers::galaxy_tables(p.bytes); }
Result<void> check(const K::SystemStrings&, Payload p) { return table_readers::system_strings(p.bytes); }
Result<void> check(const K::MessageStrings&, Payload p) { return table_readers::message_strings(p.bytes); }

Result<void> check(const K::Journal& k, Payload p) {
    // A parse failure returns at once with the reader's own text; the count is compared only for a
    // journal that could be read. The mission, story and query checks work the same way.
    ORV_TRY(std::size_t found, table_readers::journal_articles(p.bytes));
    if (found != k.articles) return Error{format("journal holds {} articles, not {}", found, k.articles)};
    return {};
}

Result<void> check(const K::MissionScripts& k, Payload p) {
    ORV_TRY(std::size_t found, table_readers::mission_count(p.bytes));
    if (found != k.missions) return Error{format("mission scripts hold {} missions, not {}", found, k.missions)};
    return {};
}

Result<void> check(const K::JournalStories& k, Payload p) {
    ORV_TRY(std::size_t found, table_readers::journal_story_count(p.bytes));
    if (found != k.stories) return Error{format("journal holds {} stories, not {}", found, k.stories)};
    return {};
}

Result<void> check(const K::ScriptQueries& k, Payload p) {
    ORV_TRY(std::size_t found, table_readers::script_query_count(p.bytes));
    if (found != k.queries) return Error{format("script queries hold {}, not {}", found, k.queries)};
    return {};
}

Result<void> check(const K::StarPointTables&, Payload p) { return table_readers::star_point_tables(p.bytes); }
Result<void> check(const K::DotTables&, Payload p) { return table_readers::dot_tables(p.bytes); }

Result<void> check(const K::ObjectDotTables& k, Payload p) {
    // The reader runs first: its own error wins when both tests fail.
    ORV_TRY_VOID(table_readers::object_dot_tables(p.bytes));
    // Widened before the multiplication so that a large model count cannot wrap. With 10 models
    // the payload must hold 10 * 8 + 411 = 491 bytes.
    const std::uint64_t want = std::uint64_t{k.models} * 8 + 411;
    if (p.size() != want) return Error{format("object dot tables hold {} bytes, not {}", p.size(), want)};
    return {};
}

Result<void> check(const K::ModelRecords& k, Payload p) {
    return require(p.size() == 466 * 20 && k.count == 466, "invalid model record table");
}

// A 120-byte header, 510 zero-terminated strings, then exactly 7,706 bytes of hand-coded
// system text ending in a zero byte.
Result<void> check(const K::NameText&, Payload p) {
    constexpr std::size_t kHeader = 120, kStrings = 510, kSystemText = 7706;
    const Bytes b = p.bytes;
    if (b.size() < kHeader) return Error{"invalid name text"};
    std::size_t at = kHeader;
    // `at` also steps past the 510th zero before the loop ends, so it then stands on the first
    // byte of the system text. Empty strings count too, so the shortest valid payload is 120 + 510
    // + 7,706 = 8,336 bytes.
    for (std::size_t zeros = 0; zeros < kStrings; ++at) {
        if (at >= b.size()) return Error{"invalid name text"};
        if (b[at] == 0) ++zeros;
    }
    return require(b.size() - at == kSystemText && b.back() == 0, "invalid name text");
}

// `count` non-empty credits, each ended by a zero byte; only the last may run to the end of
// the payload unterminated. After the last terminated credit the payload ends or a zero
// byte follows (what comes after that zero byte is not looked at).
Result<void> check(const K::IntroStrings& k, Payload p) {
    const Bytes b = p.bytes;
    std::size_t at = 0;
    bool unterminated = false;
    // With a count of 2, the bytes A, 0, B pass: the first credit ends at offset 1 and the second
    // runs to the end. With a count of 3 the same bytes fail at credit 2, because nothing can
    // follow an unterminated credit. A count of 0 skips the loop and leaves the last test to look
    // at the first byte.
    for (std::uint32_t i = 0; i < k.count; ++i) {
        if (unterminated || at >= b.size()) return Error{format("invalid intro credit {}", i)};
        const auto zero = std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), 0);
        const std::size_t end = static_cast<std::size_t>(zero - b.begin());
        if (end == at) return Error{format("invalid intro credit {}", i)};
        if (zero == b.end()) {
            if (i + 1 == k.count) return {};
            // The failure is left to the next pass, so that the error names the credit that is
            // absent rather than the one that ran to the end.
            unterminated = true;
            at = b.size();
            continue;
        }
        at = end + 1;
    }
    return require(at >= b.size() || b[at] == 0, "intro credits have trailing bytes");
}

Result<void> check(const K::CharacterWidths&, Payload p) { return require(p.size() == 256, "invalid character-width table"); }
Result<void> check(const K::TerrainTables&, Payload p) { return require(p.size() == 7539, "invalid terrain table block"); }
Result<void> check(const K::TerrainMaps&, Payload p) { return require(p.size() == 32768, "invalid terrain height maps"); }

// 466 records of three 32-bit numbers (stream offset, length, lead), then the stream area;
// each record's sum must stay within the stream area.
Result<void> check(const K::ModelCollision& k, Payload p) {
    constexpr std::size_t kModels = 466, kRecord = 12, kIndex = kModels * kRecord;
    // The index takes 466 * 12 = 5,592 bytes. The size test keeps the subtraction below from
    // wrapping and the reads from running past the payload.
    if (k.count != kModels || p.size() < kIndex) return Error{"invalid model collision table"};
    const std::uint64_t stream = p.size() - kIndex;
    for (std::size_t m = 0; m < kModels; ++m) {
        const std::size_t at = m * kRecord;
        // Three 32-bit numbers can add up to more than 32 bits hold, hence the 64-bit sum. In a
        // payload of 6,000 bytes the stream area is 408, so 400 + 8 + 0 passes and 400 + 8 + 1
        // fails.
        const std::uint64_t sum =
            std::uint64_t{le::u32(p.bytes, at)} + le::u32(p.bytes, at + 4) + le::u32(p.bytes, at + 8);
        if (sum > stream) return Error{"invalid model collision stream bounds"};
    }
    return {};
}

Result<void> check(const K::GameplayTables&, Payload p) { return require(p.size() == 647, "invalid gameplay table block"); }
Result<void> check(const K::PadTables&, Payload p) { return table_readers::pad_tables(p.bytes); }

// A start table of `count` 32-bit offsets, then the program block; the first start is 0 and
// every start lies inside the block.
Result<void> check(const K::GlyphPrograms& k, Payload p) {
    if (k.newline_vertex && *k.newline_vertex >= k.vertex_count) return Error{"glyph newline vertex is out of range"};
    if (k.index > 2 || k.first_char != 32 || k.count < 1 || k.count > 95 || k.vertex_count < 1 ||
        k.vertex_count > 128 || k.vertex_count % 2 != 0)
        return Error{"invalid glyph program descriptor"};
    const std::size_t table = std::size_t{k.count} * 4;
    if (p.size() <= table) return Error{"glyph program payload is too short"};
    const Bytes block = p.bytes.subspan(table);
    std::vector<std::uint32_t> starts;
    for (std::size_t i = 0; i < k.count; ++i) starts.push_back(le::u32(p.bytes, i * 4));
    // `starts[0]` exists because the count is at least 1. Starts may repeat or come in any order,
    // but `split_glyph_programs` needs each one to lie below the block's length.
    const bool starts_ok = starts[0] == 0 && std::all_of(starts.begin(), starts.end(), [&](std::uint32_t s) {
                               return s < block.size();
                           });
    if (!starts_ok) return Error{"invalid glyph program starts"};
    // Splitting first means that a program shared by several characters is decoded only once.
    const auto programs = table_readers::split_glyph_programs(starts, block.size());
    return table_readers::glyph_programs(block, programs, k.vertex_count);
}

// Whether `text` is the digest of `payload` in lower-case hexadecimal, byte for byte (as
// comparing it with `digest` would say, without making the text).
bool digest_is(std::span<const std::uint8_t> payload, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    if (text.size() != 64) return false;
    const auto d = orv_core::sha256::digest(payload);
    // The high half of each byte comes first: 0xAF must appear as `af`, and `AF` does not match.
    for (std::size_t i = 0; i < d.size(); ++i)
        if (text[2 * i] != kDigits[d[i] >> 4] || text[2 * i + 1] != kDigits[d[i] & 15]) return false;
    return true;
}

}  // namespace

// The shape rules run only on bytes whose size and digest match the record, so an altered payload
// is reported as a mismatch rather than as a parse error.
Result<void> validate_payload(const CacheFile& record, std::span<const std::uint8_t> payload) {
    // A size mismatch skips the digest.
    if (payload.size() != record.size || !digest_is(payload, record.sha256))
        return Error{format("{}: size or SHA-256 mismatch", record.path)};
    return validate_payload_shape(record, payload);
}

Result<void> validate_payload_shape(const CacheFile& record, std::span<const std::uint8_t> payload) {
    return std::visit([&](const auto& kind) { return check(kind, Payload{record, payload}); }, record.asset.value);
}

}  // namespace orv_content
