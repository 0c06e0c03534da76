/*
 * Finds the DATA section of a PE executable and turns addresses into file offsets that are known
 * to lie inside the file. `parse` reads the headers through the bounded readers and records the
 * section's place once its raw bytes are proven to be within the file. The mapping methods rely on
 * that proof and compare only with the section's own bounds. They take no file bytes, so an offset
 * holds only for the executable that was parsed.
 */
#include "orv_convert/embedded/data_section.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint16_t kMz = 0x5A4D;
constexpr std::uint64_t kPeOffsetAt = 0x3C;
constexpr std::uint16_t kI386 = 0x014C;
constexpr std::uint16_t kPe32 = 0x010B;
constexpr std::uint16_t kMaxSections = 96;
constexpr std::uint16_t kMinOptionalHeader = 96;
constexpr std::uint64_t kSectionHeaderBytes = 40;
constexpr std::array<std::uint8_t, 8> kDataName = {'D', 'A', 'T', 'A', 0, 0, 0, 0};

const Error kNotMzPe{"expected a bounded MZ/PE executable"};

}  // namespace

Result<std::uint16_t> word(Bytes bytes, std::uint64_t offset) {
    ORV_TRY(Bytes b, range(bytes, offset, 2));
    return orv_core::le::u16(b, 0);
}

Result<std::uint32_t> dword(Bytes bytes, std::uint64_t offset) {
    ORV_TRY(Bytes b, range(bytes, offset, 4));
    return orv_core::le::u32(b, 0);
}

// The other readers and the header checks go through here. A length of 0 is accepted up to and
// including the end of the bytes.
Result<Bytes> range(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
    // Tested before the sum is formed, because a wrapped sum could look small and pass the next
    // check.
    if (offset > kMax64 - length) return Error{"PE range overflow"};
    if (offset + length > bytes.size())
        return Error{orv_core::format("truncated PE range at {:#x}, length {}", offset, length)};
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::uint64_t table_length(std::uint64_t count, std::uint64_t record_bytes) {
    // The zero test keeps the division defined. Saturating rather than wrapping makes an oversized
    // table fail in `offset`, where a wrapped product might fit.
    if (record_bytes != 0 && count > kMax64 / record_bytes) return kMax64;
    return count * record_bytes;
}

std::optional<std::uint64_t> find_nul(Bytes bytes, std::uint64_t from, std::uint64_t limit) {
    if (from >= bytes.size()) return std::nullopt;
    // The limit is cut to the bytes left before it is added, so a huge limit cannot wrap: with 10
    // bytes, `from` 6 and limit 100, the search ends at 10.
    const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), from + std::min(limit, bytes.size() - from));
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(end);
    const auto zero = std::find(first, last, 0);
    if (zero == last) return std::nullopt;
    // The position counts from the start of `bytes`, not from `from`.
    return static_cast<std::uint64_t>(zero - bytes.begin());
}

Result<DataSection> DataSection::parse(Bytes exe) {
    if (exe.size() > kMaxExecutableBytes) return kNotMzPe;
    ORV_TRY(const std::uint16_t mz, word(exe, 0));
    if (mz != kMz) return kNotMzPe;

    // Held in 64 bits, so the small additions to a 32-bit header offset below cannot wrap.
    ORV_TRY(const std::uint64_t pe, dword(exe, kPeOffsetAt));
    ORV_TRY(const Bytes signature, range(exe, pe, 4));
    if (!(signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0))
        return Error{"expected an i386 PE executable"};
    ORV_TRY(const std::uint16_t machine, word(exe, pe + 4));
    if (machine != kI386) return Error{"expected an i386 PE executable"};

    ORV_TRY(const std::uint16_t sections, word(exe, pe + 6));
    ORV_TRY(const std::uint16_t optional_size, word(exe, pe + 20));
    if (sections < 1 || sections > kMaxSections || optional_size < kMinOptionalHeader)
        return Error{"invalid PE section count or optional header size"};

    // The size is at least 96 here, so the fixed reads at 0 and 28 stay inside the span.
    ORV_TRY(const Bytes optional, range(exe, pe + 24, optional_size));
    if (orv_core::le::u16(optional, 0) != kPe32) return Error{"expected a PE32 optional header"};
    const std::uint32_t image_base = orv_core::le::u32(optional, 28);

    const std::uint64_t table_start = pe + 24 + optional_size;
    ORV_TRY(const Bytes table, range(exe, table_start, sections * kSectionHeaderBytes));
    const std::uint64_t table_end = table_start + table.size();

    std::optional<DataSection> found;
    for (std::size_t i = 0; i < sections; ++i) {
        const Bytes header = table.subspan(i * kSectionHeaderBytes, kSectionHeaderBytes);
        // All eight name bytes are compared, padding included, so a longer name such as DATA1 does
        // not match.
        if (!std::equal(kDataName.begin(), kDataName.end(), header.begin())) continue;
        // The loop runs on after a match so that a second DATA section is refused instead of
        // ignored.
        if (found) return Error{"ambiguous PE DATA sections"};
        const std::uint32_t virtual_address = orv_core::le::u32(header, 12);
        const std::uint32_t raw_size = orv_core::le::u32(header, 16);
        const std::uint32_t raw_pointer = orv_core::le::u32(header, 20);
        if (raw_size == 0 || raw_pointer < table_end) return Error{"PE DATA overlaps headers or has no file data"};
        // `offset` never sees the file's length; this check is what keeps its results inside the
        // file.
        ORV_TRY_VOID(range(exe, raw_pointer, raw_size));
        // Keeps the address just past the last file-backed byte within 32 bits.
        if (std::uint64_t{virtual_address} + raw_size > kMax32) return Error{"PE DATA RVA overflow"};
        found = DataSection{raw_pointer, raw_size, image_base, virtual_address};
    }
    if (!found) return Error{"PE DATA section is missing"};
    return *found;
}

// With `rva` 0x1000, `file_offset` 0x400 and `file_size` 0x200, address 0x1010 and length 0x10
// give 0x410. Address 0x11F8 with the same length fails, as 0x1F8 + 0x10 exceeds 0x200.
Result<std::uint64_t> DataSection::offset(std::uint32_t at, std::uint64_t length) const {
    if (at < rva) return Error{"RVA precedes PE DATA"};
    const std::uint64_t delta = at - rva;
    if (delta > kMax64 - length) return Error{"PE DATA range overflow"};
    if (delta + length > file_size) return Error{"RVA refers outside file-backed PE DATA"};
    return file_offset + delta;
}

Result<std::uint64_t> DataSection::offset_at(std::uint32_t at, std::uint64_t plus, std::uint64_t length) const {
    // Subtracting from the maximum cannot wrap, and it makes the narrowing cast below lossless:
    // from 0xFFFFFFF0, a `plus` of 0x10 is refused and 0xF still passes.
    if (plus > kMax32 - at) return Error{"RVA refers outside file-backed PE DATA"};
    return offset(static_cast<std::uint32_t>(at + plus), length);
}

// Only the lower bound is checked, so the result may lie outside the section until `offset`
// accepts it. A pointer equal to the image base gives 0, which differs from none.
std::optional<std::uint32_t> DataSection::rva_of(std::uint32_t pointer) const {
    if (pointer < image_base) return std::nullopt;
    return pointer - image_base;
}

}  // namespace orv_convert::embedded
