// Fuzzes the cockpit picture reader and the PNG encoding that the cache assembly gives
// every picture it accepts: an accepted picture must validate and encode.
#include "orv_convert/media/bmp.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto picture = orv_convert::decode_indexed_bmp(std::span(data, size));
    if (!picture) return 0;
    if (!picture->validate()) std::abort();
    auto png = picture->indexed_png();
    constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!png || png->size() < sizeof kSignature) std::abort();
    if (!std::equal(std::begin(kSignature), std::end(kSignature), png->begin())) std::abort();
    return 0;
}
