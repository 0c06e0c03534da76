/*
 * Checks how asset kinds are turned into JSON and back, and from which cache version on each kind
 * may be used. The helpers written and parsed wrap the writer and the reader, and the tests
 * compare their results as exact text or as equal kinds. One test generates a filled value of each
 * kind at compile time and sends it through both directions; the others are tables of fixed JSON,
 * refusals and version rules. Error texts are compared whole, with line and column, so a change of
 * wording in the reader or the rules shows up here.
 */
#include "orv_content/cache/asset_kind.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_content {
namespace {

using orv_core::json::Reader;
using orv_core::json::Writer;

// The compact style puts no spaces or line breaks between tokens, which lets the tests compare the
// result with literals letter by letter.
std::string written(const AssetKind& kind) {
    Writer w(Writer::Style::Compact);
    write_asset_kind(w, kind);
    return *w.text();
}

// Reading goes through read_document and not through read_asset_kind alone, so the errors carry
// the line and column that the refusal table expects.
orv_core::Result<AssetKind> parsed(std::string_view text) {
    return orv_core::json::read_document<AssetKind>(text, [](Reader& r) { return read_asset_kind(r); });
}

// Every kind with each parameter set to a value of its own.
template <std::size_t I>
AssetKind filled_kind() {
    std::variant_alternative_t<I, AssetKind::Value> k{};
    // Numbering starts 16 apart from kind to kind: kind 0 counts from 1, kind 2 from 33, kind 39
    // from 625. It starts above 0, so the first number given out differs from a default field.
    std::uint32_t next = 1 + I * 16;
    // params calls the lambda once for each parameter with its JSON name and a reference to the
    // field. The name is not needed, because the branch is chosen by the field's type.
    decltype(k)::params(k, [&](std::string_view, auto& field) {
        using T = std::remove_cvref_t<decltype(field)>;
        // if constexpr leaves out the branches that do not fit the field's type, which would not
        // compile for it. A string takes the form table33, a 16-bit signed field gets a negative
        // number to exercise the sign, and an optional is given a value so that its key is
        // written. In the last branch a narrow field keeps the low bits: 625 would become 113 in 8
        // bits.
        if constexpr (std::is_same_v<T, std::string>) field = "table" + std::to_string(next++);
        else if constexpr (std::is_same_v<T, bool>) field = true;
        else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) field = next++;
        else if constexpr (std::is_same_v<T, std::int16_t>) field = static_cast<std::int16_t>(-static_cast<int>(next++));
        else field = static_cast<T>(next++);
    });
    return k;
}

// The pack expands to one call per index, so the list has the order of the variant.
template <std::size_t... I>
std::vector<AssetKind> every_kind(std::index_sequence<I...>) {
    return {filled_kind<I>()...};
}

TEST(AssetKind, EveryKindRoundTripsThroughJson) {
    // The list is generated from kKindCount, so a kind added to the variant is covered without a
    // new row.
    auto kinds = every_kind(std::make_index_sequence<kKindCount>{});
    // The literal pins the number of kinds separately from kKindCount and has to be raised by hand
    // when a kind is added.
    ASSERT_EQ(kinds.size(), 40u);
    for (const AssetKind& kind : kinds) {
        const std::string text = written(kind);
        // The kind key must come first in written text, although the reader accepts it at another
        // place.
        EXPECT_TRUE(text.starts_with("{\"kind\":\"" + std::string(kind.name()) + "\"")) << text;
        auto back = parsed(text);
        ASSERT_TRUE(back.ok()) << text << ": " << back.error().text;
        // Numbers within a kind differ, so a value that is lost or read into a neighbouring field
        // makes this comparison fail.
        EXPECT_EQ(*back, kind) << text;
    }
}

// Pins the exact text of a few kinds, key order included. The round trip would not notice a
// renamed or moved key as long as writer and reader agreed on it.
TEST(AssetKind, WrittenForms) {
    struct Case {
        AssetKind kind;
        const char* want;
    };
    // The parameters appear in the order in which the kind is initialised. 18446744073709551615 is
    // 2^64 - 1, the largest u64; its digits must come out in full, which a detour through a double
    // would not give.
    const Case kCases[] = {
        {AssetKind::MusicHmp{5}, R"({"kind":"music_hmp","index":5})"},
        {AssetKind::LowPaletteRgb6{}, R"({"kind":"low_palette_rgb6"})"},
        {AssetKind::IndexedBitmap{"primary", 1, 2, 3, -4, 5, true, 6},
         R"({"kind":"indexed_bitmap","table":"primary","index":1,"width":2,"height":3,"offset_x":-4,"offset_y":5,"masked_zero":true,"source_offset":6})"},
        // An absent newline vertex leaves its key out; never null.
        {AssetKind::GlyphPrograms{2, 95, 32, 128, 7, 99, std::nullopt},
         R"({"kind":"glyph_programs","index":2,"count":95,"first_char":32,"vertex_count":128,"scale":7,"source_offset":99})"},
        {AssetKind::GlyphPrograms{0, 1, 32, 2, 0, 0, 1},
         R"({"kind":"glyph_programs","index":0,"count":1,"first_char":32,"vertex_count":2,"scale":0,"source_offset":0,"newline_vertex":1})"},
        {AssetKind::ObjectDotTables{466, 18446744073709551615u},
         R"({"kind":"object_dot_tables","models":466,"source_offset":18446744073709551615})"},
    };
    for (const Case& c : kCases) EXPECT_EQ(written(c.kind), c.want);
}

