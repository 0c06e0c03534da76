// Polygon outlines of model programs: the segment list that a polygon command carries
// (straight edges, cubic Bezier curves and circles over the model's own vertices, closed
// by a terminator word) and its decoder.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_polygon {

enum class SegmentKind : std::uint8_t { Curve = 0, Edge = 1, LineTo = 2, CurveTo = 3, Close = 4, Circle = 5 };

// A kind and four operand bytes (vertex numbers, a normal number or a radius byte):
// Curve: start, end, control 1, control 2; Edge: from, to; LineTo: to; CurveTo: end,
// control 1, control 2; Close: none; Circle: centre, normal number, radius byte.
struct Segment {
    SegmentKind kind = SegmentKind::Close;
    std::array<std::uint8_t, 4> operands{};
    bool operator==(const Segment&) const = default;
};

// Decodes the segment bytes of one polygon command against the model's own vertex count.
Result<std::vector<Segment>> decode_segments(std::span<const std::uint8_t> bytes, std::uint32_t vertex_count);

}  // namespace orv_core::model_polygon
