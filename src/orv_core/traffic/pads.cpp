#include "orv_core/traffic/pads.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::pads {
namespace {

using namespace orv_core::fixed;

// The first of a port's eight consecutive pad entries, by its type letter; letters below
// 'S' share one block and every other letter another.
struct PortBlock {
    std::uint8_t letter;
    std::size_t first;
};
constexpr PortBlock kNamedBlocks[] = {
    {'V', 0},
    {'Y', 2},
    {'U', 4},
};
constexpr std::size_t kBelowSBlock = 6;
constexpr std::size_t kOtherBlock = 10;

std::size_t first_entry(std::uint8_t letter) {
    for (const auto& b : kNamedBlocks)
        if (b.letter == letter) return b.first;
    return letter < 'S' ? kBelowSBlock : kOtherBlock;
}

}  // namespace

Result<Pads> Pads::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) return Error{format("pad tables must be {} bytes, not {}", kSize, bytes.size())};
    Pads p;
    std::copy(bytes.begin(), bytes.end(), p.bytes.begin());
    return p;
}

std::array<std::int32_t, 3> Pads::entry(std::size_t entry) const {
    const std::size_t at = entry * 12;
    return {le::i32(bytes, at), le::i32(bytes, at + 4), le::i32(bytes, at + 8)};
}

Result<Offset> Pads::offset(std::uint8_t letter, std::uint16_t index, const Orientation& orientation) const {
    if (index > kMaxPad) return Error{format("bay {} exceeds F880's maximum of {}", index, kMaxPad)};
    const auto pad = entry(first_entry(letter) + index);
    Offset out{};
    for (std::size_t j = 0; j < 3; ++j) {
        // Each 1.31 product in 64 bits, the sum held in a 32-bit register, then scaled
        // by 2^10 into system coordinates, as the DOS engine does.
        i32 sum = 0;
        for (std::size_t axis = 0; axis < 3; ++axis)
            sum = wrapping_add(sum, low32(mul_wide(pad[axis], orientation[axis][j]) >> 31));
        out[j] = static_cast<std::int64_t>(shl32(sum, 10));
    }
    return out;
}

Result<Offset> Pads::position(std::uint8_t letter, std::uint16_t index, const Orientation& orientation,
                              bool has_pads) const {
    if (!has_pads) return Offset{0, 0, -1};
    return offset(letter, index, orientation);
}

}  // namespace orv_core::pads
