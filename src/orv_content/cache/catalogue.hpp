// The asset catalogue: every asset that a cache build stores, with its id, its cache path,
// its kind and how many of it there are, the parameter values that are the same in every
// build, and the tables of sound-effect and song names. Ids and paths of numbered or named
// families are format patterns, filled by `asset_id` and `asset_path`.
#pragma once

#include "orv_content/cache/asset_kind.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv_content::catalogue {

// How many assets a row yields.
enum class Count : std::uint8_t {
    One,
    ZeroOrOne,        // the far-object dot tables, stored only when they decode
    Geometries,       // G: models whose vertex and normal tables both decode
    CommandPrograms,  // C: those of them whose command program decodes too
    GlyphSets,        // 3
    PrimaryBitmaps,   // 96
    SecondaryBitmaps, // 251
    Cockpits,         // 6
    Effects,          // 23
    Songs,            // 17
};

struct Entry {
    std::string_view id;    // a pattern when the row is a family
    std::string_view path;  // the same
    Kind kind;              // a bitmap of height 0 is stored as a texture_block instead
    Count count;
};

// Numbered families fill "{:03}" with the number; named ones "{}" with the name in ASCII
// lower case (bitmaps: "{table}/{:03}").
inline constexpr Entry kEntries[] = {
    {"base:math/sine", "math/sine.i32", Kind::SineTable, Count::One},
    {"base:model/collision", "models/collision.bin", Kind::ModelCollision, Count::One},
    {"base:model-normals/{:03}", "models/{:03}.nrm", Kind::ModelNormals, Count::Geometries},
    {"base:model-commands/{:03}", "models/{:03}.cmd", Kind::ModelCommands, Count::CommandPrograms},
    {"base:model-vertices/{:03}", "models/{:03}.vtx", Kind::ModelVertices, Count::Geometries},
    {"base:model-glyphs/{:03}", "models/{:03}.glp", Kind::GlyphPrograms, Count::GlyphSets},
    {"base:texture/descriptors", "textures/descriptors.bin", Kind::TextureDescriptors, Count::One},
    {"base:palette/fixed-map", "palettes/fixed-map.bin", Kind::FixedColourMap, Count::One},
    {"base:model/descriptors", "models/descriptors.bin", Kind::ModelDescriptors, Count::One},
    {"base:model/records", "models/records.bin", Kind::ModelRecords, Count::One},
    {"base:ship/stats", "ships/stats.bin", Kind::ShipStats, Count::One},
    {"base:text/model-names", "text/model-names.bin", Kind::ModelNames, Count::One},
    {"base:lighting/default", "lighting/default.bin", Kind::DefaultLighting, Count::One},
    {"base:lighting/star-shades", "lighting/star-shades.bin", Kind::StarShades, Count::One},
    {"base:gameplay/tables", "gameplay/tables.bin", Kind::GameplayTables, Count::One},
    {"base:gameplay/pads", "gameplay/pads.bin", Kind::PadTables, Count::One},
    {"base:text/names", "text/names.bin", Kind::NameText, Count::One},
    {"base:text/intro-credits", "text/intro-credits.bin", Kind::IntroStrings, Count::One},
    {"base:text/char-widths", "text/char-widths.bin", Kind::CharacterWidths, Count::One},
    {"base:terrain/tables", "terrain/tables.bin", Kind::TerrainTables, Count::One},
    {"base:terrain/maps", "terrain/maps.bin", Kind::TerrainMaps, Count::One},
    {"base:world/dot-tables", "world/dot-tables.bin", Kind::DotTables, Count::One},
    {"base:world/object-dots", "world/object-dots.bin", Kind::ObjectDotTables, Count::ZeroOrOne},
    {"base:world/star-points", "world/star-points.bin", Kind::StarPointTables, Count::One},
    {"base:text/messages", "text/messages.bin", Kind::MessageStrings, Count::One},
    {"base:script/queries", "scripts/queries.bin", Kind::ScriptQueries, Count::One},
    {"base:text/journal-stories", "text/journal-stories.bin", Kind::JournalStories, Count::One},
    {"base:script/missions", "scripts/missions.bin", Kind::MissionScripts, Count::One},
    {"base:text/journal", "text/journal.bin", Kind::Journal, Count::One},
    {"base:text/system-strings", "text/system-strings.bin", Kind::SystemStrings, Count::One},
    {"base:world/galaxy-tables", "world/galaxy-tables.bin", Kind::GalaxyTables, Count::One},
    {"base:market/tables", "market/tables.bin", Kind::MarketTables, Count::One},
    {"base:world/system-tables", "world/system-tables.bin", Kind::SystemTables, Count::One},
    {"base:font/main", "fonts/main.fnt", Kind::BitmapFont, Count::One},
    {"base:palette/low", "palettes/low.rgb6", Kind::LowPaletteRgb6, Count::One},
    {"base:bitmap/primary/{:03}", "bitmaps/primary/{:03}.idx", Kind::IndexedBitmap, Count::PrimaryBitmaps},
    {"base:bitmap/secondary/{:03}", "bitmaps/secondary/{:03}.idx", Kind::IndexedBitmap, Count::SecondaryBitmaps},
    {"base:cockpit/{}", "cockpits/{}.png", Kind::CabinPng, Count::Cockpits},
    {"base:effect/{}", "audio/fx/{}.wav", Kind::EffectWav, Count::Effects},
    {"base:music/{}", "music/{}.hmp", Kind::MusicHmp, Count::Songs},
};

