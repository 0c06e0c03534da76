// Asset kinds: the kind of every payload of the content cache with the parameters that are
// needed to check and to use it, its JSON form inside the cache manifest, and the lowest
// cache format version at which each kind may appear.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace orv_content {

// The 40 kinds in declaration order; the order of the reader's list of accepted names.
enum class Kind : std::uint8_t {
    // The order must match the alternatives of AssetKind::Value, because `kind()` casts the
    // variant index to this type; static assertions in asset_kind.cpp stop the build when they
    // differ. The JSON form stores names and not these numbers, so moving an entry in both lists
    // leaves written manifests readable.
    IndexedBitmap, LowPaletteRgb6, SineTable, BitmapFont, ModelVertices,
    ModelCommands, ModelNormals, TextureBlock, CabinPng, EffectWav,
    MusicHmp, TextureDescriptors, FixedColourMap, ModelDescriptors, ModelNames,
    ShipStats, DefaultLighting, StarShades, SystemTables, MarketTables,
    GalaxyTables, SystemStrings, MessageStrings, Journal, MissionScripts,
    JournalStories, ScriptQueries, StarPointTables, DotTables, ObjectDotTables,
    ModelRecords, NameText, IntroStrings, CharacterWidths, TerrainTables,
    TerrainMaps, ModelCollision, GameplayTables, PadTables, GlyphPrograms,
};
// Kept by hand. It sizes kKindNames and the tables made from index sequences, and is asserted
// against the variant's size. A new kind needs an enumerator, a record, an alias, a place in the
// variant and a higher count here.
inline constexpr std::size_t kKindCount = 40;

// Each kind is a plain record of its parameters. `params` hands every parameter, in the
// order in which it is written, to a visitor together with its JSON name; the JSON form
// is built on it.
#define ORV_KIND(Type, json_name)                                    \
    static constexpr Kind kKind = Kind::Type;                        \
    static constexpr std::string_view kName = json_name;             \
    bool operator==(const Type&) const = default;

