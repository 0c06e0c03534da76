/*
 * Checks that validate_payload accepts or refuses cached bytes according to the asset kind
 * recorded for them. Small builders make a payload, record_for wraps it in a record whose size and
 * digest are true, and the returned error text is compared word for word, an empty string standing
 * for acceptance. Where a kind is proved by a table reader, the expected refusal comes from
 * calling that reader on the same bytes, so the wording lives in one place. Separate tests fix the
 * order of checks, with size and digest ahead of shape, and the way a glyph block is cut into
 * programs.
 */
#include "orv_content/cache/payload_check.hpp"
#include "orv_content/cache/table_readers.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_dot.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orv_core/render/model_texture.hpp"
#include "orv_core/render/star_points.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/audio/hmp.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/traffic/pads.hpp"
#include "support/audio/hmp_builder.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/script/script_builder.hpp"
#include "support/text/text_tables.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/render/payloads.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_content {
namespace {

using content_fixture::Bytes;
using content_fixture::bytes_of;
using K = AssetKind;

// Bitmap shape and size-or-digest refusals start with this path, while the other expected texts
// leave it out, so the prefix is built from this constant wherever it is needed.
constexpr const char* kPath = "x/payload.bin";

// The size and digest are taken from the payload itself, so the first gate passes and a refusal
// must come from the kind's own rules. A case that wants a mismatch has to pair the record with
// other bytes or alter the record.
CacheFile record_for(const AssetKind& kind, const Bytes& payload) {
    return CacheFile{"base:x/payload", kPath, payload.size(), digest(payload), kind};
}

Bytes filled(std::size_t n, std::uint8_t value = 0) { return Bytes(n, value); }

// Takes its bytes by value, so the caller's buffer stays as it was. The index is unchecked and
// must lie inside the buffer: with(filled(384, 1), 200, 64) breaks just byte 200 of an otherwise
// good palette.
Bytes with(Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes each value low byte first whatever the host's byte order, so 258 becomes 2, 1, 0, 0. The
// glyph starts and the collision records are both laid out this way.
Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// Builds 116 records of 10 bytes, 1160 in all, with the advance in the last byte of each record.
// The other glyphs get 1 + g % 9, which stays within 1 to 9, so only glyph 5 can make the font
// fail: 9 passes, while 0 and 10 are refused.
Bytes font(std::uint8_t advance_of_glyph_5) {
    Bytes b(1160, 0xFF);
    for (std::size_t g = 0; g < 116; ++g) b[g * 10 + 9] = g == 5 ? advance_of_glyph_5 : static_cast<std::uint8_t>(1 + g % 9);
    return b;
}

// A 120-byte header, 510 strings (the 7th holds text), then `tail` bytes of system text
// whose last byte is `last`.
Bytes name_text(std::size_t tail, std::uint8_t last = 0) {
    // The accepted layout is 120 header bytes, 510 terminators, the 3 letters of one name and a
    // tail of 7706, or 8339 bytes. The tail is counted after the strings, so the text inside them
    // does not change its required length.
    Bytes b(120, 'h');
    for (int i = 0; i < 510; ++i) {
        if (i == 7) b.insert(b.end(), {'S', 'o', 'l'});
        b.push_back(0);
    }
    Bytes t(tail, 'x');
    // The guard matters because back() on an empty vector is undefined. The tail is otherwise 'x',
    // so the final byte alone decides between the passing case and the "last byte" one.
    if (tail) t.back() = last;
    return concat({b, t});
}

// Builds the index of 466 records of 12 bytes (5592 in all) and appends the stream bytes. Only
// record 100, at byte 1200, is non-zero, so a check that looked at the first record alone would
// miss the fault. With 33 stream bytes, 10 + 20 + 3 ends exactly at the end and passes; 10 + 21 +
// 3 is one too far.
Bytes collision(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::size_t stream) {
    Bytes out(466 * 12, 0);
    Bytes record = u32s({a, b, c});
    std::copy(record.begin(), record.end(), out.begin() + 100 * 12);
    out.resize(out.size() + stream, 0xAA);
    return out;
}

// Every name gets its own terminator, so an empty string in the list adds a single zero byte and
// still counts as a name.
Bytes names(std::initializer_list<std::string_view> list) {
    Bytes out;
    for (std::string_view n : list) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    return out;
}

// Starts from a WAV with no samples, then resize cuts or zero-pads it. A length of 44 keeps the
// whole header and passes, while 43 loses its last byte and is refused.
Bytes wav_header(std::size_t length) {
    Bytes b = content_fixture::wav(0);
    b.resize(length, 0);
    return b;
}

// `length` bytes that begin with as much of `signature` as fits.
Bytes signed_bytes(std::initializer_list<std::uint8_t> signature, std::size_t length) {
    // The copy is limited to the shorter of the two lengths, so png(7) holds seven signature bytes
    // and does not write past its buffer.
    Bytes b(length, 0);
    std::copy_n(signature.begin(), std::min(length, signature.size()), b.begin());
    return b;
}

// Just the signature followed by zeros, not a decodable image. The cabin case passes with these 8
// bytes alone, so the check covers the descriptor and signature but not the picture data.
Bytes png(std::size_t length) { return signed_bytes({137, 80, 78, 71, 13, 10, 26, 10}, length); }
Bytes hmp(std::size_t length) { return signed_bytes({'H', 'M', 'I', 'M', 'I', 'D', 'I', 'P'}, length); }

// Four glyph starts (two shared) and a 12-byte program block.
Bytes glyphs(std::initializer_list<std::uint32_t> starts, std::size_t block = 12) {
    return concat({u32s(starts), filled(block, 0x11)});
}

// The defaults describe a descriptor that passes, so a case changes only the argument it wants to
// break. The newline vertex is optional; when given it must be below the vertex count, which is
// why 8 out of 8 is refused.
K::GlyphPrograms glyph_kind(std::uint32_t count, std::uint32_t vertex_count = 8,
                            std::optional<std::uint32_t> newline = std::nullopt) {
    return K::GlyphPrograms{1, count, 32, vertex_count, 3, 0, newline};
}

// One row of a table-driven test. The label is printed on failure, since the rows share one loop
// and could not be told apart otherwise.
struct Case {
    const char* label;
    AssetKind kind;
    Bytes payload;
    std::string want;  // empty: passes
};

// Most limits are tested from both sides, such as secondary bitmap 250 against 251, or a name of
// 255 characters against 256. Some rows break several rules at once to fix which one is reported:
// the unknown table wins over its zero width and height, song index 17 wins over a 3-byte payload,
// and a bad newline vertex wins over a bad set, count and first character.
TEST(PayloadCheck, ShapeRulesOfEveryBuiltCheck) {
    const std::string kShape = std::string(kPath) + ": invalid indexed bitmap shape";
    // Credits rows with zero bytes pass an explicit length to string_view, because a bare literal
    // would end at the first zero. The last credit may lack its terminator, so "A", zero, "B"
    // holds two credits. With a count of one, that B is a trailing byte and is refused, yet a
    // second zero straight after the first credit ends the list and the CD behind it is ignored.
    // In the collision rows, 0xFFFFFFFF + 0xFFFFFFFF + 2 wraps to 0 in 32 bits and would seem to
    // fit, so the sum must be made in a wider type.
    const Case kCases[] = {
        {"secondary bitmap 250", K::IndexedBitmap{"secondary", 250, 3, 2, 0, 0, false, 0}, filled(6), ""},
        {"secondary bitmap 251", K::IndexedBitmap{"secondary", 251, 3, 2, 0, 0, false, 0}, filled(6), kShape},
        {"primary bitmap 95", K::IndexedBitmap{"primary", 95, 320, 255, 0, 0, false, 0}, filled(320 * 255), ""},
        {"primary bitmap 96", K::IndexedBitmap{"primary", 96, 1, 1, 0, 0, false, 0}, filled(1), kShape},
        {"other table", K::IndexedBitmap{"third", 0, 0, 0, 0, 0, false, 0}, filled(6), "unknown bitmap table"},
        {"bitmap width 0", K::IndexedBitmap{"primary", 0, 0, 2, 0, 0, false, 0}, filled(0), kShape},
        {"bitmap width 321", K::IndexedBitmap{"primary", 0, 321, 1, 0, 0, false, 0}, filled(321), kShape},
        {"bitmap height 256", K::IndexedBitmap{"primary", 0, 1, 256, 0, 0, false, 0}, filled(256), kShape},
        {"bitmap length", K::IndexedBitmap{"primary", 0, 3, 2, 0, 0, false, 0}, filled(7), kShape},

        {"low palette", K::LowPaletteRgb6{}, filled(384, 63), ""},
        {"low palette with 64", K::LowPaletteRgb6{}, with(filled(384, 1), 200, 64), "invalid fixed low palette"},
        {"low palette of 383", K::LowPaletteRgb6{}, filled(383), "invalid fixed low palette"},

        {"font", K::BitmapFont{32, 116, 9, 0}, font(9), ""},
        {"font advance 0", K::BitmapFont{32, 116, 9, 0}, font(0), "invalid original bitmap font"},
        {"font advance 10", K::BitmapFont{32, 116, 9, 0}, font(10), "invalid original bitmap font"},
        {"font first code 33", K::BitmapFont{33, 116, 9, 0}, font(1), "invalid original bitmap font"},
        {"font rows 8", K::BitmapFont{32, 116, 8, 0}, font(1), "invalid original bitmap font"},
        {"font length", K::BitmapFont{32, 116, 9, 0}, filled(1150, 1), "invalid original bitmap font"},

        {"texture block 94", K::TextureBlock{"primary", 94, 64, 0}, filled(32768), ""},
        {"texture block 95", K::TextureBlock{"primary", 95, 64, 0}, filled(32768), ""},
        {"texture block 93", K::TextureBlock{"primary", 93, 64, 0}, filled(32768), "invalid special texture block"},
        {"texture block secondary", K::TextureBlock{"secondary", 94, 64, 0}, filled(32768), "invalid special texture block"},
        {"texture block width", K::TextureBlock{"primary", 94, 128, 0}, filled(32768), "invalid special texture block"},

        {"cabin", K::CabinPng{320, 158}, png(8), ""},
        {"cabin width", K::CabinPng{319, 158}, png(100), "invalid cabin PNG descriptor/signature"},
        {"cabin short", K::CabinPng{320, 158}, png(7), "invalid cabin PNG descriptor/signature"},
        {"cabin signature", K::CabinPng{320, 158}, with(png(100), 1, 'Q'), "invalid cabin PNG descriptor/signature"},

        {"effect", K::EffectWav{}, wav_header(44), ""},
        {"effect of 43", K::EffectWav{}, wav_header(43), "invalid effect WAV descriptor/signature"},
        {"effect not WAVE", K::EffectWav{}, with(wav_header(60), 8, 'X'), "invalid effect WAV descriptor/signature"},

        {"song index 17 before its signature", K::MusicHmp{17}, filled(3), "music asset index is out of range"},
        {"song of 63", K::MusicHmp{16}, hmp(63), "invalid HMP signature"},
        {"song signature", K::MusicHmp{0}, with(hmp(64), 7, 'Q'), "invalid HMP signature"},

        {"texture descriptor count", K::TextureDescriptors{147, 0}, filled(4440), "invalid texture descriptor count"},
        {"star shade count", K::StarShades{5, 0}, filled(144), "invalid star shade table count"},

        {"model descriptors", K::ModelDescriptors{466}, filled(3728), ""},
        {"model descriptors count", K::ModelDescriptors{465}, filled(3728), "invalid model descriptor table"},
        {"model descriptors length", K::ModelDescriptors{466}, filled(3720), "invalid model descriptor table"},
        {"ship stats", K::ShipStats{466}, filled(22368), ""},
        {"ship stats length", K::ShipStats{466}, filled(22369), "invalid ship statistics table"},
        {"model records", K::ModelRecords{466}, filled(9320), ""},
        {"model records count", K::ModelRecords{0}, filled(9320), "invalid model record table"},

        {"model names with an empty one", K::ModelNames{3, 0}, names({"ship", "", "station"}), ""},
        {"model name of 255", K::ModelNames{3, 0}, names({"a", std::string(255, 'n'), "b"}), ""},
        {"model name of 256", K::ModelNames{3, 0}, names({"a", std::string(256, 'n'), "b"}), "invalid model name table"},
        {"model names count", K::ModelNames{2, 0}, names({"a", "b", "c"}), "invalid model name table"},
        {"model names count 0", K::ModelNames{0, 0}, Bytes{}, "invalid model name table"},
        {"model names count 467", K::ModelNames{467, 0}, filled(467), "invalid model name table"},
        {"model names unterminated", K::ModelNames{2, 0}, concat({names({"a", "b"}), bytes_of("c")}), "invalid model name table"},

        {"name text", K::NameText{0}, name_text(7706), ""},
        {"name text tail 7705", K::NameText{0}, name_text(7705), "invalid name text"},
        {"name text tail 7707", K::NameText{0}, name_text(7707), "invalid name text"},
        {"name text last byte", K::NameText{0}, name_text(7706, 'x'), "invalid name text"},
        {"name text header only", K::NameText{0}, filled(119), "invalid name text"},
        {"name text strings cut", K::NameText{0}, filled(120 + 509), "invalid name text"},

        {"credits: last unterminated", K::IntroStrings{2, 0}, bytes_of(std::string_view("A\0B", 3)), ""},
        {"credits: trailing bytes", K::IntroStrings{1, 0}, bytes_of(std::string_view("A\0B", 3)),
         "intro credits have trailing bytes"},
        {"credits: zero after the last", K::IntroStrings{1, 0}, bytes_of(std::string_view("A\0\0CD", 5)), ""},
        {"credits: none left", K::IntroStrings{2, 0}, bytes_of(std::string_view("A\0", 2)), "invalid intro credit 1"},
        {"credits: empty", K::IntroStrings{1, 0}, bytes_of(std::string_view("\0", 1)), "invalid intro credit 0"},
        {"credits: unterminated not last", K::IntroStrings{3, 0}, bytes_of(std::string_view("A\0B", 3)),
         "invalid intro credit 2"},
        {"credits: count 0, empty", K::IntroStrings{0, 0}, Bytes{}, ""},
        {"credits: count 0, text", K::IntroStrings{0, 0}, bytes_of("A"), "intro credits have trailing bytes"},

        {"character widths", K::CharacterWidths{0}, filled(256), ""},
        {"character widths 255", K::CharacterWidths{0}, filled(255), "invalid character-width table"},
        {"terrain tables", K::TerrainTables{0}, filled(7539), ""},
        {"terrain tables 7540", K::TerrainTables{0}, filled(7540), "invalid terrain table block"},
        {"terrain maps", K::TerrainMaps{0}, filled(32768), ""},
        {"terrain maps 32767", K::TerrainMaps{0}, filled(32767), "invalid terrain height maps"},
        {"gameplay tables", K::GameplayTables{0}, filled(647), ""},
        {"gameplay tables 646", K::GameplayTables{0}, filled(646), "invalid gameplay table block"},

        {"collision without streams", K::ModelCollision{466}, filled(5592), ""},
        {"collision exactly to the end", K::ModelCollision{466}, collision(10, 20, 3, 33), ""},
        {"collision one past the end", K::ModelCollision{466}, collision(10, 21, 3, 33),
         "invalid model collision stream bounds"},
        {"collision sum beyond 32 bits", K::ModelCollision{466}, collision(0xFFFFFFFF, 0xFFFFFFFF, 2, 33),
         "invalid model collision stream bounds"},
        {"collision count", K::ModelCollision{465}, filled(5592), "invalid model collision table"},
        {"collision short index", K::ModelCollision{466}, filled(5591), "invalid model collision table"},

        {"glyph newline wins", K::GlyphPrograms{9, 0, 0, 8, 0, 0, 8}, filled(1), "glyph newline vertex is out of range"},
        {"glyph vertex count 127", glyph_kind(4, 127), glyphs({0, 4, 4, 8}), "invalid glyph program descriptor"},
        {"glyph vertex count 130", glyph_kind(4, 130), glyphs({0, 4, 4, 8}), "invalid glyph program descriptor"},
        {"glyph count 0", glyph_kind(0), glyphs({}), "invalid glyph program descriptor"},
        {"glyph count 96", glyph_kind(96), glyphs({0}), "invalid glyph program descriptor"},
        {"glyph set 3", K::GlyphPrograms{3, 4, 32, 8, 0, 0, std::nullopt}, glyphs({0, 4, 4, 8}),
         "invalid glyph program descriptor"},
        {"glyph first char 33", K::GlyphPrograms{0, 4, 33, 8, 0, 0, std::nullopt}, glyphs({0, 4, 4, 8}),
         "invalid glyph program descriptor"},
        {"glyph table only", glyph_kind(4), glyphs({0, 4, 4, 8}, 0), "glyph program payload is too short"},
        {"glyph first start not 0", glyph_kind(4), glyphs({4, 0, 4, 8}), "invalid glyph program starts"},
        {"glyph start past the block", glyph_kind(4), glyphs({0, 4, 4, 12}), "invalid glyph program starts"},
    };
    // A mismatch is recorded without stopping the loop, so one run reports every failing row.
    for (const Case& c : kCases) {
        auto r = validate_payload(record_for(c.kind, c.payload), c.payload);
        // error() is read only when the result is not ok, and an accepted payload becomes the
        // empty string that passing rows expect.
        EXPECT_EQ(r.ok() ? "" : r.error().text, c.want) << c.label;
    }
}

TEST(PayloadCheck, SizeAndDigestComeFirst) {
    const Bytes palette(384, 1);
    // One good record is reused below with different bytes, so its stored size and digest stay
    // fixed while the payload changes.
    CacheFile record = record_for(AssetKind::LowPaletteRgb6{}, palette);
    EXPECT_TRUE(validate_payload(record, palette).ok());

    const std::string mismatch = std::string(kPath) + ": size or SHA-256 mismatch";
    // Same length, other bytes: the digest differs (and the other bytes would pass the shape).
    EXPECT_EQ(validate_payload(record, Bytes(384, 2)).error().text, mismatch);
    // Another length: refused before any digest.
    EXPECT_EQ(validate_payload(record, Bytes(383, 1)).error().text, mismatch);
    // The right digest spelt in capitals.
    CacheFile capitals = record;
    // The cast to unsigned char is needed because toupper is undefined for negative values. Digits
    // stay as they are and only the letters change, so the refusal below shows that digests are
    // compared exactly, case included.
    for (char& ch : capitals.sha256) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(validate_payload(capitals, palette).error().text, mismatch);
    // A shape fault is only found once size and digest agree.
    const Bytes bad(384, 64);
    // Here the record is built from the bad bytes, so size and digest agree and the check goes on
    // to the shape. The value 64 is one above the highest accepted, 63.
    EXPECT_EQ(validate_payload(record_for(AssetKind::LowPaletteRgb6{}, bad), bad).error().text, "invalid fixed low palette");
}

// The text, script, song and pad tables are proved by their readers too; the counts the
// asset kind declares must match what the reader found.
TEST(PayloadCheck, TextScriptSongAndPadReadersProveTheirPayloads) {
    namespace text = orv_test::text;
    using orv_core::journal::Pair;
    using orv_core::journal::Story;
    // These tables are well formed and of known size: three articles, one story, two queries and
    // one mission. The rows below can then declare a wrong count over good bytes, so that only the
    // count can be at fault.
    const Bytes messages = text::message_tables({{0, {"Hello", "World"}}});
    const Bytes journal = text::journal_table({"One", "Two", "Three"});
    const Bytes stories = text::story_table({Story{1, 0, Pair{4, 5}}});
    const Bytes queries = text::query_table({{7, "SHIP"}, {9, "CASH"}});
    const Bytes script = orv_test::script::build_script({orv_test::script::Mission{}}).image();
    const Bytes song = orv_test::hmp::build({});
    const Bytes pads = orv_test::traffic::pad_table({});
    // The count rows reuse the same bytes under two kinds. The journal passes as 3 and is refused
    // as 4, with a message that gives the number found first and the declared number second.
    const Case kCases[] = {
        {"messages", K::MessageStrings{0}, messages, ""},
        {"journal", K::Journal{3, 0}, journal, ""},
        {"journal count", K::Journal{4, 0}, journal, "journal holds 3 articles, not 4"},
        {"stories", K::JournalStories{1, 0}, stories, ""},
        {"story count", K::JournalStories{2, 0}, stories, "journal holds 1 stories, not 2"},
        {"queries", K::ScriptQueries{2, 0}, queries, ""},
        {"query count", K::ScriptQueries{3, 0}, queries, "script queries hold 2, not 3"},
        {"scripts", K::MissionScripts{1, 0}, script, ""},
        {"mission count", K::MissionScripts{105, 0}, script, "mission scripts hold 1 missions, not 105"},
        {"song", K::MusicHmp{5}, song, ""},
        {"pads", K::PadTables{0}, pads, ""},
    };
    for (const Case& c : kCases) {
        auto r = validate_payload(record_for(c.kind, c.payload), c.payload);
        EXPECT_EQ(r.ok() ? "" : r.error().text, c.want) << c.label;
    }

    // Refusals carry the reader's own text (a song's behind its index).
    auto text_of = [](const auto& r) { return r.ok() ? std::string() : r.error().text; };
    const Bytes cut_song(song.begin(), song.begin() + 64);
    const Bytes bad_messages = filled(8);
    const Bytes bad_script = concat({Bytes{'O', 'R', 'S', 'C'}, filled(4, 0xFF)});
    struct Bad {
        AssetKind kind;
        Bytes payload;
        std::string want;
    };
    // Each expected text comes from running the reader directly on the same bytes, so rewording a
    // reader's message needs no change here. The song row keeps a good signature and the full 64
    // bytes so that it gets past the signature check and reaches the parser; its refusal then
    // carries the song index 5 in front.
    const Bad kBad[] = {
        {K::MessageStrings{0}, bad_messages, text_of(orv_core::message_strings::Messages::from_bytes(bad_messages))},
        {K::Journal{3, 0}, filled(8), text_of(orv_core::journal::Journal::from_bytes(filled(8)))},
        {K::JournalStories{1, 0}, filled(1), text_of(orv_core::journal::decode_stories(filled(1)))},
        {K::ScriptQueries{2, 0}, filled(1), text_of(orv_core::script::decode_queries(filled(1)))},
        {K::MissionScripts{1, 0}, bad_script, text_of(orv_core::script::Image::from_bytes(bad_script))},
        {K::MusicHmp{5}, with(hmp(64), 48, 3), "invalid HMP song 5: " + text_of(orv_core::hmp::HmpSong::parse(with(hmp(64), 48, 3)))},
    };
    for (const Bad& b : kBad) {
        // A reader that accepted its bytes would leave an empty text, and a row whose expectation
        // is that text alone would then match a passing check and prove nothing. The assertion
        // ends the test before that can happen.
        ASSERT_NE(b.want, "") << b.kind.name() << ": the reader accepted the broken payload";
        auto r = validate_payload(record_for(b.kind, b.payload), b.payload);
        EXPECT_EQ(r.ok() ? "" : r.error().text, b.want) << b.kind.name();
    }
}

// The model and world tables are proved by the readers that use them: a payload the reader
// accepts passes, and a refusal carries the reader's own text unchanged.
TEST(PayloadCheck, ModelAndWorldReadersProveTheirPayloads) {
    namespace render = orv_test::render;
    namespace world = orv_test::world;
    const Bytes shades = render::shade_table_bytes();
    Bytes star_shades;
    // Six copies laid end to end match the count of 6 declared in the StarShades row; the shape
    // test refuses a count of 5.
    for (int i = 0; i < 6; ++i) star_shades.insert(star_shades.end(), shades.begin(), shades.end());
    Bytes star_points = render::words_le(std::vector<std::uint32_t>(56, 0));
    const std::array<std::uint8_t, 9> dots{};
    struct Good {
        AssetKind kind;
        Bytes payload;
    };
    // Each payload comes from a builder or is small enough to be valid by itself. The two zero
    // bytes of the ModelCommands row are a lone end command, the shortest program used in these
    // tests.
    const Good kGood[] = {
        {K::SineTable{0}, render::sine_table_bytes()},
        {K::DefaultLighting{0}, render::default_lighting_bytes(32768, 0, 0, shades)},
        {K::StarShades{6, 0}, star_shades},
        {K::DotTables{0}, render::dot_table_bytes(dots, dots)},
        {K::GalaxyTables{0}, world::GalaxyBlob().bytes()},
        {K::SystemTables{0}, world::SystemBlock(329).bytes()},
        {K::SystemStrings{0}, world::system_strings()},
        {K::MarketTables{0}, world::MarketTables().bytes()},
        {K::ModelCommands{74, 8, 0, 0}, filled(2)},
        {K::ModelVertices{74, 2, 1, 0, 0}, render::vertex_records({{0, 1, 2, 3}})},
    };
    for (const Good& g : kGood) {
        auto r = validate_payload(record_for(g.kind, g.payload), g.payload);
        EXPECT_TRUE(r.ok()) << g.kind.name() << ": " << (r.ok() ? "" : r.error().text);
    }

    using orv_core::Result;
    // A generic lambda, because each reader returns a result holding a different type. Empty text
    // means the reader accepted the bytes.
    auto text = [](const auto& r) { return r.ok() ? std::string() : r.error().text; };
    struct Bad {
        AssetKind kind;
        Bytes payload;
        std::string reader_text;
    };
    const Bytes sine = filled(65536, 0xFF);
    // The same builder and shades as in the accepted row, with 32511 in place of 32768, so the
    // refusal rests on that one value.
    const Bytes lighting = render::default_lighting_bytes(32511, 0, 0, shades);
    // The default blob passes above; this one differs only by the special_index call, which is
    // enough for the reader to refuse it.
    const Bytes galaxy = world::GalaxyBlob().special_index(0, 1).bytes();
    // Sizes and counts must get past the checks made ahead of the reader, or the text would not be
    // the reader's. The texture row therefore declares 148 with 4440 bytes, 30 for each
    // descriptor, and fails on its contents. The normals reader also needs the numbers declared in
    // the kind, so 2 and 8 are handed to it as well.
    const Bad kBad[] = {
        {K::SineTable{0}, sine, text(orv_core::model_math::SineTable::from_bytes(sine))},
        {K::DefaultLighting{0}, lighting, text(orv_core::model_lighting::default_lighting(lighting))},
        {K::GalaxyTables{0}, galaxy, text(orv_core::sector::Tables::from_bytes(galaxy))},
        {K::SystemTables{0}, filled(3218), text(orv_core::galaxy::Tables::from_bytes(filled(3218)))},
        {K::MarketTables{0}, filled(704), text(orv_core::market::Tables::from_bytes(filled(704)))},
        {K::SystemStrings{0}, filled(267, 'x'), text(orv_core::sector::Strings::from_bytes(filled(267, 'x')))},
        {K::TextureDescriptors{148, 0}, filled(4440, 0xFF),
         text(orv_core::model_texture::Descriptors::from_bytes(filled(4440, 0xFF)))},
        {K::FixedColourMap{0}, filled(4096, 0xFF), text(orv_core::model_texture::validate_colour_map(filled(4096, 0xFF)))},
        {K::StarPointTables{0}, filled(224, 0xFF), text(orv_core::star_points::StarTables::from_bytes(filled(224, 0xFF)))},
        {K::ObjectDotTables{0, 0}, filled(411, 0x01), text(orv_core::model_dot::ObjectDotTables::from_bytes(filled(411, 0x01)))},
        {K::ModelNormals{74, 8, 2, 0, 0}, filled(6, 0xFF),
         text(orv_core::model_normals::validate_records(filled(6, 0xFF), 2, 8))},
    };
    for (const Bad& b : kBad) {
        // This must come first: with an empty expected text, the comparison below would succeed
        // for an accepted payload.
        ASSERT_FALSE(b.reader_text.empty()) << b.kind.name() << ": the reader accepted the broken payload";
        auto r = validate_payload(record_for(b.kind, b.payload), b.payload);
        EXPECT_EQ(r.ok() ? "" : r.error().text, b.reader_text) << b.kind.name();
    }
}

// Shows that each program is decoded from its own start to the next distinct start, and that a
// refusal names the program's offset.
TEST(PayloadCheck, GlyphProgramsDecodeOnTheirOwnSlices) {
    // Starts 0, 2, 2, 2: the program at 0 is a lone end command; the one at 2 runs to the
    // block's end and holds bytes no program may hold.
    Bytes block = concat({Bytes{0, 0}, filled(10, 0xFF)});
    // The four starts take 16 bytes, and the 12-byte block follows them. Starts count from the
    // beginning of the block, so the second program is reported at 0x2 although it lies at byte 18
    // of the payload.
    Bytes payload = concat({u32s({0, 2, 2, 2}), block});
    // Decodes the same ten bytes that the check should cut out, with the same vertex count of 8
    // that glyph_kind declares, to get the decoder's own wording.
    auto second = orv_core::model_commands::decode(std::span<const std::uint8_t>(block).subspan(2), 8);
    // Must hold before the error text is read on the next lines, since an accepted slice would
    // have no error to compare.
    ASSERT_FALSE(second.ok());
    auto r = validate_payload(record_for(glyph_kind(4), payload), payload);
    EXPECT_EQ(r.ok() ? "" : r.error().text, "glyph program at 0x2: " + second.error().text);

    // Shared starts 0, 0, 2, 2 over four zero bytes give two slices, 0 to 2 and 2 to 4, each a
    // lone end command, so the whole payload passes.
    Bytes good = concat({u32s({0, 0, 2, 2}), Bytes{0, 0, 0, 0}});
    EXPECT_TRUE(validate_payload(record_for(glyph_kind(4), good), good).ok());
}

TEST(PayloadCheck, GlyphBlockSplitsAtDistinctStarts) {
    using table_readers::GlyphProgram;
    // Unsorted and repeated on purpose. Sorted without repeats the starts are 0, 4 and 9; each
    // program ends where the next begins and the last ends at the block size, 12.
    const std::uint32_t starts[] = {0, 9, 4, 4, 0};
    const auto programs = table_readers::split_glyph_programs(starts, 12);
    // Fatal on purpose, since the loop below indexes three entries and would read past the end of
    // a shorter result.
    ASSERT_EQ(programs.size(), 3u);
    const GlyphProgram want[] = {{0, 4}, {4, 9}, {9, 12}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(programs[i].start, want[i].start) << i;
        EXPECT_EQ(programs[i].end, want[i].end) << i;
    }
}

}  // namespace
}  // namespace orv_content