// The reader may meet parameters before it knows which kind they belong to, so it has to cope with
// kind as the second, third or fourth key. -32768 and 32767 are the ends of the i16 range and must
// both be accepted.
TEST(AssetKind, ReaderAcceptsKeysInAnyOrder) {
    struct Case {
        const char* text;
        AssetKind want;
    };
    const Case kCases[] = {
        {R"({"index":5,"kind":"music_hmp"})", AssetKind::MusicHmp{5}},
        {R"({"source_offset":6,"height":3,"kind":"indexed_bitmap","masked_zero":false,"table":"secondary","index":1,"width":2,"offset_x":-32768,"offset_y":32767})",
         AssetKind::IndexedBitmap{"secondary", 1, 2, 3, -32768, 32767, false, 6}},
        // The kinds without parameters ignore any other keys.
        {R"({"kind":"effect_wav","extra":[1,{"x":2}],"more":null})", AssetKind::EffectWav{}},
        {R"({"junk":1,"kind":"low_palette_rgb6"})", AssetKind::LowPaletteRgb6{}},
        // No newline vertex, given as missing or as null.
        {R"({"kind":"glyph_programs","index":0,"count":3,"first_char":32,"vertex_count":4,"scale":1,"source_offset":2})",
         AssetKind::GlyphPrograms{0, 3, 32, 4, 1, 2, std::nullopt}},
        {R"({"newline_vertex":null,"kind":"glyph_programs","index":0,"count":3,"first_char":32,"vertex_count":4,"scale":1,"source_offset":2})",
         AssetKind::GlyphPrograms{0, 3, 32, 4, 1, 2, std::nullopt}},
    };
    for (const Case& c : kCases) {
        auto k = parsed(c.text);
        ASSERT_TRUE(k.ok()) << c.text << ": " << k.error().text;
        EXPECT_EQ(*k, c.want) << c.text;
    }
    // Read without its newline vertex, a glyph set is written back without the key.
    auto glyphs = parsed(R"({"kind":"glyph_programs","index":1,"count":3,"first_char":32,"vertex_count":4,"scale":1,"source_offset":2})");
    ASSERT_TRUE(glyphs.ok());
    // Searching for the bare name also catches a key written with null as its value.
    EXPECT_EQ(written(*glyphs).find("newline_vertex"), std::string::npos);
}

