// Polygon outlines of model programs: the segment list that a polygon command carries
// (straight edges, cubic Bezier curves and circles over the model's own vertices, closed
// by a terminator word) and its decoder; the outliner that turns a polygon into an
// outline queue the way the DOS engine's polygon routine F1726 does, near-plane cuts and
// abandonment included; and the flattening of a queue into straight screen edges. The
// near-plane point, the circle projector and the curve flattener are shared with the
// fillers, the thruster flames and the beams.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::model_polygon {

// A packed screen point: the row in the high 16 bits, the column in the low 16, both
// signed.
constexpr std::uint32_t pack(std::int32_t column, std::int32_t row) {
    return (static_cast<std::uint32_t>(row) << 16) | (static_cast<std::uint32_t>(column) & 0xFFFF);
}
constexpr std::int32_t column(std::uint32_t point) { return static_cast<std::int16_t>(point & 0xFFFF); }
constexpr std::int32_t row(std::uint32_t point) { return static_cast<std::int16_t>(point >> 16); }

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

// One item of an outline queue: a new piece of outline (start, end), a point that the
// outline continues to, or a cubic Bezier (start, two controls, end).
enum class EntryTag : std::uint16_t { Edge = 0, Point = 1, Curve = 2 };

struct Entry {
    EntryTag tag = EntryTag::Edge;
    std::array<std::uint32_t, 4> points{};  // packed screen points; unused ones 0
    bool operator==(const Entry&) const = default;

    static Entry edge(std::uint32_t from, std::uint32_t to) { return {EntryTag::Edge, {from, to, 0, 0}}; }
    static Entry point(std::uint32_t p) { return {EntryTag::Point, {p, 0, 0, 0}}; }
    static Entry curve(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return {EntryTag::Curve, {a, b, c, d}};
    }
};

// A straight screen edge: two packed points, start then end.
struct Edge {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool operator==(const Edge&) const = default;
};

// What the interpreter gives the outliner: the model's 6-byte normal records, the frame
// matrix and the view's size shift (which also scales circle radii).
struct Context {
    std::span<const std::uint8_t> normal_records;
    model_math::Rows frame{};
    std::int32_t size_shift = 0;
};

// The interpreter's resolver: a vertex number to its resolved, projected vertex.
using Resolver = std::function<Result<model_instance::Vertex>(std::uint8_t)>;

struct Outline {
    std::vector<Entry> entries;  // empty when abandoned
    bool abandoned = false;
    bool operator==(const Outline&) const = default;
};

// Outlines one polygon: its decoded segments, the raw segment bytes (for the abandonment
// scan) and the abandon flag of its command.
Result<Outline> run(std::span<const Segment> segments, std::span<const std::uint8_t> bytes, bool abandon,
                    const Context& context, const Resolver& resolver);

// The straight edges of an outline queue, curves flattened.
Result<std::vector<Edge>> edges(std::span<const Entry> entries);

// The forward-difference set-up of a cubic Bezier between packed points: 2^s steps, and
// per axis the 16.16 position and its first, second and third differences.
struct CurveSteps {
    std::uint32_t s = 2;
    std::int32_t x = 0, y = 0;
    std::int32_t dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0, dx3 = 0, dy3 = 0;

    static CurveSteps create(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);
    // One step along the curve.
    void advance();
    // The packed point of the position's integer parts.
    std::uint32_t point() const;
};

// The n + 1 edges of a cubic Bezier flattened in n = 4, 8, 16 or 32 forward-difference
// steps, the last one closing exactly on the end point.
std::vector<Edge> curve_edges(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);

// The packed screen point where the segment from `behind` (depth below 64) to `front`
// crosses depth 64.
std::uint32_t near_point(const model_math::Vec3& behind, const model_math::Vec3& front);

// The eight packed points (two cubic halves) of a circle about a view-space centre with a
// rotated normal and a view-space radius, or none when a point does not project.
std::optional<std::array<std::uint32_t, 8>> circle(const model_math::Vec3& centre, const model_math::Vec3& normal,
                                                   std::int32_t radius);

// The eight packed points of the ellipse c +- a +- b: [c+a, c+a+b, c-a+b, c-a] and
// [c+a, c+a-b, c-a-b, c-a], or none when one of its six points does not project.
std::optional<std::array<std::uint32_t, 8>> circle_points(const model_math::Vec3& c, const model_math::Vec3& a,
                                                          const model_math::Vec3& b);

}  // namespace orv_core::model_polygon
