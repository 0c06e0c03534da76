// Beam outlines: a beam command draws a solid of revolution between two model vertices,
// a cylinder or a truncated cone. Each end is an ellipse (its circle in perspective); the
// body joins them and, where the model asks and the normal faces the eye, caps close the
// ends. The result is a list of fills, each an outline queue in the polygon queue format
// with a style word, which the model front flattens and fills like a polygon. The arc
// angle of a beam seen almost along the scene vector is the one floating-point step.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orv_core/render/model_polygon.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::model_beam {

// One fill: an outline queue and its style (0 and 0x100 the two body fills; a cap's lit
// colour as blue << 24 | green << 16 | red << 8 | 1) with an extra word for caps.
struct BeamFill {
    std::vector<model_polygon::Entry> entries;
    std::uint32_t style = 0;
    std::uint16_t extra = 0;
    bool operator==(const BeamFill&) const = default;
};

// An end ellipse: its view-space centre, half-axes u and v, and eight packed points, two
// cubic halves (c+u, c+u+v, c-u+v, c-u) and (c+u, c+u-v, c-u-v, c-u).
struct Ellipse {
    model_math::Vec3 centre{};
    model_math::Vec3 u{};
    model_math::Vec3 v{};
    std::array<std::uint32_t, 8> points{};
    bool operator==(const Ellipse&) const = default;
};

struct BeamResult {
    std::vector<BeamFill> fills;  // body fills first, then cap A, then cap B
    Ellipse a;
    Ellipse b;
    std::uint32_t key = 0;
    bool operator==(const BeamResult&) const = default;
};

// What the interpreter gives: the model's normal records, the instance's lit normals, the
// frame matrix, the view's size and depth shifts and the run's scene vector.
struct Context {
    std::span<const std::uint8_t> normal_records;
    std::span<const model_normals::Normal> lit;
    model_math::Rows frame{};
    std::int32_t size_shift = 0;
    std::int32_t depth_shift = 0;
    model_math::Vec3 scene{};
};

// The beam of one record between resolved vertices A and B; none when it is not drawn.
Result<std::optional<BeamResult>> run(const model_commands::Beam& command, const model_instance::Vertex& a,
                                      const model_instance::Vertex& b, const Context& context);

// The ellipse of a circle of a radius about a view-space centre, across an axis.
std::optional<Ellipse> ellipse(const model_math::Vec3& centre, const model_math::Vec3& axis, std::int32_t radius);

// The arc angle (32,767 standing for pi) that the split body reads from the DOS engine's
// arc tables for Q = -128..127.
Result<std::int32_t> arc_angle(std::int32_t q);

// An outline queue being built, with a pending start: while it is set, the next point
// is written as an edge from it.
class Outline {
public:
    void to(std::uint32_t point);
    void edge(std::uint32_t from, std::uint32_t to);
    void start_at(std::uint32_t point) { pending_ = point; }
    // Moves the queue built so far into a new fill and starts an empty one.
    void fill(std::uint32_t style, std::uint16_t extra, std::vector<BeamFill>& fills);
    std::vector<model_polygon::Entry>& entries() { return entries_; }

private:
    std::vector<model_polygon::Entry> entries_;
    std::optional<std::uint32_t> pending_;
};

// A forward-differencing stepper over one cubic Bezier, as the curve flattener steps.
class Curve {
public:
    static Curve create(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);

    // Writes points until `stop` reaches the remaining count: at least one; stop 0 runs to
    // the end point, a negative stop runs past it.
    void emit(std::int32_t stop, Outline& outline);
    std::uint32_t current() const;
    // 16 - s for a curve of 2^s steps.
    std::uint32_t shift() const;
    std::int32_t remaining() const { return remaining_; }

private:
    model_polygon::CurveSteps steps_;
    std::int32_t remaining_ = 0;
};

}  // namespace orv_core::model_beam
