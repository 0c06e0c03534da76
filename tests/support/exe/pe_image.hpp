// A writer of small PE32 i386 images for the tests of the executable decoders: an MZ
// header, the PE header with a 224-byte optional header (image base at +28, the
// base-relocation directory at PE header +160/+164), a section table of two sections, the
// raw data of the one section named DATA right after the headers, and a `.reloc` section
// holding the base relocations (type 3 entries, blocks padded with a type 0 entry).
//
// Bytes are placed at RVAs of the DATA section. Every byte may be written once; writing it
// again with another value is refused, so two tables that overlap must agree on the bytes
// they share. Nothing of it comes from any real executable.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace orv_test::exe {

inline constexpr std::uint32_t kImageBase = 0x00400000;

// Where the parts of a written image lie in its file.
struct PeFile {
    Bytes bytes;
    std::uint64_t pe_header = 0;        // "PE\0\0"
    std::uint64_t optional_header = 0;  // PE header + 24
    std::uint64_t section_table = 0;    // DATA's header first, then .reloc's
    std::uint64_t data = 0;             // DATA's raw data
    std::uint64_t data_size = 0;
    std::uint64_t relocations = 0;      // the base-relocation directory (.reloc's raw data)
    std::uint32_t relocations_size = 0;
};

class PeImage {
public:
    // The DATA section starts at `data_rva`; memory handed out by `allocate` starts at
    // `heap_rva` (at least `data_rva`).
    explicit PeImage(std::uint32_t data_rva, std::uint32_t heap_rva = 0, std::uint32_t image_base = kImageBase);

    // Writes bytes at an RVA of the DATA section. A byte written before with another value
    // (or an RVA below the section) is refused with a message naming the RVA; then nothing
    // of the call is written.
    orv_core::Result<void> put(std::uint32_t rva, std::span<const std::uint8_t> bytes);
    orv_core::Result<void> put_u16(std::uint32_t rva, std::uint16_t value);
    orv_core::Result<void> put_u32(std::uint32_t rva, std::uint32_t value);
    // A pointer: the image base plus `target`, with a base relocation.
    orv_core::Result<void> put_pointer(std::uint32_t rva, std::uint32_t target);
    // A base relocation for a word written otherwise.
    void relocate(std::uint32_t rva) { relocations_.insert(rva); }

    // `size` bytes of free memory after everything handed out so far, aligned.
    std::uint32_t allocate(std::size_t size, std::uint32_t align = 4);
    // Bytes and a zero byte, in freshly allocated memory; their RVA.
    orv_core::Result<std::uint32_t> put_string(std::span<const std::uint8_t> text);

    // Makes the section's file data run at least up to `rva` (unwritten bytes are zero).
    void extend_to(std::uint32_t rva);

    std::uint32_t image_base() const { return image_base_; }
    std::uint32_t data_rva() const { return data_rva_; }
    std::uint32_t data_end() const { return data_rva_ + static_cast<std::uint32_t>(data_.size()); }
    const std::set<std::uint32_t>& relocations() const { return relocations_; }

    PeFile write() const;

private:
    std::uint32_t image_base_;
    std::uint32_t data_rva_;
    std::uint32_t heap_;
    Bytes data_;
    std::vector<bool> written_;
    std::set<std::uint32_t> relocations_;
};

// The base-relocation blocks of a set of RVAs: per 4 KiB page the page RVA, the block size
// and one type-3 entry per RVA, padded to a multiple of 4 bytes with a type-0 entry.
Bytes relocation_blocks(const std::set<std::uint32_t>& rvas);

}  // namespace orv_test::exe
