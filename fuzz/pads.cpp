// Fuzzes the landing-pad table reader and the pad offsets: the first 216 bytes are the
// table, the next 36 the orientation, the next two the port letter and the pad index.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/traffic/pads.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::pads;
    const std::span<const std::uint8_t> bytes(data, size);
    auto whole = Pads::from_bytes(bytes);
    if (size < Pads::kSize + 38) return 0;
    auto pads = Pads::from_bytes(bytes.first(Pads::kSize));
    if (!pads) return 0;
    Orientation o{};
    for (std::size_t k = 0; k < 9; ++k) o[k / 3][k % 3] = orv_core::le::i32(bytes, Pads::kSize + 4 * k);
    const std::uint8_t letter = data[Pads::kSize + 36];
    const std::uint16_t index = data[Pads::kSize + 37] % 10;
    (void)pads->position(letter, index, o, (index & 1) != 0);
    (void)pads->offset(letter, index, o);
    return 0;
}