// The kinds' parameter records, reached as AssetKind::IndexedBitmap and so on.
namespace kinds {

// With eight parameters this is the largest kind, the number for which the reader reserves its key
// list. A field added to a record must also go into `params`: the defaulted comparison would see
// it at once, but the JSON form would neither write nor read it, and a record would no longer
// equal its own copy read back.
struct IndexedBitmap {
    ORV_KIND(IndexedBitmap, "indexed_bitmap")
    std::string table;
    // The initial values matter only for a record made in code. When a record is read from JSON, a
    // missing key is refused and does not fall back to zero.
    std::uint32_t index = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The two offsets are signed 16-bit values, so they range from -32768 to 32767, while the
    // sizes and the index are unsigned.
    std::int16_t offset_x = 0;
    std::int16_t offset_y = 0;
    bool masked_zero = false;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        // Self is const when the writer calls and mutable when the reader does, so one list serves
        // both directions. The reader runs it several times for one object and counts the calls,
        // so the order and number of calls must not depend on the field values.
        f("table", s.table); f("index", s.index); f("width", s.width); f("height", s.height);
        f("offset_x", s.offset_x); f("offset_y", s.offset_y); f("masked_zero", s.masked_zero);
        f("source_offset", s.source_offset);
    }
};
// The visitor is never called, so the reader finds no names, skips every key beside "kind" and
// accepts the object. The written form is {"kind":"low_palette_rgb6"}.
struct LowPaletteRgb6 {
    ORV_KIND(LowPaletteRgb6, "low_palette_rgb6")
    template <class Self, class F>
    static void params(Self&, F&&) {}
};
// One parameter, written as {"kind":"sine_table","source_offset":4096} for an offset of 4096.
// Accepted from cache version 6.
struct SineTable {
    ORV_KIND(SineTable, "sine_table")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// Accepted from cache version 2, the lowest bound in the version table.
struct BitmapFont {
    ORV_KIND(BitmapFont, "bitmap_font")
    std::uint8_t first_code = 0;
    // Wider than `first_code`, which is a single byte. Nothing in the JSON reading relates the
    // two, so a first code of 200 with 100 glyphs is read without complaint although the codes
    // would run past 255.
    std::uint32_t glyph_count = 0;
    std::uint32_t rows = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        f("first_code", s.first_code); f("glyph_count", s.glyph_count); f("rows", s.rows);
        f("source_offset", s.source_offset);
    }
};
// The index is the model number that the version check looks at. The table admits this kind from
// version 3, but up to version 6 for models 74 and 75 alone; from version 7 any index up to 465
// will do.
struct ModelVertices {
    ORV_KIND(ModelVertices, "model_vertices")
    std::uint32_t index = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        // These strings are the keys of the stored JSON. Renaming one makes manifests written
        // earlier fail with an unknown field.
        f("index", s.index); f("vertex_count", s.vertex_count); f("scale", s.scale);
        f("descriptor_offset", s.descriptor_offset); f("source_offset", s.source_offset);
    }
};
// The fields of ModelVertices without `scale`; an object of this kind that carries a "scale" key
// is refused. It falls under the same model number rule and is accepted from version 4.
struct ModelCommands {
    ORV_KIND(ModelCommands, "model_commands")
    std::uint32_t index = 0;
    std::uint32_t vertex_count = 0;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        f("index", s.index); f("vertex_count", s.vertex_count);
        f("descriptor_offset", s.descriptor_offset); f("source_offset", s.source_offset);
    }
};
// The third kind under the model number rule, accepted from version 5. It carries a normal count
// beside the vertex count, and both are required.
struct ModelNormals {
    ORV_KIND(ModelNormals, "model_normals")
    std::uint32_t index = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t normal_count = 0;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        f("index", s.index); f("vertex_count", s.vertex_count); f("normal_count", s.normal_count);
        f("descriptor_offset", s.descriptor_offset); f("source_offset", s.source_offset);
    }
};
// Has a width but no height among its parameters. The version table has no row for it, so it may
// appear in every version.
struct TextureBlock {
    ORV_KIND(TextureBlock, "texture_block")
    std::string table;
    std::uint32_t index = 0;
    std::uint32_t width = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        f("table", s.table); f("index", s.index); f("width", s.width); f("source_offset", s.source_offset);
    }
};
// Carries no source offset. Reading checks that both sizes are present and are integers of the
// field's type, not that they are above zero.
struct CabinPng {
    ORV_KIND(CabinPng, "cabin_png")
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("width", s.width); f("height", s.height); }
};
// The second kind without parameters, read in the same way as LowPaletteRgb6: other keys are
// skipped and not refused.
struct EffectWav {
    ORV_KIND(EffectWav, "effect_wav")
    template <class Self, class F>
    static void params(Self&, F&&) {}
};
// The allowed index depends on the version: 0 alone at version 28, 0 to 16 from version 29. That
// rule is applied by `check_kind_version` and not on reading, so index 17 can be read and is
// refused afterwards.
struct MusicHmp {
    ORV_KIND(MusicHmp, "music_hmp")
    std::uint32_t index = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("index", s.index); }
};
// Shares its lowest version, 8, and the refusal text with FixedColourMap.
struct TextureDescriptors {
    ORV_KIND(TextureDescriptors, "texture_descriptors")
    std::uint32_t count = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); f("source_offset", s.source_offset); }
};
struct FixedColourMap {
    ORV_KIND(FixedColourMap, "fixed_colour_map")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// A count and no source offset; a "source_offset" key would be refused as unknown. ShipStats,
// ModelRecords and ModelCollision have the same form.
struct ModelDescriptors {
    ORV_KIND(ModelDescriptors, "model_descriptors")
    std::uint32_t count = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); }
};
// Unlike ModelDescriptors it also requires a source offset. Accepted from version 11, one later
// than the descriptors.
struct ModelNames {
    ORV_KIND(ModelNames, "model_names")
    std::uint32_t count = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); f("source_offset", s.source_offset); }
};
struct ShipStats {
    ORV_KIND(ShipStats, "ship_stats")
    std::uint32_t count = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); }
};
// Accepted from version 9 together with StarShades, which additionally requires a count.
struct DefaultLighting {
    ORV_KIND(DefaultLighting, "default_lighting")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct StarShades {
    ORV_KIND(StarShades, "star_shades")
    std::uint32_t count = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); f("source_offset", s.source_offset); }
};
// This kind and the four after it have identical fields. They stay separate types because the
// variant, the JSON name and the lowest version all hang on the type; here that version is 15.
struct SystemTables {
    ORV_KIND(SystemTables, "system_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// Accepted from version 20. Its place in the list says nothing about its version: SystemTables
// before it needs 15 and Journal further down 31.
struct MarketTables {
    ORV_KIND(MarketTables, "market_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct GalaxyTables {
    ORV_KIND(GalaxyTables, "galaxy_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct SystemStrings {
    ORV_KIND(SystemStrings, "system_strings")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct MessageStrings {
    ORV_KIND(MessageStrings, "message_strings")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// The count's key is "articles" and not "count". The next three kinds likewise use a key of their
// own, so a plain "count" is refused in all four.
struct Journal {
    ORV_KIND(Journal, "journal")
    std::uint32_t articles = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("articles", s.articles); f("source_offset", s.source_offset); }
};
// Accepted from version 32, one after Journal; JournalStories and ScriptQueries follow at 33 and
// 34.
struct MissionScripts {
    ORV_KIND(MissionScripts, "mission_scripts")
    std::uint32_t missions = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("missions", s.missions); f("source_offset", s.source_offset); }
};
struct JournalStories {
    ORV_KIND(JournalStories, "journal_stories")
    std::uint32_t stories = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("stories", s.stories); f("source_offset", s.source_offset); }
};
struct ScriptQueries {
    ORV_KIND(ScriptQueries, "script_queries")
    std::uint32_t queries = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("queries", s.queries); f("source_offset", s.source_offset); }
};
// Accepted from version 23, while DotTables below needs 25 despite the same fields.
struct StarPointTables {
    ORV_KIND(StarPointTables, "star_point_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct DotTables {
    ORV_KIND(DotTables, "dot_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// The newest kind by version: 35, the highest a cache may have.
struct ObjectDotTables {
    ORV_KIND(ObjectDotTables, "object_dot_tables")
    std::uint32_t models = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("models", s.models); f("source_offset", s.source_offset); }
};
// Comes in at version 16 together with GameplayTables, and the two share one refusal text.
struct ModelRecords {
    ORV_KIND(ModelRecords, "model_records")
    std::uint32_t count = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); }
};
struct NameText {
    ORV_KIND(NameText, "name_text")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// Comes in at version 27 together with CharacterWidths, which has no count.
struct IntroStrings {
    ORV_KIND(IntroStrings, "intro_strings")
    std::uint32_t count = 0;
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); f("source_offset", s.source_offset); }
};
struct CharacterWidths {
    ORV_KIND(CharacterWidths, "character_widths")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// TerrainTables, TerrainMaps and ModelCollision all start at version 17. The first two have the
// same field, the third a count instead.
struct TerrainTables {
    ORV_KIND(TerrainTables, "terrain_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct TerrainMaps {
    ORV_KIND(TerrainMaps, "terrain_maps")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
struct ModelCollision {
    ORV_KIND(ModelCollision, "model_collision")
    std::uint32_t count = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("count", s.count); }
};
struct GameplayTables {
    ORV_KIND(GameplayTables, "gameplay_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// Accepted from version 26.
struct PadTables {
    ORV_KIND(PadTables, "pad_tables")
    std::uint64_t source_offset = 0;
    template <class Self, class F>
    static void params(Self& s, F&& f) { f("source_offset", s.source_offset); }
};
// The index here is not checked as a model number: `model_index` covers the three per-model kinds
// and returns nothing for this one, so the limit of 465 does not apply. Accepted from version 14,
// or from 24 when a newline vertex is present.
struct GlyphPrograms {
    ORV_KIND(GlyphPrograms, "glyph_programs")
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    std::uint32_t first_char = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
    std::uint64_t source_offset = 0;
    std::optional<std::uint32_t> newline_vertex;  // absent: the set has no newline vertex
    template <class Self, class F>
    static void params(Self& s, F&& f) {
        f("index", s.index); f("count", s.count); f("first_char", s.first_char);
        f("vertex_count", s.vertex_count); f("scale", s.scale); f("source_offset", s.source_offset);
        // Visited even when empty. Leaving the key out is the writer's decision, and the reader
        // needs the name in the list to recognise the key when it does appear.
        f("newline_vertex", s.newline_vertex);
    }
};

}  // namespace kinds

// One value that holds the kind and its parameters together, so the two cannot disagree. The
// aliases let callers write AssetKind::SineTable both to make a kind and to ask for one through
// `get`.
struct AssetKind {
    using IndexedBitmap = kinds::IndexedBitmap;
    using LowPaletteRgb6 = kinds::LowPaletteRgb6;
    using SineTable = kinds::SineTable;
    using BitmapFont = kinds::BitmapFont;
    using ModelVertices = kinds::ModelVertices;
    using ModelCommands = kinds::ModelCommands;
    using ModelNormals = kinds::ModelNormals;
    using TextureBlock = kinds::TextureBlock;
    using CabinPng = kinds::CabinPng;
    using EffectWav = kinds::EffectWav;
    using MusicHmp = kinds::MusicHmp;
    using TextureDescriptors = kinds::TextureDescriptors;
    using FixedColourMap = kinds::FixedColourMap;
    using ModelDescriptors = kinds::ModelDescriptors;
    using ModelNames = kinds::ModelNames;
    using ShipStats = kinds::ShipStats;
    using DefaultLighting = kinds::DefaultLighting;
    using StarShades = kinds::StarShades;
    using SystemTables = kinds::SystemTables;
    using MarketTables = kinds::MarketTables;
    using GalaxyTables = kinds::GalaxyTables;
    using SystemStrings = kinds::SystemStrings;
    using MessageStrings = kinds::MessageStrings;
    using Journal = kinds::Journal;
    using MissionScripts = kinds::MissionScripts;
    using JournalStories = kinds::JournalStories;
    using ScriptQueries = kinds::ScriptQueries;
    using StarPointTables = kinds::StarPointTables;
    using DotTables = kinds::DotTables;
    using ObjectDotTables = kinds::ObjectDotTables;
    using ModelRecords = kinds::ModelRecords;
    using NameText = kinds::NameText;
    using IntroStrings = kinds::IntroStrings;
    using CharacterWidths = kinds::CharacterWidths;
    using TerrainTables = kinds::TerrainTables;
    using TerrainMaps = kinds::TerrainMaps;
    using ModelCollision = kinds::ModelCollision;
    using GameplayTables = kinds::GameplayTables;
    using PadTables = kinds::PadTables;
    using GlyphPrograms = kinds::GlyphPrograms;

