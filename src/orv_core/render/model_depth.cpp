/*
 * Ranks model points by a cheap distance estimate and parses the commands that say how a block is
 * to be ranked. The two functions share no state: `decode` only reports kind, vertices and length,
 * leaving vertex numbers unchecked against any model.
 */
#include "orv_core/render/model_depth.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::model_depth {

using namespace orv_core::fixed;

std::uint32_t key(const model_math::Vec3& point, std::int32_t shift) {
    const std::int32_t z = point.z;
    if (z <= 0) return 1;
    // Adds an eighth of the sideways distance to the depth: (80, -80, 1000) gives 20 + 1000 =
    // 1020, which shift 5 turns into 4080 and shift 1 into 255.
    const std::int32_t a = sar32(wrapping_add(wrapping_abs(point.x), wrapping_abs(point.y)), 3);
    const auto k = static_cast<std::uint32_t>(wrapping_add(a, z));
    if (shift <= 3) return shr32(k, static_cast<std::uint32_t>(wrapping_sub(3, shift)));
    const auto s = static_cast<std::uint32_t>(shift - 3);
    // This bound keeps bit 31 clear after the shift, leaving that bit to mark coarse keys.
    if (k < shr32(0x80000000u, s)) return shl32(k, s);
    // The coarse form: sorts every such point behind all keys that fit.
    return 0x80000000u | shl32(s, 25) | static_cast<std::uint32_t>(sar32(z, 7));
}

Result<DepthCommand> decode(std::span<const std::uint8_t> bytes) {
    const Error truncated{"Truncated depth-order command."};
    const std::size_t length = bytes.size();
    if (length > 0x4000) return Error{"Depth-order command exceeds the bounded model stream size."};
    if (length < 2) return truncated;
    auto word = [&](std::size_t i) { return le::u16(bytes, 2 * i); };
    const std::uint16_t w = word(0);
    if ((w & 0x1F) != 6) return Error{"Not a depth-order command."};
    DepthCommand c;
    // The cast keeps bits 5 to 12: 0x2046 holds opcode 6, operand 2 and mode 1.
    c.operand = static_cast<std::uint8_t>(w >> 5);
    const unsigned mode = w >> 13;
    switch (mode) {
        case 1:
        case 3: {
            c.kind = mode == 1 ? DepthKind::FarthestOf : DepthKind::NearestOf;
            c.vertices.push_back(c.operand);
            for (std::size_t i = 1;; ++i) {
                if (2 * i + 2 > length) return truncated;
                const std::uint16_t v = word(i);
                c.vertices.push_back(static_cast<std::uint8_t>(v));
                // A high byte of 0xFF continues the list; the ending word still supplies a vertex.
                // Thus 0x2046, 0xFF03, 0x0005 gives vertices 2, 3, 5 and length 6.
                if (v < 0xFF00) {
                    c.length = 2 + 2 * i;
                    return c;
                }
            }
        }
        case 2:
            c.kind = DepthKind::SingleVertex;
            c.length = 2;
            return c;
        case 7:
            if (c.operand == 0xFF) {
                c.kind = DepthKind::Origin;
                c.length = 2;
            } else if (c.operand == 0xFE) {
                c.kind = DepthKind::Farthest;
                c.length = 2;
            } else {
                if (length < 4) return truncated;
                c.kind = DepthKind::Offset;
                c.offset = static_cast<std::int16_t>(word(1));
                // Operand 0xFD means the offset stands without a vertex.
                c.has_vertex = c.operand != 0xFD;
                c.length = 4;
            }
            return c;
        default:  // modes 0, 4, 5 and 6
            c.kind = DepthKind::Close;
            c.length = 2;
            return c;
    }
}

}  // namespace orv_core::model_depth
