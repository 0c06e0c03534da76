// Fuzzes the bytecode walkers on arbitrary code: the input is the blob of an image whose
// mission table starts it, with every aligned word that reads as a valid pointer (or 0)
// relocated; the first byte picks the mission count.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/image.hpp"

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orv_core::script::Image;
    if (size < 4) return 0;
    const std::span<const std::uint8_t> blob(data, size);
    constexpr std::uint32_t kStatics = 4;
    std::set<std::uint32_t> relocations;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        const std::uint32_t w = orv_core::le::u32(blob, at);
        const bool valid = w == 0 || ((w & 0x80000000u) ? (w & 0x7FFFFFFFu) < kStatics
                                                        : (w & 0x40000000u) && (w & 0x3FFFFFFFu) < size);
        if (valid) relocations.insert(static_cast<std::uint32_t>(at));
    }
    const std::uint32_t missions = 1 + data[0] % 4;
    auto image = Image::from_bytes(Image::encode(blob, 0, missions, kStatics, relocations));
    if (!image) return 0;
    for (std::uint32_t n = 0; n < missions; ++n)
        if (auto m = image->mission_struct(n)) (void)image->reachable_states(*m);
    for (std::uint32_t pos = 0; pos < size && pos < 256; ++pos) {
        (void)image->skip_expression(pos);
        (void)image->skip_statement(pos);
        (void)image->skip_statements(pos);
    }
    return 0;
}