    using Value = std::variant<
        IndexedBitmap, LowPaletteRgb6, SineTable, BitmapFont, ModelVertices,
        ModelCommands, ModelNormals, TextureBlock, CabinPng, EffectWav,
        MusicHmp, TextureDescriptors, FixedColourMap, ModelDescriptors, ModelNames,
        ShipStats, DefaultLighting, StarShades, SystemTables, MarketTables,
        GalaxyTables, SystemStrings, MessageStrings, Journal, MissionScripts,
        JournalStories, ScriptQueries, StarPointTables, DotTables, ObjectDotTables,
        ModelRecords, NameText, IntroStrings, CharacterWidths, TerrainTables,
        TerrainMaps, ModelCollision, GameplayTables, PadTables, GlyphPrograms>;

    // Public, so the JSON code can visit it and put another alternative in its place. The
    // alternative held is the kind; there is no separate tag to update.
    Value value;

    // Starts as an IndexedBitmap with zero fields, since a variant defaults to its first
    // alternative. That state is not a marker for "no kind".
    AssetKind() = default;
    // Takes any parameter record directly and is left implicit on purpose of use as AssetKind k =
    // AssetKind::SineTable{}. AssetKind itself is excluded: otherwise copying from a non-const
    // AssetKind would match this template better than the copy constructor.
    template <class T>
        requires(std::is_constructible_v<Value, T&&> && !std::is_same_v<std::remove_cvref_t<T>, AssetKind>)
    AssetKind(T&& kind) : value(std::forward<T>(kind)) {}

