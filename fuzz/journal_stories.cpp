// Fuzzes the story table reader; the stored form is canonical, so an accepted table must
// encode back to the very same bytes.
#include "orv_core/text/journal.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::journal;
    auto stories = decode_stories(std::span(data, size));
    if (!stories) return 0;
    auto bytes = encode_stories(*stories);
    if (!bytes || !std::equal(bytes->begin(), bytes->end(), data, data + size)) std::abort();
    return 0;
}
