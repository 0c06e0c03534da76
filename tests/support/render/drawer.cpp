/*
 * Walks an execution's primitives in order and paints each into the one shared frame, so later
 * shapes cover earlier ones. draw picks the branch by primitive type, hands faces to face, and
 * sends closed shapes and segments through outline and clipped_line. The frame is not cleared
 * between calls, so successive executions add up until the caller resets it. descriptors must be
 * set before a face or an on-screen line is drawn, because both dereference it. digest and ppm
 * then read the finished frame.
 */
#include "support/render/drawer.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_line.hpp"
#include "orv_core/render/model_thruster.hpp"

#include <algorithm>

namespace orv_test::render {

namespace ex = orv_core::model_execute;
using orv_core::Result;
using orv_core::model_lighting::Rgb;
using orv_core::model_pixels::ClippedWriter;
using orv_core::model_pixels::FlatWriter;
using orv_core::model_polygon::pack;

// The top four bits are ignored and 17 n repeats the nibble in both halves of the byte: 0x0F80
// gives 0xFF8800.
std::uint32_t rgb12(std::uint16_t c) {
    return std::uint32_t{(c >> 8) & 15u} * 17 << 16 | std::uint32_t{(c >> 4) & 15u} * 17 << 8 | (c & 15u) * 17;
}

// The cap keeps a bright channel from spilling into its neighbour: red 20, green 8, blue 0 counts
// as 15, 8, 0 and gives 0xFF8800.
std::uint32_t rgb_nibbles(Rgb c) {
    auto n = [](std::uint8_t v) { return std::uint32_t{std::min<std::uint8_t>(v, 15)} * 17; };
    return n(c.red) << 16 | n(c.green) << 8 | n(c.blue);
}

namespace {

bool in_view(std::int32_t column, std::int32_t row) {
    return column >= 0 && column <= 319 && row >= 0 && row < ex::view_height();
}

// Joins neighbouring points only and does not close the loop: n points give n - 1 edges, so a
// caller with open corners must repeat the first one at the end. Writing the test as i + 1 < size
// also keeps an empty list from wrapping around.
std::vector<orv_core::model_polygon::Edge> loop_edges(const std::vector<std::uint32_t>& points) {
    std::vector<orv_core::model_polygon::Edge> out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) out.push_back({points[i], points[i + 1]});
    return out;
}

}  // namespace

void TestDrawer::outline(const std::vector<std::uint32_t>& points, std::uint32_t colour) {
    const auto edges = loop_edges(points);
    orv_core::model_fill::fill_polygon(edges, ClippedWriter{frame, colour, ex::view_height()});
}

void TestDrawer::clipped_line(std::uint32_t a, std::uint32_t b, std::uint32_t colour) {
    using orv_core::model_polygon::column;
    using orv_core::model_polygon::row;
    // The view is a rectangle, so a segment with both ends inside stays inside and can use the
    // writer that is given no view height. With either end outside, the clipping writer is needed.
    if (in_view(column(a), row(a)) && in_view(column(b), row(b))) {
        orv_core::model_line::draw_line(a, b, FlatWriter{frame, colour});
    } else {
        orv_core::model_line::draw_line(a, b, ClippedWriter{frame, colour, ex::view_height()});
    }
}

// Chooses one of three ways in a fixed order: cut at the near plane, textured, then flat. The near
// test comes first, so a face that reaches too close is filled in its flat colour even if its word
// asks for a texture.
Result<void> TestDrawer::face(const ex::Primitive::Face& f) {
    const Rgb tint = ex::colour_rgb(f.image->tint());
    std::vector<orv_core::model_texture::Corner> corners;
    std::vector<std::uint32_t> points;
    for (const auto& s : f.screen) {
        corners.push_back({s[0], s[1]});
        points.push_back(pack(s[0], s[1]));
    }
    // One corner with z below 64 is enough to take the near path; a corner at exactly 64 is not.
    const bool behind = std::any_of(f.positions.begin(), f.positions.end(),
                                    [](const orv_core::model_math::Vec3& p) { return p.z < 64; });
    if (behind) {
        std::vector<orv_core::model_fill::NearCorner> near;
        // Pairs each screen point with its position by index, so the face's screen and positions
        // lists must have the same order and length.
        for (std::size_t i = 0; i < points.size(); ++i) near.push_back({points[i], f.positions[i]});
        ORV_TRY(const Rgb c, orv_core::model_texture::flat_colour(f.word, tint, f.lit, *descriptors));
        outline(orv_core::model_fill::near_outline(near), rgb_nibbles(c));
        return {};
    }
    if (orv_core::model_texture::textured_path(true, f.word, corners)) {
        ORV_TRY(const auto palette, orv_core::model_texture::textured_colours(f.word, tint, f.lit, *descriptors));
        // The low 12 bits are the key, so a palette word of 0x5123 finds the texture stored under
        // 0x123.
        const auto it = textures.find(palette.word & 0xFFF);
        if (it == textures.end()) return {};  // no image: nothing drawn
        std::vector<std::uint32_t> colours;
        for (std::uint16_t c : palette.colours) colours.push_back(rgb12(c));
        const TestTexture& t = it->second;
        const orv_core::model_texture::Texture texture{t.texels, t.size, t.transparent};
        const orv_core::model_pixels::TexelWriter writer{frame, colours};
        // The last texel index along a side, for textures 64 or 128 texels wide; a triangle's
        // corners map to (0, 0), (m, 0) and (0, m).
        const std::int32_t m = t.size == 64 ? 63 : 127;
        if (points.size() == 3) {
            orv_core::model_texture::draw_triangle(
                {points[0], points[1], points[2]},
                {orv_core::model_texture::pack_uv(0, 0), orv_core::model_texture::pack_uv(m, 0),
                 orv_core::model_texture::pack_uv(0, m)},
                texture, writer);
        } else if (points.size() == 4) {
            // Bits 12 to 14 of the face word choose the corner layout: 0x3000 passes 3.
            orv_core::model_texture::draw_quad({points[0], points[1], points[2], points[3]},
                                               orv_core::model_texture::quad_uv(t.size, (f.word >> 12) & 7), texture,
                                               writer);
        }
        return {};
    }
    ORV_TRY(const Rgb c, orv_core::model_texture::flat_colour(f.word, tint, f.lit, *descriptors));
    const std::uint32_t colour = rgb_nibbles(c);
    // The direct triangle and quad fillers use the flat writer, so every corner must be in view
    // first; otherwise, or with another corner count, the face goes through the clipped polygon
    // fill.
    const bool on_screen = std::all_of(corners.begin(), corners.end(), [](const orv_core::model_texture::Corner& k) {
        return in_view(k.column, k.row);
    });
    if (on_screen && points.size() == 3) {
        orv_core::model_fill::fill_triangle(points[0], points[1], points[2], FlatWriter{frame, colour});
    } else if (on_screen && points.size() == 4) {
        orv_core::model_fill::fill_quad(points[0], points[1], points[2], points[3], FlatWriter{frame, colour});
    } else {
        // Repeats the first corner to supply the closing edge that loop_edges leaves out.
        points.push_back(points.front());
        outline(points, colour);
    }
    return {};
}

