// The DOS executable's DATA section: the PE checks that find the one section named DATA,
// the mapping of an address of the DOS game's address space (an RVA) and a length to a
// file offset over the section's file-backed bytes, and the bounded little-endian readers
// that every table decoder of this folder reads the executable through. Also the result
// record that most table decoders return.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_convert::embedded {

using Bytes = std::span<const std::uint8_t>;

// The largest executable that is examined (8 MiB).
inline constexpr std::uint64_t kMaxExecutableBytes = 8 * 1024 * 1024;

struct DataSection {
    std::uint64_t file_offset = 0;  // the section's raw data in the file
    std::uint64_t file_size = 0;    // its raw size: only these bytes can be mapped
    std::uint32_t image_base = 0;
    std::uint32_t rva = 0;          // the section's virtual address

    static orv_core::Result<DataSection> parse(Bytes exe);

    // The file offset of `length` bytes at `rva`; all of them lie in the section's file data.
    orv_core::Result<std::uint64_t> offset(std::uint32_t rva, std::uint64_t length) const;
    // As `offset` for the address `rva + plus`, the sum taken without wrapping (an address
    // past 32 bits is outside the section).
    orv_core::Result<std::uint64_t> offset_at(std::uint32_t rva, std::uint64_t plus, std::uint64_t length) const;

    // The RVA a stored pointer (a full virtual address) names; none below the image base.
    std::optional<std::uint32_t> rva_of(std::uint32_t pointer) const;
};

orv_core::Result<std::uint16_t> word(Bytes bytes, std::uint64_t offset);
orv_core::Result<std::uint32_t> dword(Bytes bytes, std::uint64_t offset);
orv_core::Result<Bytes> range(Bytes bytes, std::uint64_t offset, std::uint64_t length);

// count * record_bytes, saturated at the largest 64-bit number (which no mapping accepts).
std::uint64_t table_length(std::uint64_t count, std::uint64_t record_bytes);

// The position of the first zero byte at or after `from` among at most `limit` bytes,
// none when the limit or the end of the bytes comes first.
std::optional<std::uint64_t> find_nul(Bytes bytes, std::uint64_t from, std::uint64_t limit);

// The result of a table decoder: the payload and the file offset it was read from.
struct EmbeddedTable {
    std::vector<std::uint8_t> bytes;
    std::uint64_t source_offset = 0;
};

}  // namespace orv_convert::embedded