// Each row holds one fault and the complete message for it. The reported column is that of the
// last character of the offending token.
TEST(AssetKind, ReaderRefusals) {
    // The names stand in the order in which the reader lists them, so a new or renamed kind has to
    // be entered here at the same place.
    const std::string kAll =
        "one of `indexed_bitmap`, `low_palette_rgb6`, `sine_table`, `bitmap_font`, `model_vertices`, "
        "`model_commands`, `model_normals`, `texture_block`, `cabin_png`, `effect_wav`, `music_hmp`, "
        "`texture_descriptors`, `fixed_colour_map`, `model_descriptors`, `model_names`, `ship_stats`, "
        "`default_lighting`, `star_shades`, `system_tables`, `market_tables`, `galaxy_tables`, `system_strings`, "
        "`message_strings`, `journal`, `mission_scripts`, `journal_stories`, `script_queries`, `star_point_tables`, "
        "`dot_tables`, `object_dot_tables`, `model_records`, `name_text`, `intro_strings`, `character_widths`, "
        "`terrain_tables`, `terrain_maps`, `model_collision`, `gameplay_tables`, `pad_tables`, `glyph_programs`";
    struct Case {
        std::string text;
        std::string want;
    };
    // In the second row the repeated key ends at column 36: 19 characters for the opening and the
    // name, a comma, nine for the index, a comma and six for the key. A token of the wrong sort is
    // an invalid type, even 1.0 for an integer, while an integer out of range is an invalid value:
    // 4294967296, 256 and 32768 are one past u32, u8 and i16. Unlike a kind without parameters,
    // sine_table refuses an extra key. The array is refused at column 0, before its bracket
    // counts.
    const Case kCases[] = {
        {R"({"index":5})", "missing field `kind` at line 1 column 11"},
        {R"({"kind":"music_hmp","index":5,"kind":"music_hmp"})", "duplicate field `kind` at line 1 column 36"},
        {R"({"kind":"Sine_Table","source_offset":1})", "unknown variant `Sine_Table`, expected " + kAll + " at line 1 column 20"},
        {R"({"kind":"sound"})", "unknown variant `sound`, expected " + kAll + " at line 1 column 15"},
        {R"({"kind":5})", "invalid type: integer `5`, expected the name of an asset kind at line 1 column 9"},
        {R"({"kind":"sine_table","source_offset":1,"extra":2})",
         "unknown field `extra`, expected `source_offset` at line 1 column 46"},
        {R"({"kind":"music_hmp"})", "missing field `index` at line 1 column 20"},
        {R"({"kind":"music_hmp","index":1,"index":2})", "duplicate field `index` at line 1 column 37"},
        {R"({"kind":"music_hmp","index":"5"})", "invalid type: string \"5\", expected u32 at line 1 column 31"},
        {R"({"kind":"music_hmp","index":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 30"},
        {R"({"kind":"music_hmp","index":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 38"},
        {R"({"kind":"music_hmp","index":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 31"},
        {R"({"kind":"bitmap_font","first_code":256,"glyph_count":1,"rows":1,"source_offset":1})",
         "invalid value: integer `256`, expected u8 at line 1 column 38"},
        {R"({"kind":"texture_block","table":5,"index":1,"width":2,"source_offset":3})",
         "invalid type: integer `5`, expected a string at line 1 column 33"},
        {R"({"kind":"indexed_bitmap","table":"primary","index":1,"width":2,"height":3,"offset_x":32768,"offset_y":0,"masked_zero":false,"source_offset":6})",
         "invalid value: integer `32768`, expected i16 at line 1 column 90"},
        {R"({"kind":"indexed_bitmap","table":"primary","index":1,"width":2,"height":3,"offset_x":0,"offset_y":0,"masked_zero":1,"source_offset":6})",
         "invalid type: integer `1`, expected a boolean at line 1 column 115"},
        {R"(["music_hmp",5])", "invalid type: sequence, expected an asset kind object at line 1 column 0"},
    };
    for (const Case& c : kCases) {
        auto k = parsed(c.text);
        // ASSERT and not EXPECT, because error() is read on the next line and there must be one.
        ASSERT_FALSE(k.ok()) << c.text;
        EXPECT_EQ(k.error().text, c.want) << c.text;
    }
}

