// Line and curve drawing of the 3D view. `draw_line` steps a line between two packed
// points in 16.16 with the slope truncated toward zero, setting both ends; it does no
// clipping, so its caller hands it only lines whose ends are inside the frame.
// `draw_curve` flattens a cubic Bezier and draws its edges clipped to the view. Both hand
// their pixels to the caller's writer, `writer(row, column)`.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_polygon.hpp"
#include "orv_core/render/model_thruster.hpp"

#include <algorithm>
#include <cstdint>

namespace orv_core::model_line {

template <class Writer>
void draw_line(std::uint32_t a, std::uint32_t b, Writer&& writer) {
    using model_polygon::column;
    using model_polygon::row;
    if (row(a) == row(b)) {
        const std::int32_t from = std::min(column(a), column(b)), to = std::max(column(a), column(b));
        for (std::int32_t c = from; c <= to; ++c) writer(row(a), c);
        return;
    }
    const std::uint32_t t = row(a) < row(b) ? a : b;
    const std::uint32_t e = row(a) < row(b) ? b : a;
    const std::int32_t top = row(t), bottom = row(e);
    std::int32_t x = fixed::shl32(column(t), 16);
    const std::int32_t slope = fixed::div_trunc(fixed::shl32(column(e) - column(t), 16), bottom - top);
    if (slope < -65536) {
        // More than a column per row, going left: each row's run ends left of the last.
        writer(top, column(t));
        for (std::int32_t r = top; r < bottom; ++r) {
            const std::int32_t next = fixed::wrapping_add(x, slope);
            for (std::int32_t c = fixed::sar32(next, 16); c < fixed::sar32(x, 16); ++c) writer(r + 1, c);
            x = next;
        }
    } else if (slope > 65536) {
        // Going right: each row's run starts where the last ended; the bottom row runs on
        // to the end.
        for (std::int32_t r = top; r < bottom; ++r) {
            const std::int32_t next = fixed::wrapping_add(x, slope);
            for (std::int32_t c = fixed::sar32(x, 16); c < fixed::sar32(next, 16); ++c) writer(r, c);
            x = next;
        }
        for (std::int32_t c = fixed::sar32(x, 16); c <= column(e); ++c) writer(bottom, c);
    } else {
        for (std::int32_t r = top; r < bottom; ++r) {
            writer(r, fixed::sar32(x, 16));
            x = fixed::wrapping_add(x, slope);
        }
        writer(bottom, column(e));
    }
}

// Draws a cubic Bezier (four packed points) flattened into straight edges, all but the
// short closing one; an edge with one end outside the view is clipped toward the other,
// one with both outside is skipped, and only pixels of columns 0..319 and rows from 0
// reach the writer (which applies its own height).
template <class Writer>
Result<void> draw_curve(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4, Writer&& writer) {
    using model_polygon::column;
    using model_polygon::row;
    auto inside = [](std::uint32_t p) { return column(p) >= 0 && column(p) <= 319 && row(p) >= 0 && row(p) <= 157; };
    const auto edges = model_polygon::curve_edges(p1, p2, p3, p4);
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        std::uint32_t a = edges[i].from, b = edges[i].to;
        const bool ia = inside(a), ib = inside(b);
        if (!ia && !ib) continue;
        if (!ia) ORV_TRY_VOID(model_thruster::clip_toward(a, b));
        if (!ib) ORV_TRY_VOID(model_thruster::clip_toward(b, a));
        draw_line(a, b, [&](std::int32_t r, std::int32_t c) {
            if (c >= 0 && c <= 319 && r >= 0) writer(r, c);
        });
    }
    return {};
}

}  // namespace orv_core::model_line
