// The model front's shapes painted into the RGB frame: each variant goes to its scan
// converter of the model renderer with a pixel writer that adds the variant's own
// clipping. Shapes are painted in the order given, with no depth buffer.
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_line.hpp"
#include "orv_core/render/model_pixels.hpp"
#include "orv_core/render/model_polygon.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::screen {
namespace {

namespace mv = orvane::model_viewer;
namespace px = orv_core::model_pixels;
using orv_core::model_polygon::pack;

constexpr std::int32_t kLastColumn = kWidth - 1;
constexpr std::int32_t kLastViewRow = kViewHeight - 1;
// Points outside the view count as steps too, so the loop in the Line painter ends after at most
// 4,096 tested points however far apart the ends lie.
constexpr std::int32_t kMaxLineSteps = 4096;
constexpr std::uint8_t kTextColour = 15;  // texts of shapes are drawn in low-palette colour 15
constexpr double kEdgeTolerance = -1e-9;  // shared edges are drawn by both neighbours

std::uint32_t word(const mv::Rgb& c) {
    // Gives 0x00RRGGBB: red 255, green 128 and blue 0 become 0xFF8000.
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// Only 16 bits of each coordinate survive: 40,000 would wrap to -25,536.
std::uint32_t packed(const mv::Point& p) { return pack(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)); }
std::uint32_t packed(const mv::Point16& p) { return pack(p.x, p.y); }

std::vector<std::uint32_t> palette_words(const std::vector<mv::Rgb>& colours) {
    std::vector<std::uint32_t> out;
    out.reserve(colours.size());
    for (const mv::Rgb& c : colours) out.push_back(word(c));
    return out;
}

// The visitor for std::visit in draw_shapes_in: a new alternative of the shape variant needs its
// own operator() here. It only borrows the screen and the viewer, so it must not outlive that
// call.
struct Painter {
    Screen& screen;
    const mv::ModelViewer& viewer;
    // Already clamped to the frame by draw_shapes_in. Outlines, curves, runs and the direct path
    // of lines stop at this row; shaded triangles, stepped lines and pixels stop at kLastViewRow
    // instead.
    std::int32_t height;

    // Rows lie one after another, kWidth words each. There is no bounds check: each caller must
    // have clipped x and y first.
    void put(std::int64_t x, std::int64_t y, std::uint32_t value) const {
        screen.rgb[static_cast<std::size_t>(y * kWidth + x)] = value;
    }

    void operator()(const mv::Shape::Polygon& s) const {
        // A planet's frame holds thousands of triangles: their points are copied on the stack.
        constexpr std::size_t kFewPoints = 8;
        std::array<Point, kFewPoints> few;
        std::vector<Point> many;
        // Views whichever of the two buffers is used, so both are declared outside the branches
        // and live until the fill is done.
        std::span<Point> points;
        if (s.points.size() <= kFewPoints) {
            points = std::span<Point>(few).first(s.points.size());
        } else {
            many.resize(s.points.size());
            points = many;
        }
        for (std::size_t k = 0; k < s.points.size(); ++k) points[k] = {s.points[k].x, s.points[k].y};
        Screen::fill_value(screen.rgb, points, word(s.colour));
    }

