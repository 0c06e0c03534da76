// Primitives to shapes: the projected primitives of a model run become 2D shapes with RGB
// colours, each carrying its primitive's depth key. Faces go flat, textured, near-clipped
// or as polygons; points become pixels or dots; texts go to the screen font; child-call
// primitives draw the glyph runs of their slot. Also the registration of the colours a
// run will use in the runtime palette, which follows the same colour rules.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_polygon.hpp"
#include "orv_core/render/model_texture.hpp"
#include "orv_core/render/model_thruster.hpp"

#include <algorithm>

namespace orvane::model_viewer {

namespace {

using orv_core::Result;
namespace ex = orv_core::model_execute;
namespace mt = orv_core::model_texture;
using Sums = orv_core::model_lighting::Rgb;  // red, green and blue on the 4-bit scale, 8-bit wrapping

// A corner counts as unprojected only when column and row both hold this value; a single -32766 is
// treated as an ordinary coordinate. Faces and points test for the pair before drawing.
constexpr std::int16_t kUnprojected = -32766;
// Columns 0 to 319 count as inside, this bound included; the row bound comes from view_height()
// and is exclusive.
constexpr std::int32_t kLastColumn = 319;
// Only a point whose word has this bit can become a dot; without it the point is at best one
// pixel.
constexpr std::uint16_t kUnlit = 0x2000;
// A label's code must lie in 0x4000 to 0x7FFF, and its low 14 bits index model_names.
constexpr std::uint16_t kFirstModelString = 0x4000;
constexpr std::uint16_t kLastModelString = 0x7FFF;
constexpr std::uint8_t kTextureFallback = 5;  // the sums of a texture colour without its descriptor

// The 12-bit colour of three sums: red x 256 + green x 16 + blue, a carry running into
// the next component.
std::uint16_t twelve_bits(Sums s) {
    // The parts are added, not ORed, so a sum above 15 spills upward: red 1, green 18, blue 3
    // gives 256 + 288 + 3 = 547 = 0x223, where green's extra 16 has raised red to 2. A carry out
    // of red is cut by the mask, so red 16 alone gives 0.
    return static_cast<std::uint16_t>((std::uint32_t{s.red} * 256 + std::uint32_t{s.green} * 16 + s.blue) & 0xFFF);
}

// An image copy that is not there counts as tint 0, so callers need no null test of their own.
std::uint32_t tint_of(const ex::ImageCopy& image) { return image ? image->tint() : 0; }

Sums resolved(std::uint16_t word, std::uint32_t a, std::uint32_t b) {
    return ex::colour_rgb(ex::resolve_colour(word, a, b));
}

// A face's colour: a texture word through its descriptor (or b + 5 without a table), any
// other word by colour resolution.
Result<Sums> face_sums(std::uint16_t word, std::uint32_t a, std::uint32_t b, const mt::Descriptors* descriptors) {
    // The texture test comes first because a texture word has its colour in the descriptors and
    // not in the word itself.
    if (!mt::is_texture(word)) return resolved(word, a, b);
    if (descriptors == nullptr) {
        const Sums base = ex::colour_rgb(b);
        // The addition wraps at 8 bits per component: a blue of 253 becomes 258 - 256 = 2.
        return orv_core::model_lighting::wrapping_add(base, {kTextureFallback, kTextureFallback, kTextureFallback});
    }
    // A failure here reaches the caller as an error, unlike in polygon_sums and group_sums, which
    // fall back to another colour.
    return mt::flat_colour(word, ex::colour_rgb(a), ex::colour_rgb(b), *descriptors);
}

// A polygon's colour: its resolved colour, or for a texture word the texture's flat colour
// (the interpreter keeps no lit colour of a polygon, so none is added), 0x555 when that
// fails or there is no table.
Sums polygon_sums(const ex::Primitive::Polygon& p, const mt::Descriptors* descriptors) {
    const std::uint16_t word = p.record.param;
    // The colour stored with the primitive is used as it stands; the tint matters only for texture
    // words.
    if (!mt::is_texture(word)) return ex::colour_rgb(p.colour);
    if (descriptors != nullptr) {
        // The empty third argument stands for the missing lit colour. A failed lookup falls
        // through to the fallback below.
        if (auto flat = mt::flat_colour(word, ex::colour_rgb(tint_of(p.image)), {}, *descriptors)) return *flat;
    }
    // Three fives make 5 x 256 + 5 x 16 + 5 = 1365, the 0x555 named above.
    return {kTextureFallback, kTextureFallback, kTextureFallback};
}

// One polygon of a polygon group (a beam fill): its own word with the lit colour of its
// control, or the group's word, tinted by the eighth shade when bit 8 of the control asks.
Sums group_sums(const ex::Primitive::Beam& beam, const orv_core::model_beam::BeamFill& fill,
                const mt::Descriptors* descriptors, Sums tint) {
    // Bit 0 of the control picks the fill's own word, and the bits from 8 upward are then its lit
    // colour: 0x123401 means own word with b = 0x1234. With bit 0 clear, b is 0 and bit 8 becomes
    // the tint request, so 0x100 means group word plus tint.
    const std::uint32_t control = fill.style;
    const bool own = (control & 1) != 0;
    const std::uint16_t word = own ? fill.extra : beam.record.param;
    const std::uint32_t a = tint_of(beam.image);
    const std::uint32_t b = own ? control >> 8 : 0;
    // This value stays in place when there is no descriptor table or the texture lookup fails, so
    // the function has a colour to return in each case.
    Sums sums = resolved(word, a, b);
    if (descriptors != nullptr) {
        if (auto flat = mt::flat_colour(word, ex::colour_rgb(a), ex::colour_rgb(b), *descriptors)) sums = *flat;
    }
    // The test of own is needed because bit 8 of an own-word control is the lowest bit of its lit
    // colour, not a request for tint.
    if (!own && (control & 0x100) != 0) sums = orv_core::model_lighting::wrapping_add(sums, tint);
    return sums;
}

// Narrow form of point_of, for outline segments and curve controls, which hold 16-bit coordinates.
Point16 point16(std::uint32_t packed) {
    return {static_cast<std::int16_t>(orv_core::model_polygon::column(packed)),
            static_cast<std::int16_t>(orv_core::model_polygon::row(packed))};
}

Point point_of(std::uint32_t packed) {
    return {orv_core::model_polygon::column(packed), orv_core::model_polygon::row(packed)};
}

// One segment per edge in the order given; nothing is sorted or joined here, and an empty list
// gives an outline without segments.
Shape::Outline outline_of(const std::vector<orv_core::model_polygon::Edge>& edges, Rgb colour) {
    Shape::Outline out{{}, colour};
    out.segments.reserve(edges.size());
    for (const auto& e : edges) out.segments.push_back({point16(e.from), point16(e.to)});
    return out;
}

// Appends shapes with one key each.
struct Sink {
    // The sink refers to the caller's frame, so shapes land there at once and stay there even if a
    // later primitive ends the draw with an error.
    Frame& frame;
    std::uint32_t key;

