/*
 * Runs the parsers and validators of other subsystems over a payload and keeps only the verdict or
 * a count. Many wrappers parse into an object that is thrown away at once, while the counting ones
 * return how many items were found. Glyph programs take two steps: `split_glyph_programs` turns
 * start offsets into ranges, then `glyph_programs` decodes each range. Nothing is kept between
 * calls.
 */
#include "orv_content/cache/table_readers.hpp"

#include "orv_content/cache/asset_kind.hpp"

#include "orv_core/audio/hmp.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_dot.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orv_core/render/model_texture.hpp"
#include "orv_core/render/star_points.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/traffic/pads.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <string>

// Each function runs one reader of another subsystem; the reader's error text is the
// check's result unchanged, except for the glyph programs and the songs, which name the
// program or the song in front of it.

namespace orv_content::table_readers {
namespace {

using orv_core::Error;
using orv_core::Result;

// A reader's success without its value; its failure text unchanged.
template <class T>
Result<void> drop(Result<T> r) {
    // `r` is taken by value, so its error can be moved out instead of copied.
    if (!r) return std::move(r).error();
    return {};
}

}  // namespace

std::vector<GlyphProgram> split_glyph_programs(std::span<const std::uint32_t> starts, std::size_t block_length) {
    std::vector<std::uint32_t> distinct(starts.begin(), starts.end());
    // `std::unique` removes only neighbouring duplicates, so the sort has to come first.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<GlyphProgram> programs;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        // Starts 0, 12, 0, 30 in a block of 50 bytes give [0, 12), [12, 30) and [30, 50). The last
        // range ends at the block's length, so no byte from the smallest start on is left out;
        // with no starts the result is empty.
        const std::size_t end = i + 1 < distinct.size() ? distinct[i + 1] : block_length;
        programs.push_back({distinct[i], static_cast<std::uint32_t>(end)});
    }
    return programs;
}

Result<void> sine_table(Bytes payload) { return drop(orv_core::model_math::SineTable::from_bytes(payload)); }

Result<void> model_vertices(Bytes payload, std::uint32_t vertex_count, std::uint32_t scale) {
    // There is no `drop` here because the validator already returns a result without a value.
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
        // The ranges are tested again because any caller may supply them. The order test keeps
        // `end - start` from wrapping, and the second keeps `subspan` inside the block, since its
        // behaviour is undefined beyond it.
        if (p.start > p.end || p.end > block.size())
            return Error{orv_core::format("glyph program at {:#x}: outside the glyph block", p.start)};
        // The decoder gets only this program's slice, so a program cannot borrow bytes from the
        // one after it.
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

Result<void> pad_tables(Bytes payload) { return drop(orv_core::pads::Pads::from_bytes(payload)); }

Result<void> message_strings(Bytes payload) {
    return drop(orv_core::message_strings::Messages::from_bytes(payload));
}

Result<std::size_t> journal_articles(Bytes payload) {
    // Only the count leaves the function; the parsed journal is destroyed on return.
    ORV_TRY(const auto journal, orv_core::journal::Journal::from_bytes(payload));
    return journal.size();
}

Result<std::size_t> mission_count(Bytes payload) {
    ORV_TRY(const auto image, orv_core::script::Image::from_bytes(payload));
    // The braces convert the count to `std::size_t` and would not compile if the conversion were a
    // narrowing one.
    return std::size_t{image.mission_count()};
}

Result<std::size_t> journal_story_count(Bytes payload) {
    // Articles and stories have separate decoders, so this count says nothing about
    // `journal_articles`.
    ORV_TRY(const auto stories, orv_core::journal::decode_stories(payload));
    return stories.size();
}

Result<std::size_t> script_query_count(Bytes payload) {
    ORV_TRY(const auto queries, orv_core::script::decode_queries(payload));
    return queries.size();
}

Result<void> music_song(Bytes payload, std::uint32_t index) {
    // The parser is not given the index, which serves the message only: a failure in song 3 begins
    // with `invalid HMP song 3:`.
    auto song = orv_core::hmp::HmpSong::parse(payload);
    if (!song) return Error{orv_core::format("invalid HMP song {}: {}", index, song.error().text)};
    return {};
}

}  // namespace orv_content::table_readers