    // A Gouraud triangle in double precision over its bounding box in the 3D view.
    void operator()(const mv::Shape::Shaded& s) const {
        if (s.points.size() != 3 || s.colours.size() != 3) return;
        const double x0 = s.points[0].x, y0 = s.points[0].y, x1 = s.points[1].x, y1 = s.points[1].y;
        const double x2 = s.points[2].x, y2 = s.points[2].y;
        // Twice the signed area. Dividing by it makes the weights of inside points positive for
        // either winding, and zero means the corners lie on one line and the division has no
        // result.
        const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        if (area == 0.0) return;
        // The braced list makes minmax return copies; its two-argument form returns references,
        // which could dangle here.
        const auto [min_x, max_x] = std::minmax({s.points[0].x, s.points[1].x, s.points[2].x});
        const auto [min_y, max_y] = std::minmax({s.points[0].y, s.points[1].y, s.points[2].y});
        // A triangle wholly outside the view leaves left above right or top above bottom, and the
        // loops do not run.
        const std::int32_t left = std::max(min_x, 0), right = std::min(max_x, kLastColumn);
        const std::int32_t top = std::max(min_y, 0), bottom = std::min(max_y, kLastViewRow);
        // The clamp matters because the edge tolerance lets weights fall slightly below 0, which
        // could push a channel out of its byte.
        const auto channel = [&](double w0, double w1, double w2, auto pick) {
            const double v = w0 * pick(s.colours[0]) + w1 * pick(s.colours[1]) + w2 * pick(s.colours[2]);
            return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 255.0));
        };
        for (std::int32_t y = top; y <= bottom; ++y) {
            for (std::int32_t x = left; x <= right; ++x) {
                const double xc = x + 0.5, yc = y + 0.5;
                // Each weight is the signed area opposite its corner as a share of the whole, and
                // the three add up to 1. For corners (0,0), (4,0), (0,4) the area is 16, and pixel
                // (0,0), sampled at its centre (0.5,0.5), gets 0.75, 0.125 and 0.125. Reds of 200,
                // 40 and 80 then mix to 165.
                const double w0 = ((yc - y1) * (x2 - x1) - (xc - x1) * (y2 - y1)) / area;
                const double w1 = ((yc - y2) * (x0 - x2) - (xc - x2) * (y0 - y2)) / area;
                const double w2 = ((yc - y0) * (x1 - x0) - (xc - x0) * (y1 - y0)) / area;
                if (w0 < kEdgeTolerance || w1 < kEdgeTolerance || w2 < kEdgeTolerance) continue;
                const std::uint32_t r = channel(w0, w1, w2, [](const mv::Rgb& c) { return static_cast<double>(c.red); });
                const std::uint32_t g = channel(w0, w1, w2, [](const mv::Rgb& c) { return static_cast<double>(c.green); });
                const std::uint32_t b = channel(w0, w1, w2, [](const mv::Rgb& c) { return static_cast<double>(c.blue); });
                put(x, y, r << 16 | g << 8 | b);
            }
        }
    }

    void operator()(const mv::Shape::Face& s) const {
        const px::FlatWriter writer{screen.rgb, word(s.colour)};
        const auto& p = s.points;
        // Faces with any other number of points paint nothing.
        if (p.size() == 3) {
            orv_core::model_fill::fill_triangle(packed(p[0]), packed(p[1]), packed(p[2]), writer);
        } else if (p.size() == 4) {
            orv_core::model_fill::fill_quad(packed(p[0]), packed(p[1]), packed(p[2]), packed(p[3]), writer);
        }
    }

    void operator()(const mv::Shape::Outline& s) const {
        std::vector<orv_core::model_polygon::Edge> edges;
        edges.reserve(s.segments.size());
        for (const auto& segment : s.segments) edges.push_back({packed(segment[0]), packed(segment[1])});
        orv_core::model_fill::fill_polygon(edges, px::ClippedWriter{screen.rgb, word(s.colour), height});
    }

    void operator()(const mv::Shape::Line& s) const {
        const auto inside = [&](const mv::Point& p) {
            return p.x >= 0 && p.x <= kLastColumn && p.y >= 0 && p.y < height;
        };
        const std::uint32_t value = word(s.colour);
        // With both ends inside the rectangle every point between them is inside too, so a writer
        // that is given no height will do.
        if (inside(s.from) && inside(s.to)) {
            orv_core::model_line::draw_line(packed(s.from), packed(s.to), px::FlatWriter{screen.rgb, value});
            return;
        }
        // Bresenham's steps from one end to the other, keeping the points in the 3D view.
        std::int64_t x = s.from.x, y = s.from.y;
        // Taken in 64 bits, as the difference of two far 32-bit ends can overflow 32.
        const std::int64_t dx = std::abs(std::int64_t{s.to.x} - x), dy = std::abs(std::int64_t{s.to.y} - y);
        const std::int64_t sx = s.to.x > x ? 1 : -1, sy = s.to.y > y ? 1 : -1;
        std::int64_t error = dx - dy;
        for (std::int32_t n = 0; n < kMaxLineSteps; ++n) {
            if (x >= 0 && x <= kLastColumn && y >= 0 && y <= kLastViewRow) put(x, y, value);
            // Tested after painting, so the end point is included and a line of zero length still
            // paints one pixel.
            if (x == s.to.x && y == s.to.y) break;
            // Both tests below use this one value, so a step can move in x and y together. From
            // (0,0) to (3,1) the error starts at 2 and the points are (0,0), (1,0), (2,1), (3,1).
            const std::int64_t e = 2 * error;
            if (e >= -dy) {
                error -= dy;
                x += sx;
            }
            if (e <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

    void operator()(const mv::Shape::Curve& s) const {
        const auto& c = s.controls;
        (void)orv_core::model_line::draw_curve(packed(c[0]), packed(c[1]), packed(c[2]), packed(c[3]),
                                               px::ClippedWriter{screen.rgb, word(s.colour), height});
    }

    void operator()(const mv::Shape::Pixel& s) const {
        if (s.at.x >= 0 && s.at.x <= kLastColumn && s.at.y >= 0 && s.at.y <= kLastViewRow)
            put(s.at.x, s.at.y, word(s.colour));
    }

    // The converted palette is a local that the writer reads, so it has to last until the
    // rasteriser returns. Only mapped faces bring their own texture coordinates; the others pass
    // none.
    void textured(const mv::Textured& face, std::optional<std::span<const mv::Uv>> uv) const {
        const std::vector<std::uint32_t> colours = palette_words(face.colours);
        (void)viewer.rasterise_with(face, uv, px::TexelWriter{screen.rgb, colours});
    }
    void operator()(const mv::Shape::TexturedFace& s) const { textured(s.face, std::nullopt); }
    void operator()(const mv::Shape::ThrusterFlame& s) const { textured(s.face, std::nullopt); }
    void operator()(const mv::Shape::MappedFace& s) const { textured(s.face, std::span<const mv::Uv>(s.uv)); }

    void operator()(const mv::Shape::Text& s) const {
        // A text starting left of or above the frame is dropped whole, not cut.
        if (s.x < 0 || s.y < 0 || s.text.empty()) return;
        screen.text_bytes_rows(s.x, s.y, s.text, kTextColour, 0, kHeight);
    }

    void operator()(const mv::Shape::Runs& s) const {
        const std::uint32_t value = word(s.colour);
        for (const mv::Run& r : s.runs) {
            if (r.y < 0 || r.y >= height || r.length <= 0) continue;
            const std::int64_t first = std::max<std::int64_t>(r.x, 0);
            // The end is exclusive: a run at x -3 of length 5 ends at 2 and paints columns 0 and
            // 1. The sum is widened first so a long run cannot overflow.
            const std::int64_t end = std::min<std::int64_t>(std::int64_t{r.x} + r.length, kWidth);
            for (std::int64_t x = first; x < end; ++x) put(x, r.y, value);
        }
    }
};

}  // namespace

void Screen::draw_shapes_in(const model_viewer::ModelViewer& viewer, std::span<const model_viewer::Shape> shapes,
                            std::int32_t height) {
    // A negative height becomes 0, and one beyond the frame is cut to kHeight, which keeps the
    // unchecked writes of runs inside the buffer.
    const Painter painter{*this, viewer, std::clamp(height, 0, kHeight)};
    for (const model_viewer::Shape& shape : shapes) std::visit(painter, shape.value);
}

}  // namespace orvane::screen
