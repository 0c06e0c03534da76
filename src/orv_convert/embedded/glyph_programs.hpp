// The three vector fonts of the DOS game, stored as models 0, 1 and 2 of its model table:
// each glyph is a small model command program that moves a pen over the set's vertices.
// `glyph_programs` takes one set out: the table of glyph program pointers that follows the
// set's descriptor, the block of programs they point into, and the set's vertex count,
// scale and newline vertex, every program checked with the model command decoder.
#pragma once

#include "orv_convert/embedded/data_section.hpp"

#include <cstdint>
#include <vector>

namespace orv_convert::embedded {

inline constexpr std::uint32_t kGlyphSets = 3;
inline constexpr std::uint32_t kGlyphSlots = 95;            // character codes 32 to 126
inline constexpr std::uint64_t kGlyphNewlineVertexAt = 60;  // in the set's descriptor
inline constexpr std::uint64_t kGlyphPointersAt = 64;

struct EmbeddedGlyphPrograms {
    std::vector<std::uint32_t> offsets;  // one per pointer read, from the block's start
    std::vector<std::uint8_t> block;     // the first program's first byte to the last's last
    std::uint64_t source_offset = 0;     // the block's file offset
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
    std::uint8_t newline_vertex = 0;
};

orv_core::Result<EmbeddedGlyphPrograms> glyph_programs(Bytes exe, std::uint32_t models, std::uint32_t slot);

// One glyph program, from the file offset named in its messages: it must decode and end in
// a return record whose pen vertex is one of the set's.
orv_core::Result<void> validate_glyph(Bytes program, std::uint32_t vertex_count, std::uint64_t file_offset);

}  // namespace orv_convert::embedded
