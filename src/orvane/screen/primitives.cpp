// Text and fill primitives of the Screen: texts in the DOS game's font, the flat polygon
// and the circle outline, drawn straight into the RGB frame.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/render/model_dot.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace orvane::screen {
namespace {

namespace fx = orv_core::fixed;

// A double as an integer column, saturating.
constexpr auto to_i64 = orv_core::decimal::to_saturating<std::int64_t>;

constexpr std::int64_t kLastPenStart = 315;  // no glyph starts beyond this column
constexpr std::int32_t kLastViewRow = kViewHeight - 1;
constexpr std::int32_t kMaxLinePoints = 4096;

// The ceiling and floor of a column as integers, saturating: a column well inside the
// range of a 64-bit integer is truncated and corrected by one, which is what std::ceil and
// std::floor give there; the rest goes through them.
constexpr double kExactColumns = 4503599627370496.0;  // 2^52
std::int64_t ceil_i64(double v) {
    if (!(v > -kExactColumns && v < kExactColumns)) return to_i64(std::ceil(v));
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<double>(t) < v ? t + 1 : t;
}
std::int64_t floor_i64(double v) {
    if (!(v > -kExactColumns && v < kExactColumns)) return to_i64(std::floor(v));
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

void put_view(std::span<std::uint32_t> rgb, std::int64_t x, std::int64_t y, std::uint32_t value) {
    if (x >= 0 && x < kWidth && y >= 0 && y <= kLastViewRow) rgb[static_cast<std::size_t>(y * kWidth + x)] = value;
}

}  // namespace

std::vector<std::uint8_t> font_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(b >= 32 && b <= 126 ? b : '?');
            ++i;
        } else {
            out.push_back('?');
            i += orv_core::text::character_length(text, i);
        }
    }
    return out;
}

void Screen::text_bytes_rows(std::int32_t x, std::int32_t y, std::span<const std::uint8_t> bytes, std::uint8_t colour,
                             std::int32_t first_row, std::int32_t end_row) {
    // Colours above the low palette are never passed; such a text is not drawn.
    if (colour >= palette.size()) return;
    const std::uint32_t value = palette[colour];
    const std::int64_t top = std::max<std::int64_t>(first_row, 0), bottom = std::min<std::int64_t>(end_row, kHeight);
    DrawnText* drawn = nullptr;
    if (drawn_texts) drawn = &drawn_texts->emplace_back(DrawnText{x, y, {bytes.begin(), bytes.end()}, colour, {}});
    std::int64_t pen = x;
    for (std::uint8_t b : bytes) {
        if (pen > kLastPenStart) break;
        if (b < indexed::kFirstCharacter || b - indexed::kFirstCharacter >= indexed::kGlyphCount) continue;
        const indexed::Glyph& glyph = font.glyphs()[b - indexed::kFirstCharacter];
        for (std::int64_t r = 0; r < 9; ++r) {
            const std::int64_t row = std::int64_t{y} + r;
            if (row < top || row >= bottom) continue;
            std::uint32_t bits = glyph.row(static_cast<std::size_t>(r));
            while (bits != 0) {
                const int k = std::countl_zero(static_cast<std::uint8_t>(bits));
                bits &= ~(0x80u >> k);
                const std::int64_t column = pen + k;
                if (column < 0 || column >= kWidth) continue;
                rgb[static_cast<std::size_t>(row * kWidth + column)] = value;
                if (drawn) drawn->ink.push_back(static_cast<std::uint32_t>(row * kWidth + column));
            }
        }
        pen += glyph.advance();
    }
}

void Screen::text_screen(std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour) {
    text_bytes_rows(x, y, font_bytes(text), colour, 0, kHeight);
}

void Screen::text_clipped(std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour) {
    text_bytes_rows(x, y, font_bytes(text), colour, 0, kHeight);
}

std::uint64_t Screen::text_width(std::span<const std::uint8_t> bytes) const {
    const auto width = font.width(bytes);
    return width.ok() ? *width : 0;
}

std::optional<std::uint8_t> Screen::glyph_advance(std::uint8_t byte) const {
    const auto glyph = font.glyph(byte);
    if (!glyph) return std::nullopt;
    return glyph->advance();
}

