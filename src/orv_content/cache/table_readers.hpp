// The payload checks that run another subsystem's own reader on a payload, so that a table
// which enters the cache is one its user can read. One function per check; each names the
// reader it runs.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_content::table_readers {

using Bytes = std::span<const std::uint8_t>;

// One glyph program inside a glyph-program block: [start, end) in the block.
struct GlyphProgram {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// Splits a glyph-program block at its start offsets (each below the block's length):
// characters may share a program, so each distinct start begins one program, which runs to
// the next distinct start or to the end of the block; in ascending order.
std::vector<GlyphProgram> split_glyph_programs(std::span<const std::uint32_t> starts, std::size_t block_length);

orv_core::Result<void> sine_table(Bytes payload);
orv_core::Result<void> model_vertices(Bytes payload, std::uint32_t vertex_count, std::uint32_t scale);
orv_core::Result<void> model_commands(Bytes payload, std::uint32_t vertex_count);
orv_core::Result<void> model_normals(Bytes payload, std::uint32_t normal_count, std::uint32_t vertex_count);
orv_core::Result<void> glyph_programs(Bytes block, std::span<const GlyphProgram> programs, std::uint32_t vertex_count);
orv_core::Result<void> texture_descriptors(Bytes payload);
orv_core::Result<void> fixed_colour_map(Bytes payload);
orv_core::Result<void> default_lighting(Bytes payload);
orv_core::Result<void> star_shades(Bytes payload);
orv_core::Result<void> star_point_tables(Bytes payload);
orv_core::Result<void> dot_tables(Bytes payload);
orv_core::Result<void> object_dot_tables(Bytes payload);
orv_core::Result<void> system_tables(Bytes payload);
orv_core::Result<void> market_tables(Bytes payload);
orv_core::Result<void> galaxy_tables(Bytes payload);
orv_core::Result<void> system_strings(Bytes payload);
orv_core::Result<void> pad_tables(Bytes payload);
orv_core::Result<void> message_strings(Bytes payload);
// These give the number of items the reader found, which the caller compares.
orv_core::Result<std::size_t> journal_articles(Bytes payload);
orv_core::Result<std::size_t> mission_count(Bytes payload);
orv_core::Result<std::size_t> journal_story_count(Bytes payload);
orv_core::Result<std::size_t> script_query_count(Bytes payload);
orv_core::Result<void> music_song(Bytes payload, std::uint32_t index);

}  // namespace orv_content::table_readers
