/*
 * Collects bytes at DATA-section addresses and turns them into a small PE32 file image. The put
 * family funnels into one checked write on two parallel arrays, the bytes and a flag per byte
 * telling whether it was written, while allocate moves a separate heap mark forward and
 * relocations gather in an ordered set. The final write is const: it works out the file layout,
 * then fills a zeroed buffer, so the image can be extended and written again.
 */
#include "support/exe/pe_image.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace orv_test::exe {

namespace {

constexpr std::uint32_t kPeHeaderAt = 0x80;
constexpr std::uint16_t kOptionalHeaderBytes = 224;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
// The headers end at 0x80 + 24 + 224 + 2 * 40 = 0x1C8, so they fit below this offset, which is
// itself a multiple of the file alignment.
constexpr std::uint32_t kHeadersBytes = 0x400;      // headers, then DATA's raw data
constexpr std::uint32_t kDataVirtualSlack = 0x1000; // DATA's virtual size runs past its file data

// Works for any non-zero alignment, not just powers of two: align_up(0x634, 0x200) is 0x800, and a
// value already aligned stays as it is.
std::uint64_t align_up(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

void set_u16(Bytes& b, std::uint64_t at, std::uint16_t v) { orv_core::le::set_u16(b, static_cast<std::size_t>(at), v); }
void set_u32(Bytes& b, std::uint64_t at, std::uint32_t v) { orv_core::le::set_u32(b, static_cast<std::size_t>(at), v); }

// The name must fit in 8 bytes, or the virtual size would overwrite its end. Shorter names and the
// fields skipped here rely on the buffer being zeroed beforehand.
void section_header(Bytes& b, std::uint64_t at, std::string_view name, std::uint32_t virtual_size,
                    std::uint32_t virtual_address, std::uint32_t raw_size, std::uint32_t raw_pointer,
                    std::uint32_t characteristics) {
    std::copy(name.begin(), name.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    set_u32(b, at + 8, virtual_size);
    set_u32(b, at + 12, virtual_address);
    set_u32(b, at + 16, raw_size);
    set_u32(b, at + 20, raw_pointer);
    set_u32(b, at + 36, characteristics);
}

}  // namespace

// For RVAs 0x1004, 0x1010 and 0x2008 this gives page 0x1000 with entries 0x3004 and 0x3010, then
// page 0x2000 with 0x3008 and a padding entry; both blocks are 12 bytes long. An empty set gives
// no bytes.
Bytes relocation_blocks(const std::set<std::uint32_t>& rvas) {
    std::map<std::uint32_t, std::vector<std::uint16_t>> pages;
    for (std::uint32_t r : rvas) pages[r & ~0xFFFu].push_back(static_cast<std::uint16_t>(0x3000 | (r & 0xFFF)));
    ByteBuilder out;
    for (auto& [page, entries] : pages) {
        if (entries.size() % 2 != 0) entries.push_back(0);  // padding, type 0
        // The size counts the 8-byte block header and the padding entry, so it must be taken after
        // the padding is added.
        out.u32(page).u32(static_cast<std::uint32_t>(8 + 2 * entries.size()));
        for (std::uint16_t e : entries) out.u16(e);
    }
    return out.take();
}

PeImage::PeImage(std::uint32_t data_rva, std::uint32_t heap_rva, std::uint32_t image_base)
    : image_base_(image_base), data_rva_(data_rva), heap_(std::max(heap_rva, data_rva)) {}

orv_core::Result<void> PeImage::put(std::uint32_t rva, std::span<const std::uint8_t> bytes) {
    // Must come before the subtraction, which would wrap round for a lower RVA.
    if (rva < data_rva_) return orv_core::Error{orv_core::format("RVA {:#x} lies below the DATA section", rva)};
    const std::size_t at = rva - data_rva_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t k = at + i;
        // The flag separates a zero that was written from one that only fills a gap: the gap may
        // still take any value.
        if (k < data_.size() && written_[k] && data_[k] != bytes[i])
            return orv_core::Error{orv_core::format("byte at RVA {:#x} written twice: {:#04x}, then {:#04x}",
                                                    rva + i, data_[k], bytes[i])};
    }
    if (data_.size() < at + bytes.size()) {
        data_.resize(at + bytes.size(), 0);
        written_.resize(at + bytes.size(), false);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        data_[at + i] = bytes[i];
        written_[at + i] = true;
    }
    return {};
}

orv_core::Result<void> PeImage::put_u16(std::uint32_t rva, std::uint16_t value) {
    const std::array<std::uint8_t, 2> b = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    return put(rva, b);
}

orv_core::Result<void> PeImage::put_u32(std::uint32_t rva, std::uint32_t value) {
    std::array<std::uint8_t, 4> b{};
    orv_core::le::set_u32(b, 0, value);
    return put(rva, b);
}

orv_core::Result<void> PeImage::put_pointer(std::uint32_t rva, std::uint32_t target) {
    // The relocation is recorded only after the write succeeds, so a refused pointer leaves none
    // behind.
    ORV_TRY_VOID(put_u32(rva, image_base_ + target));
    relocate(rva);
    return {};
}

// Only the heap mark decides the address; bytes placed with put do not move it. The returned range
// is zero but unmarked, so the caller can still fill it. The alignment must not be zero.
std::uint32_t PeImage::allocate(std::size_t size, std::uint32_t align) {
    const auto at = static_cast<std::uint32_t>(align_up(heap_, align));
    heap_ = at + static_cast<std::uint32_t>(size);
    extend_to(heap_);
    return at;
}

orv_core::Result<std::uint32_t> PeImage::put_string(std::span<const std::uint8_t> text) {
    const std::uint32_t at = allocate(text.size() + 1, 1);
    ORV_TRY_VOID(put(at, text));
    const std::array<std::uint8_t, 1> nul = {0};
    ORV_TRY_VOID(put(at + static_cast<std::uint32_t>(text.size()), nul));
    return at;
}

void PeImage::extend_to(std::uint32_t rva) {
    if (rva <= data_end()) return;
    data_.resize(rva - data_rva_, 0);
    written_.resize(data_.size(), false);
}

PeFile PeImage::write() const {
    const Bytes blocks = relocation_blocks(relocations_);
    PeFile f;
    f.pe_header = kPeHeaderAt;
    f.optional_header = kPeHeaderAt + 24;
    f.section_table = f.optional_header + kOptionalHeaderBytes;
    f.data = kHeadersBytes;
    // At least one byte, so that DATA has file data even when nothing was placed; that byte stays
    // zero.
    f.data_size = std::max<std::size_t>(data_.size(), 1);
    f.relocations = align_up(f.data + f.data_size, kFileAlignment);
    f.relocations_size = static_cast<std::uint32_t>(blocks.size());
    const auto data_virtual = static_cast<std::uint32_t>(f.data_size) + kDataVirtualSlack;
    // With DATA at 0x1000 and 0x234 bytes of data, the virtual size is 0x1234, its end 0x2234, and
    // .reloc starts at 0x3000.
    const auto reloc_rva =
        static_cast<std::uint32_t>(align_up(std::uint64_t{data_rva_} + data_virtual, kSectionAlignment));

    Bytes& b = f.bytes;
    // Everything not set below stays zero, including the two bytes after "PE" and the gap before
    // the relocations.
    b.assign(f.relocations + blocks.size(), 0);
    b[0] = 'M';
    b[1] = 'Z';
    set_u32(b, 0x3C, kPeHeaderAt);

    const std::uint64_t pe = f.pe_header;
    b[pe] = 'P';
    b[pe + 1] = 'E';
    set_u16(b, pe + 4, 0x014C);
    set_u16(b, pe + 6, 2);
    set_u16(b, pe + 20, kOptionalHeaderBytes);
    set_u16(b, pe + 22, 0x010E);  // executable, 32-bit, relocations kept

    const std::uint64_t opt = f.optional_header;
    set_u16(b, opt, 0x010B);
    set_u32(b, opt + 28, image_base_);
    set_u32(b, opt + 32, kSectionAlignment);
    set_u32(b, opt + 36, kFileAlignment);
    const auto image_size = align_up(std::uint64_t{reloc_rva} + blocks.size(), kSectionAlignment);
    set_u32(b, opt + 56, static_cast<std::uint32_t>(image_size));
    set_u32(b, opt + 60, kHeadersBytes);
    set_u32(b, opt + 92, 16);  // data directories
    // The directories start at +96 with 8 bytes each, so the sixth, base relocations, lies at 96 +
    // 5 * 8 = 136.
    set_u32(b, opt + 136, reloc_rva);
    set_u32(b, opt + 140, f.relocations_size);

    section_header(b, f.section_table, "DATA", data_virtual, data_rva_, static_cast<std::uint32_t>(f.data_size),
                   static_cast<std::uint32_t>(f.data), 0xC0000040);
    section_header(b, f.section_table + 40, ".reloc", f.relocations_size, reloc_rva, f.relocations_size,
                   static_cast<std::uint32_t>(f.relocations), 0x42000040);

    std::copy(data_.begin(), data_.end(), b.begin() + static_cast<std::ptrdiff_t>(f.data));
    std::copy(blocks.begin(), blocks.end(), b.begin() + static_cast<std::ptrdiff_t>(f.relocations));
    return f;
}

}  // namespace orv_test::exe
