// The flat-colour fillers of the 3D view: the span-table polygon filler for outlines that
// may be concave or reach past the view, the fast triangle and quad fillers for faces
// wholly on screen, and the near-plane cut of a face. They keep the DOS engine's pixel
// coverage: 16.16 edge stepping with slopes truncated toward zero, the top row in and the
// bottom row out, each span's left pixel in and its right one out. Every filler hands its
// pixels to the caller's writer, `writer(row, column)`, or each run of a row at once to
// `writer.span(row, from, to)` where the writer has it. Their row limit is the 158-row
// view even while a full-screen guard lives (only textured spans follow that).
#pragma once

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_polygon.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_fill {

inline constexpr std::int32_t kRows = 158;
inline constexpr std::int32_t kColumns = 320;
inline constexpr std::size_t kCrossings = 10;

// The polygon filler's row table: up to 10 crossing columns on each of the 158 rows (more
// are dropped), the rows touched, and whether an edge end lies outside columns 0..319.
struct Spans {
    struct Row {
        std::array<std::int32_t, kCrossings> crossings{};
        std::size_t count = 0;
    };
    std::array<Row, kRows> rows{};
    std::int32_t min = kRows;
    std::int32_t max = -1;
    bool wide = false;

    // Adds the crossings of one edge between two packed points, clipped to rows 0..157.
    void edge(std::uint32_t a, std::uint32_t b);
};

namespace detail {

// Columns from..to-1 of a row: one call where the writer stores a whole run at once
// (`writer.span(row, from, to)`), else one call per pixel.
template <class Writer>
void write_span(Writer& writer, std::int32_t row, std::int32_t from, std::int32_t to) {
    if constexpr (requires { writer.span(row, from, to); }) {
        writer.span(row, from, to);
    } else {
        for (std::int32_t column = from; column < to; ++column) writer(row, column);
    }
}

}  // namespace detail

// Fills the region bounded by a list of edges, row by row from the bottom: each row's
// crossings are sorted and paired from the right, an odd leftmost one staying unpaired.
template <class Writer>
void fill_polygon(std::span<const model_polygon::Edge> edges, Writer&& writer) {
    Spans spans;
    for (const auto& e : edges) spans.edge(e.from, e.to);
    for (std::int32_t r = spans.max - 1; r >= spans.min; --r) {
        Spans::Row& row = spans.rows[static_cast<std::size_t>(r)];
        if (row.count < 2) continue;
        auto* c = row.crossings.data();
        std::sort(c, c + row.count);
        for (std::size_t i = row.count; i >= 2; i -= 2) {
            std::int32_t from = c[i - 2], to = c[i - 1];
            if (spans.wide) {
                if (to <= 0 || from >= kColumns) continue;
                from = std::max(from, 0);
                to = std::min(to, kColumns);
            }
            detail::write_span(writer, r, from, to);
        }
    }
}

// One flat-fill edge: the current column and the slope in 16.16, and the rows it spans.
struct FillEdge {
    std::int32_t x = 0;
    std::int32_t slope = 0;
    std::int32_t rows = 0;
};

// The edge from one packed point to another, starting exactly at the first; a horizontal
// edge gets the largest slope of its direction and spans no rows.
FillEdge edge(std::uint32_t from, std::uint32_t to);

// Fills `rows` rows between two edges from `row` on (left pixel in, right out, columns
// not clipped); rows above 0 are stepped over and drawing stops after row 157. Both edges
// and the row end advanced past all the rows.
template <class Writer>
void segment(FillEdge& a, FillEdge& b, std::int32_t& row, std::int32_t rows, Writer& writer) {
    for (std::int32_t i = 0; i < rows; ++i, ++row) {
        if (row >= 0 && row < kRows) {
            const std::int32_t xa = fixed::sar32(a.x, 16), xb = fixed::sar32(b.x, 16);
            detail::write_span(writer, row, std::min(xa, xb), std::max(xa, xb));
        }
        a.x = fixed::wrapping_add(a.x, a.slope);
        b.x = fixed::wrapping_add(b.x, b.slope);
    }
}

namespace detail {

inline std::int32_t slope(std::int32_t dx, std::int32_t dy) { return fixed::div_trunc(fixed::shl32(dx, 16), dy); }

// One row of a flat triangle: from the left edge's column to the right edge's, clipped
// to the view's columns; rows outside 0..157 are not drawn.
template <class Writer>
void triangle_row(std::int32_t row, std::int32_t left_x, std::int32_t right_x, Writer& writer) {
    if (row < 0 || row >= kRows) return;
    const std::int32_t from = std::max(fixed::sar32(left_x, 16), 0);
    const std::int32_t to = std::min(fixed::sar32(right_x, 16), kColumns);
    write_span(writer, row, from, to);
}

}  // namespace detail

// Fills a flat triangle whose corners are on screen. A slope is computed only for an
// edge that spans rows: the DOS routine also divides for a flat top or bottom edge, by
// zero; the pixels are the same without that division.
template <class Writer>
void fill_triangle(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, Writer&& writer) {
    using model_polygon::column;
    using model_polygon::row;
    std::array<std::uint32_t, 3> p{p1, p2, p3};
    std::stable_sort(p.begin(), p.end(), [](std::uint32_t a, std::uint32_t b) { return row(a) < row(b); });
    const std::int32_t tx = column(p[0]), ty = row(p[0]), mx = column(p[1]), my = row(p[1]);
    const std::int32_t bx = column(p[2]), by = row(p[2]);
    if (by == ty) return;
    if (my == ty) {
        const std::int32_t lx = std::min(tx, mx), rx = std::max(tx, mx);
        std::int32_t left = fixed::shl32(lx, 16), right = fixed::shl32(rx, 16);
        const std::int32_t ls = detail::slope(bx - lx, by - ty), rs = detail::slope(bx - rx, by - ty);
        for (std::int32_t r = ty; r < by; ++r) {
            detail::triangle_row(r, left, right, writer);
            left = fixed::wrapping_add(left, ls);
            right = fixed::wrapping_add(right, rs);
        }
        return;
    }
    const std::int32_t long_slope = detail::slope(bx - tx, by - ty);
    const std::int32_t short_slope = detail::slope(mx - tx, my - ty);
    const bool short_right = short_slope >= long_slope;
    std::int32_t long_x = fixed::shl32(tx, 16), short_x = long_x;
    for (std::int32_t r = ty; r < my; ++r) {
        if (short_right) {
            detail::triangle_row(r, long_x, short_x, writer);
        } else {
            detail::triangle_row(r, short_x, long_x, writer);
        }
        long_x = fixed::wrapping_add(long_x, long_slope);
        short_x = fixed::wrapping_add(short_x, short_slope);
    }
    if (by == my) return;
    short_x = fixed::shl32(mx, 16);
    const std::int32_t lower_slope = detail::slope(bx - mx, by - my);
    for (std::int32_t r = my; r < by; ++r) {
        if (short_right) {
            detail::triangle_row(r, long_x, short_x, writer);
        } else {
            detail::triangle_row(r, short_x, long_x, writer);
        }
        long_x = fixed::wrapping_add(long_x, long_slope);
        short_x = fixed::wrapping_add(short_x, lower_slope);
    }
}

// Fills a flat quad whose corners are on screen: from its top corner (the first with the
// smallest row) two chains run down, 1 -> 2 -> 3 and 1 -> 4 -> 3, each switching edges at
// its corner's row, exactly at that corner's column.
template <class Writer>
void fill_quad(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4, Writer&& writer) {
    using model_polygon::row;
    std::array<std::uint32_t, 4> p{p1, p2, p3, p4};
    std::size_t top = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (row(p[i]) < row(p[top])) top = i;
    }
    std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(top), p.end());
    const std::size_t chain_a[3] = {0, 1, 2}, chain_b[3] = {0, 3, 2};
    std::size_t next_a = 1, next_b = 1;
    FillEdge a = edge(p[0], p[1]), b = edge(p[0], p[3]);
    std::int32_t r = row(p[0]);
    for (;;) {
        while (next_a < 3 && row(p[chain_a[next_a]]) <= r) {
            if (++next_a < 3) a = edge(p[chain_a[next_a - 1]], p[chain_a[next_a]]);
        }
        while (next_b < 3 && row(p[chain_b[next_b]]) <= r) {
            if (++next_b < 3) b = edge(p[chain_b[next_b - 1]], p[chain_b[next_b]]);
        }
        if (next_a == 3 || next_b == 3) return;
        const std::int32_t stop = std::min(row(p[chain_a[next_a]]), row(p[chain_b[next_b]]));
        segment(a, b, r, stop - r, writer);
    }
}

// A face corner for the near-plane cut: its packed screen point and view position.
struct NearCorner {
    std::uint32_t screen = 0;
    model_math::Vec3 view{};
};

// The closed outline (first point repeated at the end) of the part of a 3- or 4-corner
// face in front of depth 64; empty for other counts or when no corner is in front. A
// triangle is cut as a quad whose fourth corner repeats the third.
std::vector<std::uint32_t> near_outline(std::span<const NearCorner> corners);

}  // namespace orv_core::model_fill