void Screen::fill_value(std::span<std::uint32_t> rgb, std::span<const Point> vertices, std::uint32_t value) {
    const std::size_t n = vertices.size();
    if (n == 0) return;
    const auto [low, high] = std::minmax_element(vertices.begin(), vertices.end(),
                                                 [](const Point& a, const Point& b) { return a.y < b.y; });
    const std::int32_t y_lo = std::max(low->y, 0), y_hi = std::min(high->y, kLastViewRow);

    // A row crosses at most n edges. The planet's triangles and quads come by the thousand
    // a frame: their edges and crossings stay on the stack, and a handful of crossings is
    // put in order by insertion. An edge crosses the rows from its upper end's down to the
    // one above its lower end; a level edge crosses none.
    // No member initialisers: the room on the stack is written before it is read, and
    // zeroing it cost as much as filling a small triangle.
    struct Edge {
        std::int32_t top, bottom;  // the rows crossed: top <= y < bottom
        double ax, ay, dx, dy;
    };
    constexpr std::size_t kFew = 16;
    std::array<Edge, kFew> few_edges;
    std::array<double, kFew> few;
    std::vector<Edge> many_edges(n > kFew ? n : 0);
    std::vector<double> many(n > kFew ? n : 0);
    const std::span<Edge> edges_room = n > kFew ? std::span<Edge>(many_edges) : std::span<Edge>(few_edges);
    const std::span<double> crossings_room = n > kFew ? std::span<double>(many) : std::span<double>(few);
    std::size_t edge_count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = vertices[i], b = vertices[i + 1 == n ? 0 : i + 1];
        if (a.y == b.y) continue;
        // The DOS engine takes the x difference in 32-bit words, which wrap.
        edges_room[edge_count++] = {std::min(a.y, b.y), std::max(a.y, b.y), static_cast<double>(a.x),
                                    static_cast<double>(a.y), static_cast<double>(fx::wrapping_sub(b.x, a.x)),
                                    static_cast<double>(b.y) - a.y};
    }
    const std::span<const Edge> edges = edges_room.first(edge_count);
    // A row's crossings in order, then painted between pairs.
    const auto paint_row = [&](std::int32_t y, std::span<double> crossings) {
        if (crossings.size() == 2) {
            // A triangle's row, the commonest: its two crossings put in order without a
            // branch that the terrain's slopes make a guess.
            const double left = std::min(crossings[0], crossings[1]), right = std::max(crossings[0], crossings[1]);
            crossings[0] = left;
            crossings[1] = right;
        } else if (crossings.size() <= kFew) {
            for (std::size_t k = 1; k < crossings.size(); ++k) {
                const double c = crossings[k];
                std::size_t j = k;
                for (; j > 0 && c < crossings[j - 1]; --j) crossings[j] = crossings[j - 1];
                crossings[j] = c;
            }
        } else {
            std::sort(crossings.begin(), crossings.end());
        }
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const std::int64_t first = std::max<std::int64_t>(ceil_i64(crossings[k] - 0.5), 0);
            const std::int64_t last = std::min<std::int64_t>(floor_i64(crossings[k + 1] - 0.5), kWidth - 1);
            for (std::int64_t x = first; x <= last; ++x) rgb[static_cast<std::size_t>(y * kWidth + x)] = value;
        }
    };
    constexpr std::size_t kBatchEdges = 4;
    if (edge_count <= kBatchEdges && y_lo <= y_hi) {
        // Triangles and quads: the crossings of each edge with all its rows first, edge
        // after edge, so that the divisions of one edge follow each other without waiting
        // on the painting of a row. Each row still lists its crossings in the edges' order.
        std::array<std::array<double, kBatchEdges>, kViewHeight> rows;
        std::array<std::uint8_t, kViewHeight> counts;
        const auto row_count = static_cast<std::size_t>(y_hi - y_lo + 1);
        std::fill_n(counts.begin(), row_count, std::uint8_t{0});
        for (const Edge& e : edges) {
            const std::int32_t first = std::max(e.top, y_lo), last = std::min(e.bottom - 1, y_hi);
            for (std::int32_t y = first; y <= last; ++y) {
                const auto r = static_cast<std::size_t>(y - y_lo);
                const double yc = y + 0.5;
                rows[r][counts[r]++] = e.ax + e.dx * (yc - e.ay) / e.dy;
            }
        }
        for (std::size_t r = 0; r < row_count; ++r)
            paint_row(y_lo + static_cast<std::int32_t>(r), std::span<double>(rows[r]).first(counts[r]));
    } else {
        for (std::int32_t y = y_lo; y <= y_hi; ++y) {
            const double yc = y + 0.5;
            std::size_t count = 0;
            for (const Edge& e : edges) {
                if (y < e.top || y >= e.bottom) continue;
                crossings_room[count++] = e.ax + e.dx * (yc - e.ay) / e.dy;
            }
            paint_row(y, crossings_room.first(count));
        }
    }
    for (std::size_t i = 0; i < n; ++i) line_value(rgb, vertices[i], vertices[(i + 1) % n], value);
}