// Checks check_kind_version on both sides of the version limits. Where two rules apply to one
// kind, the expected text also fixes which of them is reported.
TEST(AssetKind, MinimumVersionRules) {
    using K = AssetKind;
    struct Case {
        AssetKind kind;
        std::uint32_t version;
        const char* want;  // empty: allowed
    };
    // Shared by the rows on model programs. It is reported for a bad model number as well as for a
    // version that is too low.
    const char* kStations = "model programs outside stations 74/75 require cache v7";
    // The station rule comes before a kind's own minimum: model 73 at v3 gets the station text,
    // while station 74 at v3 is told about version 4. Model 466 is refused even at v35, since the
    // last number is 465. For songs the version is checked before the range: index 17 gets the v29
    // text at v28 and the range text from v29 on.
    const Case kCases[] = {
        // Model numbers: above 465 never, others than the two stations only from v7.
        {K::ModelCommands{466, 2, 0, 0}, 35, kStations},
        {K::ModelCommands{465, 2, 0, 0}, 35, ""},
        {K::ModelCommands{74, 2, 0, 0}, 3, "model commands require content cache version 4"},
        {K::ModelCommands{74, 2, 0, 0}, 4, ""},
        {K::ModelCommands{73, 2, 0, 0}, 3, kStations},
        {K::ModelCommands{73, 2, 0, 0}, 6, kStations},
        {K::ModelCommands{73, 2, 0, 0}, 7, ""},
        {K::ModelVertices{75, 2, 0, 0, 0}, 2, "model vertices require content cache version 3"},
        {K::ModelVertices{0, 2, 0, 0, 0}, 1, kStations},
        {K::ModelNormals{74, 2, 2, 0, 0}, 4, "model normals require content cache version 5"},
        {K::ModelNormals{74, 2, 2, 0, 0}, 5, ""},
        // The newline vertex's rule wins over the glyph programs' own.
        {K::GlyphPrograms{0, 1, 32, 2, 0, 0, 1}, 10, "The font newline vertex requires cache v24."},
        {K::GlyphPrograms{0, 1, 32, 2, 0, 0, 1}, 23, "The font newline vertex requires cache v24."},
        {K::GlyphPrograms{0, 1, 32, 2, 0, 0, 1}, 24, ""},
        {K::GlyphPrograms{0, 1, 32, 2, 0, 0, std::nullopt}, 13, "The glyph programs require cache v14."},
        {K::GlyphPrograms{0, 1, 32, 2, 0, 0, std::nullopt}, 14, ""},
        // Songs: the intro song alone at v28, all seventeen from v29.
        {K::MusicHmp{0}, 27, "The intro song asset requires cache v28."},
        {K::MusicHmp{0}, 28, ""},
        {K::MusicHmp{1}, 28, "The other sixteen songs require cache v29."},
        {K::MusicHmp{1}, 29, ""},
        {K::MusicHmp{17}, 28, "The other sixteen songs require cache v29."},
        {K::MusicHmp{17}, 29, "A music asset index must be in 0..=16."},
        {K::MusicHmp{17}, 35, "A music asset index must be in 0..=16."},
        // One row per minimum version: just below and at it.
        {K::BitmapFont{}, 1, "bitmap fonts require content cache version 2"},
        {K::BitmapFont{}, 2, ""},
        {K::SineTable{}, 5, "Sine tables require cache v6 or later."},
        {K::SineTable{}, 6, ""},
        {K::TextureDescriptors{}, 7, "Texture descriptors and the colour map require cache v8."},
        {K::FixedColourMap{}, 7, "Texture descriptors and the colour map require cache v8."},
        {K::FixedColourMap{}, 8, ""},
        {K::DefaultLighting{}, 8, "Lighting tables require cache v9."},
        {K::StarShades{}, 8, "Lighting tables require cache v9."},
        {K::StarShades{}, 9, ""},
        {K::ModelDescriptors{}, 9, "The model descriptor table requires cache v10."},
        {K::ModelNames{}, 10, "The model name table requires cache v11."},
        {K::ShipStats{}, 11, "The ship statistics table requires cache v12."},
        {K::SystemTables{}, 14, "The system tables require cache v15."},
        {K::ModelRecords{}, 15, "The model records and gameplay tables require cache v16."},
        {K::GameplayTables{}, 15, "The model records and gameplay tables require cache v16."},
        {K::GameplayTables{}, 16, ""},
        {K::TerrainTables{}, 16, "The terrain tables and collision streams require cache v17."},
        {K::TerrainMaps{}, 16, "The terrain tables and collision streams require cache v17."},
        {K::ModelCollision{}, 16, "The terrain tables and collision streams require cache v17."},
        {K::ModelCollision{}, 17, ""},
        {K::NameText{}, 18, "The name text requires cache v19."},
        {K::MarketTables{}, 19, "The market tables require cache v20."},
        {K::GalaxyTables{}, 20, "The galaxy tables require cache v21."},
        {K::SystemStrings{}, 21, "The system strings require cache v22."},
        {K::StarPointTables{}, 22, "The star point tables require cache v23."},
        {K::DotTables{}, 24, "The dot tables require cache v25."},
        {K::PadTables{}, 25, "The open-air pad tables require cache v26."},
        {K::IntroStrings{}, 26, "The intro credits and character widths require cache v27."},
        {K::CharacterWidths{}, 26, "The intro credits and character widths require cache v27."},
        {K::CharacterWidths{}, 27, ""},
        {K::MessageStrings{}, 29, "The message strings require cache v30."},
        {K::Journal{}, 30, "The journal archive requires cache v31."},
        {K::MissionScripts{}, 31, "The mission scripts require cache v32."},
        {K::JournalStories{}, 32, "The journal stories require cache v33."},
        {K::ScriptQueries{}, 33, "The script query names require cache v34."},
        {K::ObjectDotTables{}, 34, "The object dot tables require cache v35."},
        {K::ObjectDotTables{}, 35, ""},
        // Allowed at every version.
        {K::IndexedBitmap{}, 1, ""},
        {K::LowPaletteRgb6{}, 1, ""},
        {K::TextureBlock{}, 1, ""},
        {K::CabinPng{}, 1, ""},
        {K::EffectWav{}, 1, ""},
    };
    for (const Case& c : kCases) {
        auto r = check_kind_version(c.kind, c.version);
        // Success is mapped to empty text, so allowed and refused rows share one comparison.
        const std::string got = r.ok() ? "" : r.error().text;
        EXPECT_EQ(got, c.want) << c.kind.name() << " at v" << c.version;
    }
}

}  // namespace
}  // namespace orv_content
