/*
 * Turns the mission script region into an image that holds no absolute addresses.
 * decode_mission_scripts copies the region, takes the positions of its pointers from
 * base_relocations, and replaces each with a tagged offset or index. The packed image is then
 * parsed back, and walk_missions steps through the reachable states so that a malformed script is
 * refused here. The edits are made in the copy, and a failure at any step returns an error instead
 * of a partial table.
 */
#include "orv_convert/embedded/mission_scripts.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/image.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint16_t kMinOptionalHeader = 144;  // up to the base-relocation directory entry
// Counted from the PE signature. The optional header starts 24 bytes in, so the entry lies 136
// bytes into it, and its 8 bytes end at the 144 required above.
constexpr std::uint64_t kRelocationDirectoryAt = 160;
constexpr std::uint64_t kSectionHeaderBytes = 40;
// The top bits tell the two pointer kinds apart and the rest is the payload: a byte offset into
// the region here, a word index for statics below.
constexpr std::uint32_t kBlobPointer = 0x40000000;
constexpr std::uint32_t kStaticPointer = 0x80000000;

// Walks every mission's reachable states: each state's entry code and each condition's
// expression and statements, so that only scripts the engine can step through are kept.
Result<void> walk_missions(const orv_core::script::Image& image) {
    // The walk discards what it visits; it matters only whether some step fails.
    for (std::uint32_t m = 0; m < image.mission_count(); ++m) {
        ORV_TRY(const orv_core::script::MissionStruct mission, image.mission_struct(m));
        auto states = image.reachable_states(mission);
        if (!states) return Error{format("mission {}: {}", m, states.error().text)};
        for (std::int32_t s : *states) {
            ORV_TRY(const std::uint32_t record, image.state(mission, s));
            ORV_TRY(const std::optional<std::uint32_t> entry, image.entry(record));
            // A state may have no entry code, which is not an error.
            if (entry) {
                auto walked = image.skip_statements(*entry);
                if (!walked) return Error{format("mission {} entry: {}", m, walked.error().text)};
            }
            ORV_TRY(const std::uint32_t conditions, image.conditions(record));
            for (std::uint32_t c = 0; c < conditions; ++c) {
                ORV_TRY(const std::uint32_t expression, image.condition(record, c));
                // The result is the position after the expression, where the condition's
                // statements begin.
                auto body = image.skip_expression(expression);
                if (!body) return Error{format("mission {} condition: {}", m, body.error().text)};
                auto walked = image.skip_statements(*body);
                if (!walked) return Error{format("mission {} condition body: {}", m, walked.error().text)};
            }
        }
    }
    return {};
}

}  // namespace

Result<std::set<std::uint64_t>> base_relocations(Bytes exe) {
    // The dword at 0x3C holds the PE header's file offset; the section count and the optional
    // header's size are then read relative to it.
    ORV_TRY(const std::uint64_t pe, dword(exe, 0x3C));
    ORV_TRY(const std::uint16_t sections, word(exe, pe + 6));
    ORV_TRY(const std::uint16_t optional_size, word(exe, pe + 20));
    if (optional_size < kMinOptionalHeader) return Error{"PE optional header has no relocation directory"};
    ORV_TRY(const std::uint32_t directory_rva, dword(exe, pe + kRelocationDirectoryAt));
    ORV_TRY(const std::uint32_t directory_size, dword(exe, pe + kRelocationDirectoryAt + 4));

    std::optional<std::uint64_t> directory_at;
    // The section table follows the optional header directly; 24 is the 4-byte signature plus the
    // 20-byte file header.
    const std::uint64_t table = pe + 24 + optional_size;
    for (std::uint64_t i = 0; i < sections; ++i) {
        ORV_TRY(const Bytes header, range(exe, table + kSectionHeaderBytes * i, kSectionHeaderBytes));
        const std::uint32_t virtual_size = orv_core::le::u32(header, 8);
        const std::uint32_t virtual_address = orv_core::le::u32(header, 12);
        const std::uint32_t raw_size = orv_core::le::u32(header, 16);
        const std::uint32_t raw_pointer = orv_core::le::u32(header, 20);
        // The larger of the two sizes counts as the section's extent, and the 64-bit sum is capped
        // so that a huge size cannot wrap.
        const std::uint64_t end = std::min(std::uint64_t{virtual_address} + std::max(virtual_size, raw_size), kMax32);
        if (directory_rva >= virtual_address && directory_rva < end)
            directory_at = std::uint64_t{directory_rva} - virtual_address + raw_pointer;
    }
    if (!directory_at) return Error{"PE relocation directory is outside every section"};
    if (*directory_at > std::numeric_limits<std::uint64_t>::max() - directory_size)
        return Error{"PE relocation size overflow"};
    ORV_TRY(const Bytes directory, range(exe, *directory_at, directory_size));

    std::set<std::uint64_t> relocated;
    std::uint64_t pos = 0;
    // The block check below keeps pos within the directory, so this unsigned subtraction cannot
    // wrap. A tail shorter than a block header is ignored.
    while (directory.size() - pos >= 8) {
        const std::uint32_t page = orv_core::le::u32(directory, pos);
        const std::uint32_t block = orv_core::le::u32(directory, pos + 4);
        if (block == 0) break;
        // The size includes the 8-byte header, so a smaller value would make block - 8 wrap. A
        // block of 12 bytes holds (12 - 8) / 2 = 2 entries.
        if (block < 8 || block > directory.size() - pos) return Error{"bad PE relocation block"};
        for (std::uint64_t e = 0; e < (block - 8) / 2; ++e) {
            const std::uint16_t entry = orv_core::le::u16(directory, pos + 8 + 2 * e);
            const unsigned type = entry >> 12;
            if (type == 0) continue;  // padding
            if (type != 3) return Error{format("unexpected PE relocation type {}", type)};
            // The low 12 bits are the offset within the page: entry 0x3124 in page 0x80000 gives
            // 0x80124. The set keeps the addresses sorted, which the caller's lower_bound relies
            // on.
            relocated.insert(std::uint64_t{page} + (entry & 0x0FFF));
        }
        pos += block;
    }
    return relocated;
}