// Parameter values that every build gives.
inline constexpr std::uint32_t kModelSlots = 466;           // model_collision, model_descriptors, model_records, ship_stats, object_dot_tables `models`
inline constexpr std::uint32_t kGlyphFirstChar = 32;        // glyph_programs `first_char`
inline constexpr std::uint32_t kTextureDescriptorCount = 148;
inline constexpr std::uint32_t kStarShadeCount = 6;
inline constexpr std::uint32_t kIntroCreditCount = 19;
inline constexpr std::uint32_t kScriptQueryCount = 68;
inline constexpr std::uint32_t kJournalStoryCount = 170;
inline constexpr std::uint32_t kMissionCount = 105;
inline constexpr std::uint32_t kJournalArticles = 671;      // one less than the journal layout's 672 entries
inline constexpr std::uint8_t kFontFirstCode = 32;
inline constexpr std::uint32_t kFontGlyphCount = 116;
inline constexpr std::uint32_t kFontRows = 9;
inline constexpr std::string_view kBitmapTables[] = {"primary", "secondary"};
inline constexpr std::uint32_t kPrimaryBitmaps = 96;
inline constexpr std::uint32_t kSecondaryBitmaps = 251;
inline constexpr std::uint32_t kCockpits = 6;

// The sound effects of the FX folder, in the inspection's order, as their files are named
// (a file is the name and ".RAW"; ids and paths use the name in lower case).
inline constexpr std::string_view kEffectNames[] = {
    "AIROPEN", "BIP", "BONG", "BOOM", "CAMERA", "CHIME", "CLUNKIT", "DAMAGE",
    "ECM", "HYPE", "LASER1", "LASER2", "LASER3", "LASER4", "LAUNCH", "MISSEXPL",
    "NECM", "NOWT", "ROAR", "SHIPEXP", "SIREN", "STATION", "WIND",
};

// The songs of the MUSIC folder; a song's position here is its `music_hmp` index (a file is
// the stem and ".HMP"; ids and paths use the stem in lower case).
inline constexpr std::string_view kSongNames[] = {
    "BABAYAGA", "BAREM", "BLUEDAN", "GGOFKIEV", "HALLKING", "INTRO", "JUPALT", "QQATMOSP", "QQDRAMA",
    "QQESCAPE", "QQVOLKEN", "QQVOLKEN2", "QQPARADI", "QQROCK", "QQSUSPEN", "QQTRAVEL", "VALKRIES",
};

// The song's index, looked up exactly (upper case), or none.
std::optional<std::uint32_t> song_index(std::string_view stem);

// The id and cache path of one member of a family: a numbered family takes the number,
// a named one the name (written in ASCII lower case); a single asset's row is its own id.
std::string asset_id(const Entry& entry, std::uint32_t number);
std::string asset_path(const Entry& entry, std::uint32_t number);
std::string asset_id(const Entry& entry, std::string_view name);
std::string asset_path(const Entry& entry, std::string_view name);

}  // namespace orv_content::catalogue