    void add(Shape::Polygon s) { push({std::move(s)}); }
    template <class S>
    void add(S s) {
        push({std::move(s)});
    }
    // Shape and key are appended together, which keeps frame.shapes and frame.keys the same length
    // and index i of one belonging to index i of the other. Adding to one list alone would shift
    // the depth keys of what follows.
    void push(Shape shape) {
        frame.shapes.push_back(std::move(shape));
        frame.keys.push_back(key);
    }
};

}  // namespace

// Walks the primitives in run order and appends their shapes to the frame. `children` is indexed
// by slot number and holds the glyph runs a child call draws; an empty span makes child calls draw
// nothing. An error ends the walk and is returned, while the shapes appended before it remain in
// the frame.
Result<void> ModelViewer::draw_primitives(const ex::Execution& execution, Frame& frame,
                                          std::span<const std::vector<const ex::Execution*>> children) const {
    const mt::Descriptors* descriptors = textures.descriptors() ? &*textures.descriptors() : nullptr;
    const std::int32_t view_height = ex::view_height();
    // Colours reach the frame through twelve_bits and then the texture set's table, the same
    // reduction register_primitive_colours uses, so drawing looks up the words that were
    // registered.
    const auto rgb = [&](Sums s) { return textures.rgb(twelve_bits(s)); };

    for (std::size_t i = 0; i < execution.primitives.size(); ++i) {
        // A primitive beyond the end of the key list gets key 0 rather than reading past it.
        Sink sink{frame, i < execution.keys.size() ? execution.keys[i] : 0};
        const auto& value = execution.primitives[i].value;

        if (const auto* f = std::get_if<ex::Primitive::Face>(&value)) {
            const std::uint32_t a = tint_of(f->image), b = ex::colour_word(f->lit);
            // The colour is worked out before the corner checks, so a texture word that cannot be
            // resolved ends the draw even if the face would have been skipped.
            ORV_TRY(const Sums sums, face_sums(f->word, a, b, descriptors));
            const Rgb colour = rgb(sums);
            const std::size_t n = f->screen.size();
            // Screen corners and vertices must pair up one to one; an empty or uneven face is
            // passed over without counting as missing.
            if (n == 0 || f->vertices.size() != n) continue;
            // One unprojected corner is enough to send the whole face to the near path.
            const bool marker = std::any_of(f->screen.begin(), f->screen.end(), [](const auto& p) {
                return p[0] == kUnprojected && p[1] == kUnprojected;
            });
            // For flat faces this decides between the simple face and the general polygon: each
            // corner must lie in columns 0 to 319 and rows 0 to view_height - 1.
            const bool inside = std::all_of(f->screen.begin(), f->screen.end(), [&](const auto& p) {
                return p[0] >= 0 && p[0] <= kLastColumn && p[1] >= 0 && p[1] < view_height;
            });
            std::vector<mt::Corner> corners;
            corners.reserve(n);
            for (const auto& p : f->screen) corners.push_back({p[0], p[1]});
            bool near = marker;
            // A face that merely leaves the screen is near too, unless the textured path accepts
            // it. Without descriptors, or with fewer than three corners, there is no textured path
            // to ask, so leaving the screen suffices: a flat triangle with a corner at column 330
            // is near.
            if (!near && !inside) near = descriptors == nullptr || n < 3 || !mt::textured_path(true, f->word, corners);
            // The near outline needs the position of each corner besides its screen point, and
            // takes triangles and quads only. A near face that fails this goes on to the code
            // below.
            if (near && (n == 3 || n == 4) && f->positions.size() == n) {
                std::vector<orv_core::model_fill::NearCorner> near_corners;
                near_corners.reserve(n);
                for (std::size_t k = 0; k < n; ++k)
                    near_corners.push_back({orv_core::model_polygon::pack(f->screen[k][0], f->screen[k][1]),
                                            f->positions[k]});
                const auto outline = orv_core::model_fill::near_outline(near_corners);
                Shape::Outline shape{{}, colour};
                // Consecutive outline points become segments, so five points give four; no closing
                // segment is added here. Writing the bound as k + 1 < size keeps an empty outline
                // from wrapping the unsigned count.
                for (std::size_t k = 0; k + 1 < outline.size(); ++k)
                    shape.segments.push_back({point16(outline[k]), point16(outline[k + 1])});
                // An outline without segments draws nothing, and the face is still finished: it
                // does not fall back to the flat path.
                if (!shape.segments.empty()) sink.add(std::move(shape));
                continue;
            }
            // Flat and textured faces (and near faces that cannot be clipped, as not inside).
            std::vector<Point> points;
            points.reserve(n);
            for (const auto& p : f->screen)
                if (!(p[0] == kUnprojected && p[1] == kUnprojected)) points.push_back({p[0], p[1]});
            // If a corner was dropped as unprojected the remaining points no longer form the face,
            // so the whole face is skipped.
            if (points.size() < n) continue;
            const bool face_inside = inside && !near;
            if (descriptors == nullptr || n < 3) {
                // Two corners are an edge and become a line. Other counts go on to the flat code,
                // and so does a texture word without descriptors, in the fallback colour of
                // face_sums.
                if (n == 2) {
                    sink.add(Shape::Line{points[0], points[1], colour});
                    continue;
                }
            } else if (mt::textured_path(true, f->word, corners)) {
                ORV_TRY(const auto palette,
                        mt::textured_colours(f->word, ex::colour_rgb(a), ex::colour_rgb(b), *descriptors));
                // The points are moved out here, so this branch has to end with continue; the flat
                // code below would find them gone.
                Textured textured{std::move(points), {}, palette.word};
                // Palette entries are already 12-bit words and go straight to the lookup, without
                // twelve_bits.
                for (std::uint16_t c : palette.colours) textured.colours.push_back(textures.rgb(c));
                sink.add(Shape::TexturedFace{std::move(textured)});
                continue;
            }
            // Only triangles and quads fully inside are plain faces. A pentagon, or a quad
            // reaching past the edge, goes out as a polygon.
            if ((n == 3 || n == 4) && face_inside) {
                sink.add(Shape::Face{std::move(points), colour});
            } else {
                sink.add(Shape::Polygon{std::move(points), colour});
            }
        } else if (const auto* p = std::get_if<ex::Primitive::Polygon>(&value)) {
            ORV_TRY(const auto edges, orv_core::model_polygon::edges(p->outline));
            if (edges.empty()) continue;
            sink.add(outline_of(edges, rgb(polygon_sums(*p, descriptors))));
        } else if (const auto* pt = std::get_if<ex::Primitive::Point>(&value)) {
            const std::uint32_t a = tint_of(pt->image);
            const Rgb colour = rgb(resolved(pt->word, a, 0));
            // A dot needs the tables, a projected point, its flag and the unlit bit; if one is
            // missing the point goes to the pixel code below.
            if (dot_tables && pt->projected && pt->flag && (pt->word & kUnlit) != 0) {
                const auto dot = orv_core::model_dot::point_dot(
                    pt->word, static_cast<std::uint32_t>(pt->size), pt->size_shift, ex::colour_rgb(a), pt->screen,
                    pt->view.x, pt->view.y, pt->view.z, *dot_tables, planet_colours[1]);
                // A refused dot is drawn as the plain pixel; no dot at all draws nothing.
                if (dot) {
                    if (!*dot) continue;
                    // A disc is a list of horizontal runs, each with start column, row and width,
                    // made by particle_clipped around the dot's centre.
                    const auto disc = [&](Sums c, std::int32_t diameter) {
                        Shape::Runs runs{{}, rgb(c)};
                        for (const auto& s : orv_core::model_dot::particle_clipped((*dot)->x, (*dot)->y, diameter))
                            runs.runs.push_back({s.x, s.row, s.width});
                        sink.add(std::move(runs));
                    };
                    if (const auto* plain = std::get_if<orv_core::model_dot::Dot::Plain>(&(*dot)->kind)) {
                        disc(plain->colour, plain->diameter);
                    } else if (const auto* halo = std::get_if<orv_core::model_dot::Dot::Halo>(&(*dot)->kind)) {
                        // Halo and core share one key, so only their order in the frame tells them
                        // apart: the larger disc goes in first and the core after it.
                        disc(halo->halo, halo->halo_diameter);
                        disc(halo->core, halo->core_diameter);
                    }
                    continue;
                }
            }
            const Point at = point_of(pt->screen);
            // An unprojected point has no place on the screen and is dropped without being
            // counted.
            if (pt->projected && !(at.x == kUnprojected && at.y == kUnprojected)) sink.add(Shape::Pixel{at, colour});
        } else if (const auto* line = std::get_if<ex::Primitive::Line>(&value)) {
            if (!line->on_screen) continue;
            const auto& s = line->segment;
            sink.add(Shape::Line{{s[0], s[1]}, {s[2], s[3]}, rgb(resolved(line->word, tint_of(line->image), 0))});
        } else if (const auto* spline = std::get_if<ex::Primitive::Spline>(&value)) {
            Shape::Curve curve{{}, rgb(ex::colour_rgb(spline->colour))};
            for (std::size_t k = 0; k < 4; ++k) curve.controls[k] = point16(spline->points[k].screen);
            sink.add(curve);
        } else if (const auto* label = std::get_if<ex::Primitive::Label>(&value)) {
            const std::uint16_t code = label->record.param;
            // The low 14 bits are the string's index: code 0x4003 gives n = 3. The mask alone
            // would also accept codes outside the model string range, hence the range test on the
            // whole code next to the index test.
            const std::size_t n = code & 0x3FFFu;
            if (code < kFirstModelString || code > kLastModelString || n >= model_names.size()) {
                ++frame.missing;
                continue;
            }
            const Point at = point_of(label->screen);
            sink.add(Shape::Text{model_names[n], at.x, at.y});
        } else if (const auto* system = std::get_if<ex::Primitive::SystemLabel>(&value)) {
            // The name is looked up before the constant is tested, so an unresolved name counts as
            // missing even for a label whose constant is 0.
            const auto name = system_name(system->word);
            if (!name) {
                ++frame.missing;
                continue;
            }
            if (system->constant == 0) continue;
            const Point at = point_of(system->screen);
            sink.add(Shape::Text{std::vector<std::uint8_t>(name->begin(), name->end()), at.x, at.y});
        } else if (const auto* thruster = std::get_if<ex::Primitive::Thruster>(&value)) {
            const auto& e = thruster->entry;
            // A shape entry carries points and a colour for each of its colour slots and becomes a
            // flame; the other entries are a single line.
            if (e.kind == orv_core::model_thruster::kShapeEntry) {
                Textured flame{{}, {}, e.code};
                for (const auto& p : e.points) flame.points.push_back({p[0], p[1]});
                for (const Sums& c : e.colours) flame.colours.push_back(rgb(c));
                sink.add(Shape::ThrusterFlame{std::move(flame)});
                continue;
            }
            // The entry's first colour serves as it is when there are no descriptors; with them
            // line_colour replaces it, and its failure ends the draw.
            Sums colour = e.colours[0];
            if (descriptors != nullptr) {
                ORV_TRY(colour, orv_core::model_thruster::line_colour(e.word, e.colours[0], *descriptors));
            }
            sink.add(Shape::Line{{e.line.x0, e.line.y0}, {e.line.x1, e.line.y1}, rgb(colour)});
        } else if (const auto* chain = std::get_if<ex::Primitive::Chain>(&value)) {
            const auto& c = chain->chain;
            const Rgb colour = rgb(resolved(c.word, tint_of(c.image), 0));
            // Each particle of the chain is a shape of its own, but colour, size and key are
            // common to the chain.
            for (const auto& p : c.screen) {
                Shape::Runs runs{{}, colour};
                for (const auto& s : orv_core::model_dot::particle_clipped(p[0], p[1], c.size))
                    runs.runs.push_back({s.x, s.row, s.width});
                sink.add(std::move(runs));
            }
        } else if (const auto* call = std::get_if<ex::Primitive::Text>(&value)) {
            // A child call: the runs of its slot, drawn without slots of their own.
            if (call->number >= children.size()) continue;
            for (const ex::Execution* child : children[call->number]) {
                // The child draws into a frame of its own so that its keys can be dropped: its
                // shapes are pushed again under the key of the call, which puts the text at the
                // depth of the primitive that asked for it. Passing no children also stops the
                // recursion after one level.
                Frame drawn;
                ORV_TRY_VOID(draw_primitives(*child, drawn, {}));
                frame.missing += drawn.missing;
                for (Shape& s : drawn.shapes) sink.push(std::move(s));
            }
        } else if (const auto* beam = std::get_if<ex::Primitive::Beam>(&value)) {
            // Each fill is a separate outline with its own colour; an empty one is skipped and the
            // rest of the group still drawn.
            for (const auto& fill : beam->beam.fills) {
                ORV_TRY(const auto edges, orv_core::model_polygon::edges(fill.entries));
                if (edges.empty()) continue;
                sink.add(outline_of(edges, rgb(group_sums(*beam, fill, descriptors, lighting.shades[7]))));
            }
        }
    }
    return {};
}

// Goes through the same primitives as draw_primitives and registers the colours it will look up,
// so a change to a colour rule there has to be made here as well. Colours that cannot be resolved
// are skipped here instead of ending the run. Labels and child calls register nothing in this
// pass.
void ModelViewer::register_primitive_colours(const ex::Execution& execution) {
    const mt::Descriptors* descriptors = textures.descriptors() ? &*textures.descriptors() : nullptr;
    const auto add = [&](Sums s) { register_colour(twelve_bits(s)); };
    for (const ex::Primitive& primitive : execution.primitives) {
        const auto& value = primitive.value;
        if (const auto* f = std::get_if<ex::Primitive::Face>(&value)) {
            const std::uint32_t a = tint_of(f->image), b = ex::colour_word(f->lit);
            // These faces have one flat colour, the one face_sums gives the drawing code.
            if (!mt::is_texture(f->word) || descriptors == nullptr) {
                if (const auto sums = face_sums(f->word, a, b, descriptors)) add(*sums);
                continue;
            }
            // Whether a texture word is drawn flat or textured depends on the screen corners,
            // which are not looked at here, so both the flat colour and the palette are
            // registered.
            if (const auto flat = mt::flat_colour(f->word, ex::colour_rgb(a), ex::colour_rgb(b), *descriptors))
                add(*flat);
            if (const auto palette = mt::textured_colours(f->word, ex::colour_rgb(a), ex::colour_rgb(b), *descriptors))
                for (std::uint16_t c : palette->colours) register_colour(c);
        } else if (const auto* p = std::get_if<ex::Primitive::Polygon>(&value)) {
            add(polygon_sums(*p, descriptors));
        } else if (const auto* pt = std::get_if<ex::Primitive::Point>(&value)) {
            add(resolved(pt->word, tint_of(pt->image), 0));
        } else if (const auto* line = std::get_if<ex::Primitive::Line>(&value)) {
            add(resolved(line->word, tint_of(line->image), 0));
        } else if (const auto* chain = std::get_if<ex::Primitive::Chain>(&value)) {
            add(resolved(chain->chain.word, tint_of(chain->chain.image), 0));
        } else if (const auto* spline = std::get_if<ex::Primitive::Spline>(&value)) {
            add(ex::colour_rgb(spline->colour));
        } else if (const auto* thruster = std::get_if<ex::Primitive::Thruster>(&value)) {
            const auto& e = thruster->entry;
            if (e.kind == orv_core::model_thruster::kShapeEntry) {
                // A flame uses its colours side by side, so each one needs an entry.
                for (const Sums& c : e.colours) add(c);
            } else if (descriptors == nullptr) {
                add(e.colours[0]);
            } else if (const auto c = orv_core::model_thruster::line_colour(e.word, e.colours[0], *descriptors)) {
                add(*c);
            } else {
                add(e.colours[0]);
            }
        } else if (const auto* beam = std::get_if<ex::Primitive::Beam>(&value)) {
            // Fills are registered without building their edges, so a fill that turns out empty
            // still adds its colour.
            for (const auto& fill : beam->beam.fills) add(group_sums(*beam, fill, descriptors, lighting.shades[7]));
        }
    }
}

}  // namespace orvane::model_viewer