Result<EmbeddedTable> decode_mission_scripts(Bytes exe, std::uint32_t start, std::uint32_t table, std::uint64_t count,
                                             std::uint32_t static_start, std::uint32_t static_count) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    // Dividing instead of multiplying keeps the test itself from overflowing; past it, the table's
    // end fits 32 bits.
    if (count > (kMax32 - table) / 4) return Error{"mission script table overflow"};
    // The region runs through the end of the mission table, so relocated pointers inside the table
    // are rewritten too.
    const std::uint64_t end = table + 4 * count;
    if (end < start) return Error{"mission scripts end before they start"};
    ORV_TRY(const std::uint64_t region_at, section.offset(start, end - start));
    const Bytes source = exe.subspan(static_cast<std::size_t>(region_at), static_cast<std::size_t>(end - start));
    std::vector<std::uint8_t> region(source.begin(), source.end());

    ORV_TRY(const std::set<std::uint64_t> relocated, base_relocations(exe));
    const std::uint64_t statics_end = std::uint64_t{static_start} + 4ull * static_count;
    std::set<std::uint32_t> offsets;
    for (auto it = relocated.lower_bound(start); it != relocated.end() && *it < end; ++it) {
        const std::uint64_t r = *it;
        // A pointer is 4 bytes wide, so one that starts at end - 3 or later would be read and
        // written past the copy.
        if (r + 4 > end) return Error{format("relocation at {:#x} straddles the script region", r)};
        const auto at = static_cast<std::size_t>(r - start);
        const std::uint32_t value = orv_core::le::u32(region, at);
        const auto target = section.rva_of(value);
        if (!target) return Error{format("script pointer at {:#x} is not an address", r)};
        const std::uint64_t t = *target;
        std::uint32_t rewritten = 0;
        // With start 0x80190, a target of 0x80200 becomes 0x40000070. With static_start 0x20AD80,
        // a target of 0x20AD88 becomes 0x80000002. A static target must be word-aligned because it
        // is stored as an index, and any other target is refused.
        if (t >= start && t < end)
            rewritten = kBlobPointer | static_cast<std::uint32_t>(t - start);
        else if (t >= static_start && t < statics_end && t % 4 == 0)
            rewritten = kStaticPointer | static_cast<std::uint32_t>((t - static_start) / 4);
        else
            return Error{format("script pointer at {:#x} goes to {:#x}", r, t)};
        orv_core::le::set_u32(region, at, rewritten);
        // The encoder receives these positions along with the region, so a rewritten word must be
        // recorded here as well.
        offsets.insert(static_cast<std::uint32_t>(at));
    }

    std::vector<std::uint8_t> image = orv_core::script::Image::encode(
        region, table - start, static_cast<std::uint32_t>(count), static_count, offsets);
    // The parse applies the engine's corrections; the image is stored as the DOS game has it.
    ORV_TRY(const orv_core::script::Image parsed, orv_core::script::Image::from_bytes(image));
    ORV_TRY_VOID(walk_missions(parsed));
    // The offset returned is that of the original region in the file, not of anything inside the
    // image.
    return EmbeddedTable{std::move(image), region_at};
}

}  // namespace orv_convert::embedded
