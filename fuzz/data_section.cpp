// Fuzzes the PE checks that find the DATA section, the mapping of addresses onto its file
// data, the bounded readers and the base-relocation reader, on small images (the tables
// themselves are the embedded_tables target's). A mapping the section accepts must lie
// inside the file, and the readers must give exactly the bytes asked for.
#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace orv_convert::embedded;

void check_mapping(Bytes exe, const DataSection& section, std::uint32_t rva, std::uint64_t length) {
    auto at = section.offset(rva, length);
    if (!at) return;
    if (*at > exe.size() || length > exe.size() - *at) std::abort();
    auto bytes = range(exe, *at, length);
    if (!bytes || bytes->size() != length) std::abort();
    if (length >= 4 && !dword(exe, *at)) std::abort();
    if (auto nul = find_nul(exe, *at, length); nul && (*nul < *at || *nul >= *at + length || exe[*nul] != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes exe(data, size);
    (void)base_relocations(exe);
    auto section = DataSection::parse(exe);
    if (!section) return 0;
    const std::uint64_t bytes = section->file_size;
    for (std::uint64_t length : {std::uint64_t{1}, std::uint64_t{4}, bytes, bytes + 1}) {
        check_mapping(exe, *section, section->rva, length);
        check_mapping(exe, *section, section->rva + 1, length);
        check_mapping(exe, *section, static_cast<std::uint32_t>(section->rva + bytes - 1), length);
        check_mapping(exe, *section, section->rva - 1, length);
    }
    if (auto at = section->offset_at(section->rva, bytes, 1); at) std::abort();  // one past the file data
    if (std::uint64_t{section->image_base} + section->rva <= 0xFFFFFFFFu) {
        auto rva = section->rva_of(section->image_base + section->rva);
        if (!rva || *rva != section->rva) std::abort();
    }
    return 0;
}
