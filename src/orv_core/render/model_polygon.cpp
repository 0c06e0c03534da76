#include "orv_core/render/model_polygon.hpp"

#include "orv_core/base/format.hpp"

namespace orv_core::model_polygon {

namespace {

// Extra bytes after the segment word, by kind k = high byte >> 1 (k = 0 is the terminator).
constexpr std::size_t kExtraBytes[7] = {0, 4, 2, 0, 2, 0, 2};

}  // namespace

Result<std::vector<Segment>> decode_segments(std::span<const std::uint8_t> bytes, std::uint32_t vertex_count) {
    const Error overrun{"Polygon segments run past their declared length."};
    if (bytes.size() < 2) return overrun;
    std::vector<Segment> out;
    std::size_t p = 0;
    for (;;) {
        const std::uint8_t lo = bytes[p], hi = bytes[p + 1];
        if (hi > 13) {
            // The DOS engine indexes its segment handler table with the high byte; the
            // table's label names it in the text.
            return Error{format("Polygon segment word {:#06x} indexes outside DATA_007817.",
                                static_cast<std::uint16_t>(lo | hi << 8))};
        }
        const unsigned k = hi >> 1;
        if (k == 0) {
            if (p + 2 == bytes.size()) return out;
            return Error{"Polygon segment terminator does not end the declared length."};
        }
        const std::size_t n = kExtraBytes[k];
        if (p + 2 + n > bytes.size()) return overrun;
        const std::uint8_t* e = bytes.data() + p + 2;
        Segment s;
        std::array<std::uint8_t, 4> checked{};
        std::size_t check_count = 0;
        switch (k) {
            case 1:
                s = {SegmentKind::Curve, {e[1], e[2], e[0], e[3]}};
                checked = s.operands;
                check_count = 4;
                break;
            case 2:
                s = {SegmentKind::Edge, {lo, e[0], 0, 0}};
                checked = s.operands;
                check_count = 2;
                break;
            case 3:
                s = {SegmentKind::LineTo, {lo, 0, 0, 0}};
                checked = s.operands;
                check_count = 1;
                break;
            case 4:
                s = {SegmentKind::CurveTo, {e[0], lo, e[1], 0}};
                checked = s.operands;
                check_count = 3;
                break;
            case 5:
                s = {SegmentKind::Close, {}};
                break;
            default:
                s = {SegmentKind::Circle, {lo, e[0], e[1], 0}};
                checked = s.operands;
                check_count = 1;
                break;
        }
        for (std::size_t i = 0; i < check_count; ++i) {
            if (checked[i] >= 128 || checked[i] >= vertex_count)
                return Error{"Polygon segment references external/out-of-range vertex."};
        }
        out.push_back(s);
        p += 2 + n;
        if (bytes.size() - p < 2) return overrun;
    }
}

}  // namespace orv_core::model_polygon