    // A plain cast, correct because the variant's order equals that of Kind. A SineTable is
    // alternative 2 and gives Kind::SineTable.
    Kind kind() const { return static_cast<Kind>(value.index()); }
    std::string_view name() const;
    // The parameters when the kind is T, else null.
    template <class T>
    const T* get() const { return std::get_if<T>(&value); }

    // Equal when both hold the same kind and all its parameters agree. Two kinds with the same
    // fields, such as DotTables and PadTables with one offset, are still unequal.
    bool operator==(const AssetKind&) const = default;
};

#undef ORV_KIND

namespace detail {
// Collects the names from the records at compile time, so each name is written once, in its
// record, and the list cannot fall out of step with the variant.
template <std::size_t... I>
constexpr std::array<std::string_view, kKindCount> kind_names(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, AssetKind::Value>::kName...};
}
}  // namespace detail

// The JSON names of the 40 kinds in declaration order.
inline constexpr std::array<std::string_view, kKindCount> kKindNames =
    detail::kind_names(std::make_index_sequence<kKindCount>{});

// Writes the kind's JSON object: "kind" first, then its parameters in order; an absent
// `newline_vertex` leaves its key out.
void write_asset_kind(orv_core::json::Writer& writer, const AssetKind& kind);

// Reads a kind's JSON object with its keys in any order. Unknown, repeated and missing keys
// are refused, except that the two kinds without parameters ignore any other keys.
orv_core::Result<AssetKind> read_asset_kind(orv_core::json::Reader& reader);

// The lowest-version rule: whether a kind may stand in a cache of `format_version`
// (already confined to 1..=35), with the refusal's text.
orv_core::Result<void> check_kind_version(const AssetKind& kind, std::uint32_t format_version);

}  // namespace orv_content
