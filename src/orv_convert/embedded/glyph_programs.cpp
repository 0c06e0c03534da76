/*
 * Extracts one font set's glyph programs from the executable's bytes. glyph_programs finds the
 * set's descriptor through model_descriptor, follows its pointer table, and works out the block's
 * extent from the sorted program addresses plus the decoded length of the last program. Each
 * distinct program then passes through validate_glyph before the block is copied out, with offsets
 * relative to its start.
 */
#include "orv_convert/embedded/glyph_programs.hpp"

#include "orv_convert/embedded/model_tables.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_commands.hpp"

#include <algorithm>
#include <limits>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
// Upper bound on the bytes given to the decoder for the last program, whose length is not known
// beforehand.
constexpr std::uint64_t kLastProgramWindow = 4096;

// Needs from <= to <= exe.size(), which callers must establish first, since subspan does no
// checking of its own.
Bytes slice(Bytes exe, std::uint64_t from, std::uint64_t to) {
    return exe.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

}  // namespace

Result<void> validate_glyph(Bytes program, std::uint32_t vertex_count, std::uint64_t file_offset) {
    auto decoded = orv_core::model_commands::decode(program, vertex_count);
    if (!decoded) return Error{format("Glyph program at {:#x}: {}", file_offset, decoded.error().text)};
    if (decoded->commands.empty()) return Error{format("Glyph program at {:#x} is empty.", file_offset)};
    // The empty check above makes back() valid. The low five bits must be zero for a return
    // record, and bits 6 to 13 hold the pen vertex: 0x0140 passes and names vertex 5.
    const std::uint16_t last = decoded->commands.back().word;
    if ((last & 0x1F) != 0)
        return Error{format("Glyph program at {:#x} does not end in a return record.", file_offset)};
    const std::uint32_t pen = (last >> 6) & 0xFF;
    if (pen >= vertex_count)
        return Error{format("Glyph program at {:#x} names an out-of-range pen vertex.", file_offset)};
    return {};
}

Result<EmbeddedGlyphPrograms> glyph_programs(Bytes exe, std::uint32_t models, std::uint32_t slot) {
    if (slot >= kGlyphSets) return Error{"Only model slots 0, 1 and 2 are font glyph sets."};
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, slot));
    const std::uint32_t vertices = mapped_word(exe, d, 8), scale = mapped_word(exe, d, 20);
    if (vertices < 1 || vertices > orv_core::model_commands::kMaxVertices || vertices % 2 != 0)
        return Error{"Invalid font model vertex count."};
    ORV_TRY(const std::uint32_t descriptor, descriptor_rva(d));

    // The pointer table ends at the first entry that is not the address of a program.
    std::vector<std::uint64_t> kept;
    // An entry that fails to resolve ends the table instead of leaving a gap, so position k in
    // kept stays slot k of the table.
    for (std::uint64_t k = 0; k < kGlyphSlots; ++k) {
        ORV_TRY(const std::uint64_t at, d.section.offset_at(descriptor, kGlyphPointersAt + 4 * k, 4));
        const auto target = d.section.rva_of(orv_core::le::u32(exe, static_cast<std::size_t>(at)));
        if (!target) break;
        const auto program = d.section.offset(*target, 2);
        if (!program) break;
        if (*program > kMax32) return Error{"Glyph offset overflow"};
        kept.push_back(*program);
    }
    if (kept.empty()) return Error{"Font set defines no glyph programs."};

    // kept holds table order and duplicates for the offsets, while starts holds sorted distinct
    // boundaries. Pointers 100, 160, 130, 160 give the slices 100-130, 130-160 and 160-end, and
    // the offsets 0, 60, 30, 60.
    std::vector<std::uint64_t> starts = kept;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Offsets are measured from the first pointer, so a lower address elsewhere in the table would
    // make them negative.
    if (kept.front() != starts.front()) return Error{"The first glyph program is not the block start."};

    // Nothing marks where the last program ends: decode it and take its last command's end.
    const std::uint64_t last = starts.back();
    if (last >= exe.size()) return Error{"Glyph program outside file"};
    const std::uint64_t window = std::min<std::uint64_t>(kLastProgramWindow, exe.size() - last);
    auto decoded = orv_core::model_commands::decode(slice(exe, last, last + window), vertices);
    if (!decoded) return Error{format("Last glyph program: {}", decoded.error().text)};
    if (decoded->commands.empty()) return Error{"Last glyph program is empty."};
    const auto& final_command = decoded->commands.back();
    // The command's offset counts from the window's start, so adding last turns it into a file
    // position.
    const std::uint64_t end = last + final_command.offset + final_command.length;
    if (end > kMax32) return Error{"Glyph size"};

    // A program runs up to the next distinct start, so its return record must be the last command
    // before that boundary.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint64_t from = starts[i];
        const std::uint64_t to = i + 1 < starts.size() ? starts[i + 1] : end;
        if (to < from || to > exe.size()) return Error{"Glyph program slice outside the file"};
        ORV_TRY_VOID(validate_glyph(slice(exe, from, to), vertices, from));
    }

    EmbeddedGlyphPrograms out;
    const std::uint64_t block_start = kept.front();
    for (std::uint64_t p : kept) {
        if (p < block_start) return Error{"Glyph program precedes the font block"};
        out.offsets.push_back(static_cast<std::uint32_t>(p - block_start));
    }

    // This byte lies past the 24 bytes that model_descriptor maps, so it is resolved again through
    // the section.
    ORV_TRY(const std::uint64_t newline_at, d.section.offset_at(descriptor, kGlyphNewlineVertexAt, 1));
    if (newline_at >= exe.size()) return Error{"Font descriptor outside the executable"};
    out.newline_vertex = exe[static_cast<std::size_t>(newline_at)];
    if (out.newline_vertex >= vertices) return Error{"The font's newline vertex is out of range."};

    if (end < block_start) return Error{"Glyph program block outside the executable"};
    const Bytes block = slice(exe, block_start, end);
    out.block.assign(block.begin(), block.end());
    out.source_offset = block_start;
    out.vertex_count = vertices;
    out.scale = scale;
    return out;
}

}  // namespace orv_convert::embedded