// An error returns at once, leaving the pixels of the primitives before it in the frame.
Result<void> TestDrawer::draw(const ex::Execution& execution) {
    for (const ex::Primitive& p : execution.primitives) {
        if (const auto* f = std::get_if<ex::Primitive::Face>(&p.value)) {
            ORV_TRY_VOID(face(*f));
        } else if (const auto* poly = std::get_if<ex::Primitive::Polygon>(&p.value)) {
            ORV_TRY(const auto edges, orv_core::model_polygon::edges(poly->outline));
            orv_core::model_fill::fill_polygon(edges, ClippedWriter{frame, rgb_nibbles(ex::colour_rgb(poly->colour)),
                                                                    ex::view_height()});
        } else if (const auto* line = std::get_if<ex::Primitive::Line>(&p.value)) {
            if (!line->on_screen) continue;
            const Rgb base = ex::colour_rgb(ex::resolve_colour(line->word, line->image->tint(), 0));
            ORV_TRY(const Rgb c, orv_core::model_thruster::line_colour(line->word, base, *descriptors));
            const auto& s = line->segment;
            clipped_line(pack(s[0], s[1]), pack(s[2], s[3]), rgb_nibbles(c));
        } else if (const auto* thruster = std::get_if<ex::Primitive::Thruster>(&p.value)) {
            const auto& e = thruster->entry;
            if (e.kind == orv_core::model_thruster::kLineEntry) {
                clipped_line(pack(e.line.x0, e.line.y0), pack(e.line.x1, e.line.y1), rgb_nibbles(e.colours[0]));
            } else {
                std::vector<std::uint32_t> corners;
                for (const auto& c : e.points) corners.push_back(pack(c[0], c[1]));
                // Closes the shape for outline, as for a flat face.
                corners.push_back(corners.front());
                outline(corners, e.code == orv_core::model_thruster::kFlameQuad ? kFlameQuadColour : kHaloSquareColour);
            }
        } else if (const auto* beam = std::get_if<ex::Primitive::Beam>(&p.value)) {
            for (const auto& fill : beam->beam.fills) {
                ORV_TRY(const auto edges, orv_core::model_polygon::edges(fill.entries));
                const std::uint32_t colour = fill.style == 0       ? kBeamBodyColour
                                             : fill.style == 0x100 ? kBeamOtherBodyColour
                                                                   : kBeamCapColour;
                orv_core::model_fill::fill_polygon(edges, ClippedWriter{frame, colour, ex::view_height()});
            }
        } else if (const auto* spline = std::get_if<ex::Primitive::Spline>(&p.value)) {
            const auto& q = spline->points;
            ORV_TRY_VOID(orv_core::model_line::draw_curve(
                q[0].screen, q[1].screen, q[2].screen, q[3].screen,
                ClippedWriter{frame, rgb_nibbles(ex::colour_rgb(spline->colour)), ex::view_height()}));
        } else if (const auto* point = std::get_if<ex::Primitive::Point>(&p.value)) {
            using orv_core::model_polygon::column;
            using orv_core::model_polygon::row;
            // The projected flag is tested before the screen value is used, and the view test
            // guards the direct index below: column 10, row 2 is element 650.
            if (point->projected && in_view(column(point->screen), row(point->screen))) {
                const Rgb c = ex::colour_rgb(ex::resolve_colour(point->word, point->image->tint(), 0));
                frame[static_cast<std::size_t>(row(point->screen)) * 320 +
                      static_cast<std::size_t>(column(point->screen))] = rgb_nibbles(c);
            }
        }
    }
    return {};
}

std::string TestDrawer::digest() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frame.size() * 4);
    for (std::uint32_t w : frame) {
        // Splits each word low byte first by shifting, so the digest does not depend on the host's
        // byte order: 0x00FF8000 is hashed as 00 80 FF 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return orv_core::sha256::hex(orv_core::sha256::digest(bytes));
}

std::string TestDrawer::ppm() const {
    std::string out = "P3\n320 200\n255\n";
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t w = frame[i];
        out += orv_core::format("{} {} {}", (w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
        // Ends the text line after each row's last pixel (index 319, 639 and so on).
        out += (i % 320 == 319) ? '\n' : ' ';
    }
    return out;
}

}  // namespace orv_test::render
