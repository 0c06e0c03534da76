/*
 * Prepares outlines for the fillers: one routine clips an edge to the view's rows and files its
 * crossing columns in the span table, another sets up a stepped edge for the flat quad, and the
 * last cuts a face at the near depth. The cut yields packed screen points, closed by repeating the
 * first, so neighbouring points form the edges.
 */
#include "orv_core/render/model_fill.hpp"

#include "orv_core/render/model_instance.hpp"

namespace orv_core::model_fill {

using namespace orv_core::fixed;
using model_polygon::column;
using model_polygon::row;

void Spans::edge(std::uint32_t a, std::uint32_t b) {
    const bool a_top = row(a) <= row(b);
    std::int32_t xt = column(a_top ? a : b), top = row(a_top ? a : b);
    std::int32_t xb = column(a_top ? b : a), bottom = row(a_top ? b : a);
    if (top >= kRows || bottom <= 0) return;
    if (bottom > kRows) {
        // Top -10 at column 0 and bottom 10 at column 40 give xt = 40 + 400 / -20 = 20 below. That
        // step reads xb and bottom as this one leaves them, so the order matters.
        xb = static_cast<std::int16_t>(
            wrapping_add(xt, div_trunc(wrapping_mul(kRows - top, xb - xt), bottom - top)));
        bottom = kRows;
    }
    if (top < 0) {
        xt = static_cast<std::int16_t>(wrapping_add(xb, div_trunc(wrapping_mul(xb - xt, bottom), top - bottom)));
        top = 0;
    }
    if (xt < 0 || xt >= kColumns || xb < 0 || xb >= kColumns) wide = true;
    max = std::max(max, bottom);
    min = std::min(min, top);
    // A flat edge has no crossings and would divide by zero below, yet it has already widened the
    // row range.
    if (top == bottom) return;
    const std::int32_t slope = div_trunc(shl32(xb - xt, 16), bottom - top);
    std::int32_t x = shl32(xt, 16);
    for (std::int32_t r = top; r < bottom; ++r) {
        Row& out = rows[static_cast<std::size_t>(r)];
        if (out.count < kCrossings) out.crossings[out.count++] = sar32(x, 16);
        x = wrapping_add(x, slope);
    }
}

FillEdge edge(std::uint32_t from, std::uint32_t to) {
    const std::int32_t dx = column(to) - column(from), dy = row(to) - row(from);
    FillEdge e{shl32(column(from), 16), 0, dy};
    if (dy == 0) {
        e.slope = dx < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
    } else {
        e.slope = div_trunc(shl32(dx, 16), dy);
    }
    return e;
}

std::vector<std::uint32_t> near_outline(std::span<const NearCorner> corners) {
    std::vector<std::uint32_t> out;
    if (corners.size() < 3 || corners.size() > 4) return out;
    auto front = [](const NearCorner& c) { return c.view.z >= model_instance::kNearestDepth; };
    std::array<NearCorner, 4> c{corners[0], corners[1], corners[2], corners[corners.size() - 1]};
    std::size_t first = 0;
    while (first < 4 && !front(c[first])) ++first;
    if (first == 4) return out;
    // Starting on a front corner guarantees a real first point. With A and B in front and C
    // behind, the outline is A, B, cut BC, cut CA, A.
    std::rotate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(first), c.end());
    out.push_back(c[0].screen);
    for (std::size_t i = 0; i < 4; ++i) {
        const NearCorner& from = c[i];
        const NearCorner& to = c[(i + 1) % 4];
        if (front(from) != front(to)) {
            // The corner behind goes first, whichever way the edge is walked.
            out.push_back(front(from) ? model_polygon::near_point(to.view, from.view)
                                      : model_polygon::near_point(from.view, to.view));
        }
        // The walk back to the first corner only adds its crossing; the closing point
        // follows below.
        if (i < 3 && front(to)) out.push_back(to.screen);
    }
    out.push_back(c[0].screen);
    return out;
}

}  // namespace orv_core::model_fill
