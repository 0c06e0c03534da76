#include "orv_content/cache/table_readers.hpp"

#include "orv_content/cache/asset_kind.hpp"

#include "orv_core/base/format.hpp"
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

// A reader's success without its value; its failure text unchanged.
template <class T>
Result<void> drop(Result<T> r) {
    if (!r) return std::move(r).error();
    return {};
}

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

Result<void> sine_table(Bytes payload) { return drop(orv_core::model_math::SineTable::from_bytes(payload)); }

Result<void> model_vertices(Bytes payload, std::uint32_t vertex_count, std::uint32_t scale) {
    return orv_core::model::validate_program(payload, vertex_count, scale);
}

Result<void> model_commands(Bytes payload, std::uint32_t vertex_count) {
    return drop(orv_core::model_commands::decode(payload, vertex_count));
}

Result<void> model_normals(Bytes payload, std::uint32_t normal_count, std::uint32_t vertex_count) {
    return orv_core::model_normals::validate_records(payload, normal_count, vertex_count);
}

// Each program in the order given is decoded on its own slice of the block; the first
// failure names the program's start.
Result<void> glyph_programs(Bytes block, std::span<const GlyphProgram> programs, std::uint32_t vertex_count) {
    for (const GlyphProgram& p : programs) {
        if (p.start > p.end || p.end > block.size())
            return Error{orv_core::format("glyph program at {:#x}: outside the glyph block", p.start)};
        auto decoded = orv_core::model_commands::decode(block.subspan(p.start, p.end - p.start), vertex_count);
        if (!decoded) return Error{orv_core::format("glyph program at {:#x}: {}", p.start, decoded.error().text)};
    }
    return {};
}

Result<void> texture_descriptors(Bytes payload) {
    return drop(orv_core::model_texture::Descriptors::from_bytes(payload));
}

Result<void> fixed_colour_map(Bytes payload) { return orv_core::model_texture::validate_colour_map(payload); }

Result<void> default_lighting(Bytes payload) { return drop(orv_core::model_lighting::default_lighting(payload)); }

Result<void> star_shades(Bytes payload) { return drop(orv_core::model_lighting::star_shades(payload)); }

Result<void> star_point_tables(Bytes payload) {
    return drop(orv_core::star_points::StarTables::from_bytes(payload));
}

Result<void> dot_tables(Bytes payload) { return drop(orv_core::model_dot::DotTables::from_bytes(payload)); }

Result<void> object_dot_tables(Bytes payload) {
    return drop(orv_core::model_dot::ObjectDotTables::from_bytes(payload));
}

Result<void> system_tables(Bytes payload) { return drop(orv_core::galaxy::Tables::from_bytes(payload)); }

Result<void> market_tables(Bytes payload) { return drop(orv_core::market::Tables::from_bytes(payload)); }

Result<void> galaxy_tables(Bytes payload) { return drop(orv_core::sector::Tables::from_bytes(payload)); }

Result<void> system_strings(Bytes payload) { return drop(orv_core::sector::Strings::from_bytes(payload)); }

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