void Screen::circle(std::int32_t cx, std::int32_t cy, std::int32_t diameter, std::uint8_t colour) {
    if (colour >= palette.size()) return;
    const std::uint32_t value = palette[colour];
    for (const orv_core::model_dot::Span& span : orv_core::model_dot::circle(cx, cy, diameter)) {
        if (span.row < 0 || span.row > kLastViewRow) continue;
        const std::int64_t first = std::max<std::int64_t>(span.x, 0);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{span.x} + span.width, kWidth);
        for (std::int64_t x = first; x < end; ++x) rgb[static_cast<std::size_t>(span.row * kWidth + x)] = value;
    }
}

// The DOS engine's 32-bit words wrap, so far-apart end points give a wrapped (but defined)
// line.
void Screen::line_value(std::span<std::uint32_t> rgb, Point a, Point b, std::uint32_t value) {
    using fx::wrapping_add;
    using fx::wrapping_sub;
    const std::int32_t dx = fx::wrapping_abs(wrapping_sub(b.x, a.x));
    const std::int32_t dy = fx::wrapping_abs(wrapping_sub(b.y, a.y));
    const std::int32_t sx = a.x < b.x ? 1 : -1;
    const std::int32_t sy = a.y < b.y ? 1 : -1;
    std::int32_t err = wrapping_sub(dx, dy);
    std::int32_t x = a.x, y = a.y;
    const auto in_view = [](Point p) { return p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y <= kLastViewRow; };
    if (in_view(a) && in_view(b)) {
        // Every point between two ends in the view lies in the view, and the line reaches
        // its end long before the step limit: the same points without a test for each.
        for (;;) {
            rgb[static_cast<std::size_t>(y * kWidth + x)] = value;
            if (x == b.x && y == b.y) return;
            const std::int32_t e2 = err + err;
            if (e2 >= -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    for (std::int32_t n = 0; n < kMaxLinePoints; ++n) {
        put_view(rgb, x, y, value);
        if (x == b.x && y == b.y) break;
        const std::int32_t e2 = wrapping_add(err, err);
        if (e2 >= fx::wrapping_neg(dy)) {
            err = wrapping_sub(err, dy);
            x = wrapping_add(x, sx);
        }
        if (e2 <= dx) {
            err = wrapping_add(err, dx);
            y = wrapping_add(y, sy);
        }
    }
}

void Screen::disc_value(std::span<std::uint32_t> rgb, std::int32_t cx, std::int32_t cy, std::int32_t r,
                        std::uint32_t value) {
    if (r < 0) return;
    const std::int64_t r64 = r;
    const std::int64_t limit = r64 * r64 + r64 / 2;
    // Only the rows and columns of the disc that lie in the view are visited.
    const std::int64_t dy_first = std::max<std::int64_t>(-r64, -std::int64_t{cy});
    const std::int64_t dy_last = std::min<std::int64_t>(r64, kLastViewRow - std::int64_t{cy});
    const std::int64_t dx_first = std::max<std::int64_t>(-r64, -std::int64_t{cx});
    const std::int64_t dx_last = std::min<std::int64_t>(r64, kWidth - 1 - std::int64_t{cx});
    for (std::int64_t dy = dy_first; dy <= dy_last; ++dy)
        for (std::int64_t dx = dx_first; dx <= dx_last; ++dx)
            if (dx * dx + dy * dy <= limit) put_view(rgb, cx + dx, cy + dy, value);
}

std::uint64_t Screen::measure(std::string_view text) const {
    return text_width(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> Screen::wrap_words(std::string_view text, std::uint64_t limit) const {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view word : orv_core::lines::fields(text, ' ')) {
        std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
        if (line.empty() || measure(candidate) <= limit) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::string(word);
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::vector<std::int64_t> Screen::fit_line(std::span<const std::pair<std::int64_t, std::int64_t>> texts,
                                           std::int64_t floor, std::int64_t end) {
    std::vector<std::int64_t> starts;
    starts.reserve(texts.size());
    std::int64_t free_from = floor;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto [x, width] = texts[i];
        const std::int64_t latest = i + 1 < texts.size() ? texts[i + 1].first - width - kLineGap : end - width;
        starts.push_back(std::max(std::min(x, latest), free_from));
        free_from = starts.back() + width + kLineGap;
    }
    std::int64_t limit = end;
    for (std::size_t i = texts.size(); i-- > 0;) {
        starts[i] = std::min(starts[i], limit - texts[i].second);
        limit = starts[i] - kLineGap;
    }
    // A line longer than the room keeps its order and gaps and runs past `end`.
    free_from = floor;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        starts[i] = std::max(starts[i], free_from);
        free_from = starts[i] + texts[i].second + kLineGap;
    }
    return starts;
}

}  // namespace orvane::screen
