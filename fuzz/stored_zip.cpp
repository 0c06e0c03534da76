// Fuzzes the stored-ZIP reader: every entry it lists is looked up and read, whole and cut
// short; a read gives exactly the bytes asked for, and never more than the entry holds.
#include "orv_content/zip/stored_zip.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_content::stored_zip;
    auto reader = Reader::open(std::span(data, size));
    if (!reader) return 0;
    for (std::size_t i = 0; i < reader->size(); ++i) {
        auto entry = reader->entry(i);
        if (!entry) continue;
        for (std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{entry->compressed_size} + 1}) {
            auto bytes = reader->read(i, limit);
            if (bytes && bytes->size() != std::min<std::uint64_t>(limit, entry->compressed_size)) std::abort();
        }
    }
    if (reader->entry(reader->size())) std::abort();
    return 0;
}
