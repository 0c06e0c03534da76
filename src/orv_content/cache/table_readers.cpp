#include "orv_content/cache/table_readers.hpp"

#include "orv_content/cache/asset_kind.hpp"

#include <algorithm>
#include <string>

// Every function below stands for one reader of another subsystem. Until that reader is
// wired in, the check refuses the payload with "{kind}: reader is not built yet". To wire
// one, replace its body by the call named in its comment; each reader's error text is the
// check's result unchanged unless the comment says how it is wrapped.

namespace orv_content::table_readers {
namespace {

using orv_core::Error;
using orv_core::Result;

Error not_built(std::string_view kind) { return Error{std::string(kind) + ": reader is not built yet"}; }

}  // namespace

std::vector<GlyphProgram> split_glyph_programs(std::span<const std::uint32_t> starts, std::size_t block_length) {
    std::vector<std::uint32_t> distinct(starts.begin(), starts.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<GlyphProgram> programs;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::size_t end = i + 1 < distinct.size() ? distinct[i + 1] : block_length;
        programs.push_back({distinct[i], static_cast<std::uint32_t>(end)});
    }
    return programs;
}

// model_math::SineTable::from_bytes(payload)
Result<void> sine_table(Bytes) { return not_built(AssetKind::SineTable::kName); }

// model::validate_program(payload, vertex_count, scale)
Result<void> model_vertices(Bytes, std::uint32_t, std::uint32_t) { return not_built(AssetKind::ModelVertices::kName); }

// model_commands::decode(payload, vertex_count); the decoded program is discarded.
Result<void> model_commands(Bytes, std::uint32_t) { return not_built(AssetKind::ModelCommands::kName); }

// model_normals::validate_records(payload, normal_count, vertex_count)
Result<void> model_normals(Bytes, std::uint32_t, std::uint32_t) { return not_built(AssetKind::ModelNormals::kName); }

// For each program in the order given: model_commands::decode(block[start, end), vertex_count),
// the program discarded; the first failure gives
// format("glyph program at {:#x}: {}", program.start, error.text).
Result<void> glyph_programs(Bytes, std::span<const GlyphProgram>, std::uint32_t) {
    return not_built(AssetKind::GlyphPrograms::kName);
}

// model_texture::Descriptors::from_bytes(payload)
Result<void> texture_descriptors(Bytes) { return not_built(AssetKind::TextureDescriptors::kName); }

// model_texture::validate_colour_map(payload)
Result<void> fixed_colour_map(Bytes) { return not_built(AssetKind::FixedColourMap::kName); }

// model_lighting::default_lighting(payload)
Result<void> default_lighting(Bytes) { return not_built(AssetKind::DefaultLighting::kName); }

// model_lighting::star_shades(payload)
Result<void> star_shades(Bytes) { return not_built(AssetKind::StarShades::kName); }

// star_points::StarTables::new(payload)
Result<void> star_point_tables(Bytes) { return not_built(AssetKind::StarPointTables::kName); }

// model_dot::DotTables::new(payload)
Result<void> dot_tables(Bytes) { return not_built(AssetKind::DotTables::kName); }

// model_dot::ObjectDotTables::new(payload)
Result<void> object_dot_tables(Bytes) { return not_built(AssetKind::ObjectDotTables::kName); }

// galaxy::Tables::new(payload)
Result<void> system_tables(Bytes) { return not_built(AssetKind::SystemTables::kName); }

// market::Tables::new(payload)
Result<void> market_tables(Bytes) { return not_built(AssetKind::MarketTables::kName); }

// sector::Tables::new(payload)
Result<void> galaxy_tables(Bytes) { return not_built(AssetKind::GalaxyTables::kName); }

// sector::Strings::new(payload)
Result<void> system_strings(Bytes) { return not_built(AssetKind::SystemStrings::kName); }

// pads::Pads::from_bytes(payload)
Result<void> pad_tables(Bytes) { return not_built(AssetKind::PadTables::kName); }

// message_strings::Messages::new(payload)
Result<void> message_strings(Bytes) { return not_built(AssetKind::MessageStrings::kName); }

// journal::Journal::new(payload), giving its number of articles.
Result<std::size_t> journal_articles(Bytes) { return not_built(AssetKind::Journal::kName); }

// script::Image::new(payload), giving its mission count.
Result<std::size_t> mission_count(Bytes) { return not_built(AssetKind::MissionScripts::kName); }

// journal::decode_stories(payload), giving the number of stories.
Result<std::size_t> journal_story_count(Bytes) { return not_built(AssetKind::JournalStories::kName); }

// script::decode_queries(payload), giving the number of queries.
Result<std::size_t> script_query_count(Bytes) { return not_built(AssetKind::ScriptQueries::kName); }

// hmp::HmpSong::parse(payload), the song discarded; its error gives
// format("invalid HMP song {}: {}", index, error display text).
Result<void> music_song(Bytes, std::uint32_t) { return not_built(AssetKind::MusicHmp::kName); }

}  // namespace orv_content::table_readers
