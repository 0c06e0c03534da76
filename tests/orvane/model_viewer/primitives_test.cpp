// Primitives to shapes, over executions built directly.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_polygon.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/render/payloads.hpp"
#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace ex = orv_core::model_execute;
using orv_core::model_math::Vec3;
using orv_core::model_polygon::pack;
using Bytes = std::vector<std::uint8_t>;
using Screen16 = std::vector<std::array<std::int16_t, 2>>;

// Both coordinates of a point without a screen position carry this value. The near face test puts
// it where a vertex lies too close, at depth 10.
constexpr std::int16_t kMarker = -32766;

// The one model is there because a viewer without models is refused; these tests draw executions
// of their own, never the model.
ModelViewer viewer(std::vector<orv_content::Asset> extra = {}) {
    auto assets = fx::front_assets({fx::triangle_model(1, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}})});
    assets.insert(assets.end(), extra.begin(), extra.end());
    return fx::viewer_of(assets);
}

// The same viewer with a texture descriptor table: descriptor 1 names texture 1 and has
// the colours (1, 2, 3) and (4, 5, 6).
ModelViewer textured_viewer() {
    Bytes table = orv_test::render::descriptor_table_bytes();
    orv_test::render::set_descriptor(table, 1, 1, {{1, 2, 3}, {4, 5, 6}});
    return viewer({fx::texture_descriptors_asset(table), fx::texture_asset(1, 64, Bytes(64 * 64, 1), false)});
}

ex::ImageCopy tint(std::uint32_t t) {
    auto image = std::make_shared<orv_core::model_image::InstanceImage>();
    image->set_tint(t);
    return image;
}

ex::Primitive face(Screen16 screen, std::uint16_t word, std::vector<Vec3> positions = {}) {
    ex::Primitive::Face f;
    // The vertex list must be as long as the screen list, or the face is skipped; its size is
    // taken here, before `screen` is moved away.
    f.vertices.assign(screen.size(), 0);
    f.word = word;
    f.screen = std::move(screen);
    // By default the vertices lie at depth 256, far enough for near clipping to keep them: the
    // wide triangle still gets its outline.
    if (positions.empty()) positions.assign(f.screen.size(), Vec3{0, 0, 256});
    f.positions = std::move(positions);
    f.image = tint(0);
    return {f};
}

// Keys match primitives by position and may be fewer; a primitive without one gets key 0.
ex::Execution execution(std::vector<ex::Primitive> primitives, std::vector<std::uint32_t> keys = {}) {
    ex::Execution e;
    e.primitives = std::move(primitives);
    e.keys = std::move(keys);
    return e;
}

// Only for drawings that have to succeed. Tests of a failure call `draw_primitives` themselves to
// read its error.
Frame draw(const ModelViewer& v, const ex::Execution& e, const SlotRuns& slots = {}) {
    Frame f;
    const auto r = v.draw_primitives(e, f, slots);
    EXPECT_TRUE(r.ok()) << r.error().text;
    return f;
}

std::size_t kind(const Shape& s) { return s.value.index(); }
// These follow the order of the alternatives in Shape's variant. Adding or moving an alternative
// there changes the numbers, and a constant here would then name another shape without a compile
// error.
constexpr std::size_t kPolygon = 0, kFace = 2, kOutline = 3, kLine = 4, kCurve = 5, kPixel = 6, kTexturedFace = 7,
                      kFlame = 9, kText = 10, kRuns = 11;

TEST(DrawPrimitives, FacesByTheirPointsAndPlace) {
    const ModelViewer v = viewer();
    const Screen16 triangle = {{10, 10}, {50, 10}, {30, 40}};
    const Screen16 wide = {{10, 10}, {320, 10}, {30, 40}};
    const Screen16 pentagon = {{10, 10}, {320, 10}, {60, 40}, {30, 50}, {5, 30}};
    const Screen16 marked_five = {{10, 10}, {kMarker, kMarker}, {60, 40}, {30, 50}, {5, 30}};
    struct Case {
        const char* what;
        ex::Primitive primitive;
        std::vector<std::size_t> kinds;
    };
    // Place decides the path: three points inside make a filled face, but x 320, one past the last
    // column, sends a triangle to the near path, which draws an outline. The pentagon with the
    // same x becomes a polygon instead, and five points with a marker are dropped. A near path
    // whose vertices all lie at depth 10 has nothing left to outline.
    const Case kCases[] = {
        {"a triangle on screen", face(triangle, 0x0F00), {kFace}},
        {"one point at x 320: the near path", face(wide, 0x0F00), {kOutline}},
        {"a pentagon off screen", face(pentagon, 0x0F00), {kPolygon}},
        {"five points with a marker", face(marked_five, 0x0F00), {}},
        {"two points", face({{10, 10}, {50, 60}}, 0x0F00), {kLine}},
        {"no points", face({}, 0x0F00), {}},
        {"a near path without outline", face(wide, 0x0F00, {{0, 0, 10}, {0, 0, 10}, {0, 0, 10}}), {}},
    };
    for (const Case& c : kCases) {
        const Frame f = draw(v, execution({c.primitive}));
        std::vector<std::size_t> kinds;
        for (const Shape& s : f.shapes) kinds.push_back(kind(s));
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
    // A vertex list of another length than the screen points is skipped.
    auto odd = face(triangle, 0x0F00);
    std::get<ex::Primitive::Face>(odd.value).vertices.pop_back();
    EXPECT_TRUE(draw(v, execution({odd})).shapes.empty());

    const Frame one = draw(v, execution({face(triangle, 0x0F00)}));
    EXPECT_EQ(std::get<Shape::Face>(one.shapes[0].value).points, (std::vector<Point>{{10, 10}, {50, 10}, {30, 40}}));
    EXPECT_EQ(std::get<Shape::Face>(one.shapes[0].value).colour, (Rgb{240, 0, 0}));
}

TEST(DrawPrimitives, NearFacesFollowTheClippedOutline) {
    const ModelViewer v = viewer();
    const Screen16 screen = {{100, 50}, {kMarker, kMarker}, {150, 100}, {100, 100}};
    // Vertex 1, at depth 10, has only a marker on screen, so the outline has to be cut between it
    // and its neighbours at depth 200, using these positions.
    const std::vector<Vec3> positions = {{-50, 20, 200}, {50, 20, 10}, {50, -20, 200}, {-50, -20, 200}};
    const Frame f = draw(v, execution({face(screen, 0x0F00, positions)}));
    ASSERT_EQ(f.shapes.size(), 1u);
    std::vector<orv_core::model_fill::NearCorner> corners;
    for (std::size_t k = 0; k < 4; ++k) corners.push_back({pack(screen[k][0], screen[k][1]), positions[k]});
    const auto outline = orv_core::model_fill::near_outline(corners);
    const auto& shape = std::get<Shape::Outline>(f.shapes[0].value);
    // An outline of n points makes n - 1 segments, each starting where the one before ended, so
    // the drawn shape is the core's outline point by point.
    ASSERT_EQ(shape.segments.size() + 1, outline.size());
    for (std::size_t k = 0; k < shape.segments.size(); ++k) {
        EXPECT_EQ(pack(shape.segments[k][0].x, shape.segments[k][0].y), outline[k]);
        EXPECT_EQ(pack(shape.segments[k][1].x, shape.segments[k][1].y), outline[k + 1]);
    }
}

TEST(DrawPrimitives, TexturedFaces) {
    const ModelViewer v = textured_viewer();
    const Screen16 quad = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    // The low bits of 0x6001 name descriptor 1. Its colours are multiplied by 16: (1, 2, 3)
    // becomes (16, 32, 48).
    const Frame f = draw(v, execution({face(quad, 0x6001)}));
    ASSERT_EQ(f.shapes.size(), 1u);
    const auto& t = std::get<Shape::TexturedFace>(f.shapes[0].value).face;
    EXPECT_EQ(t.code, 1u);
    EXPECT_EQ(t.colours, (std::vector<Rgb>{{16, 32, 48}, {64, 80, 96}}));
    EXPECT_EQ(t.points.size(), 4u);

    // Two points stay a line; a small face is flat in the texture's first colour.
    EXPECT_EQ(kind(draw(v, execution({face({{10, 10}, {50, 60}}, 0x6001)})).shapes[0]), kLine);
    const Frame small = draw(v, execution({face({{10, 10}, {11, 10}, {10, 11}}, 0x6001)}));
    EXPECT_EQ(std::get<Shape::Face>(small.shapes[0].value).colour, (Rgb{16, 32, 48}));

    // Without a table a texture word is drawn flat in b + 5.
    const ModelViewer plain = viewer();
    // With no table the texture number has no effect on the colour: each part is the lit value 1 +
    // 5 = 6, and 6 x 16 = 96.
    auto lit = face(quad, 0x6001);
    std::get<ex::Primitive::Face>(lit.value).lit = {1, 1, 1};
    EXPECT_EQ(std::get<Shape::Face>(draw(plain, execution({lit})).shapes[0].value).colour, (Rgb{96, 96, 96}));

    // 0x6200 names texture 512. For a face this ends the drawing, while a polygon with such a
    // texture number is drawn in grey.
    Frame failed;
    EXPECT_EQ(v.draw_primitives(execution({face(quad, 0x6200)}), failed, {}).error().text,
              "Texture 512 is beyond the descriptor table.");
}

TEST(DrawPrimitives, KeysFollowThePrimitives) {
    const ModelViewer v = viewer();
    const Screen16 triangle = {{10, 10}, {50, 10}, {30, 40}};
    const Frame f = draw(v, execution({face(triangle, 1), face(triangle, 2), face(triangle, 3)}, {900, 800}));
    EXPECT_EQ(f.keys, (std::vector<std::uint32_t>{900, 800, 0}));
}

ex::Primitive point(std::uint16_t word, bool dot, Vec3 view = {0, 0, 8000}, std::uint32_t size = 800) {
    ex::Primitive::Point p;
    p.view = view;
    p.image = tint(0);
    p.size = static_cast<std::int32_t>(size);
    // The shift of 8 is the factor 256 in the size on screen, size x 256 / depth, rounded down:
    // 25.6 gives 25.
    p.size_shift = 8;
    p.projected = true;
    p.screen = pack(160, 79);
    p.word = word;
    p.flag = dot;
    return {p};
}

TEST(DrawPrimitives, PointsAndDots) {
    const ModelViewer bare = viewer();
    const Frame pixel = draw(bare, execution({point(0x2F00, true)}));
    ASSERT_EQ(pixel.shapes.size(), 1u);
    EXPECT_EQ(std::get<Shape::Pixel>(pixel.shapes[0].value).at, (Point{160, 79}));

    const Bytes tables = orv_test::render::dot_table_bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 4, 5, 6, 7, 8, 9, 10, 11});
    const ModelViewer v = viewer({fx::dot_tables_asset(tables)});
    struct Case {
        const char* what;
        ex::Primitive primitive;
        std::vector<std::size_t> kinds;
    };
    auto unprojected = point(0x2F00, false);
    std::get<ex::Primitive::Point>(unprojected.value).projected = false;
    // Refusals end in two ways. A point nearer than depth 64 or not projected draws nothing,
    // whereas a lit word (0x0F00 lacks the unlit bit 0x2000) or a cleared flag falls back to one
    // pixel.
    const Case kCases[] = {
        // Size 800 at depth 8000: 800 x 256 / 8000 = 25, a plain disc.
        {"a plain dot", point(0x2F00, true), {kRuns}},
        // 100 x 256 / 8000 = 3: a halo, then the core.
        {"a halo dot", point(0x2F00, true, {0, 0, 8000}, 100), {kRuns, kRuns}},
        {"nothing visible (behind depth 64)", point(0x2F00, true, {0, 0, 10}), {}},
        {"a lit point is refused: the plain pixel", point(0x0F00, true), {kPixel}},
        {"without the dot flag", point(0x2F00, false), {kPixel}},
        {"not projected", unprojected, {}},
    };
    for (const Case& c : kCases) {
        const Frame f = draw(v, execution({c.primitive}));
        std::vector<std::size_t> kinds;
        for (const Shape& s : f.shapes) kinds.push_back(kind(s));
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}

TEST(DrawPrimitives, ModelStringsAndSystemNames) {
    ModelViewer v = viewer({fx::names_asset({'N', 'A', 0, 0}),
                            fx::galaxy_assets_tables(orv_test::world::GalaxyBlob().bytes()),
                            fx::system_strings_asset(orv_test::world::system_strings())});
    // Code 0x4000 + n picks string n. The bytes 'N', 'A', 0, 0 hold string 0, "NA", and string 1,
    // empty, so 2 is the first past the table.
    const auto label = [](std::uint16_t code) {
        ex::Primitive::Label l;
        l.record.param = code;
        l.screen = pack(20, 30);
        return ex::Primitive{l};
    };
    const auto system = [](std::uint32_t id, std::uint16_t visible) {
        return ex::Primitive{ex::Primitive::SystemLabel{id, pack(40, 50), visible, 0}};
    };
    struct Case {
        const char* what;
        ex::Primitive primitive;
        std::optional<Shape::Text> text;
        std::uint64_t missing;
    };
    const Case kCases[] = {
        {"string 0", label(0x4000), Shape::Text{{'N', 'A'}, 20, 30}, 0},
        {"string 1, empty, is still a text", label(0x4001), Shape::Text{{}, 20, 30}, 0},
        {"string 2 is past the table", label(0x4002), std::nullopt, 1},
        {"0x3FFF is no string", label(0x3FFF), std::nullopt, 1},
        {"0x8000 is negative", label(0x8000), std::nullopt, 1},
        {"a system name", system(0x1AA51717, 0x8400), Shape::Text{{'G', 'a', 't', 'e', 'w', 'a', 'y'}, 40, 50}, 0},
        {"not visible", system(0x1AA51717, 0), std::nullopt, 0},
    };
    // `missing` counts what should be drawn but cannot be found. A hidden system name is not
    // missing, and a missing one does not fail the drawing.
    for (const Case& c : kCases) {
        const Frame f = draw(v, execution({c.primitive}));
        EXPECT_EQ(f.missing, c.missing) << c.what;
        if (!c.text) {
            EXPECT_TRUE(f.shapes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(f.shapes.size(), 1u) << c.what;
        EXPECT_EQ(std::get<Shape::Text>(f.shapes[0].value), *c.text) << c.what;
    }
    // Taking the galaxy data away after creation makes the same label unresolvable, because the
    // name is looked up while drawing.
    v.galaxy.reset();
    EXPECT_EQ(draw(v, execution({system(0x1AA51717, 0x8400)})).missing, 1u);
}

TEST(DrawPrimitives, ChildCallsDrawTheirSlotOnly) {
    const ModelViewer v = viewer();
    const Screen16 triangle = {{10, 10}, {50, 10}, {30, 40}};
    // The glyph run of slot 1 holds a face and a child call of its own, which draws nothing.
    const ex::Execution glyph = execution({face(triangle, 0x00F0), ex::Primitive{ex::Primitive::Text{1}}}, {5, 6});
    // This holds pointers only, so `glyph` has to live until the drawing is done. Slot 0 is empty
    // and slot 7 lies past the end; calls to either draw nothing and add no key.
    const SlotRuns slots = {{}, {&glyph}};
    const Frame f = draw(v, execution({ex::Primitive{ex::Primitive::Text{0}}, ex::Primitive{ex::Primitive::Text{1}},
                                       ex::Primitive{ex::Primitive::Text{7}}},
                                      {30, 20, 10}),
                         slots);
    ASSERT_EQ(f.shapes.size(), 1u);
    EXPECT_EQ(kind(f.shapes[0]), kFace);
    // The shape gets the key of the call that drew it, 20, not the 5 stored with the glyph's face.
    EXPECT_EQ(f.keys, (std::vector<std::uint32_t>{20}));
}

TEST(DrawPrimitives, LinesSplinesChainsPolygonsAndFlames) {
    const ModelViewer v = viewer();
    ex::Primitive::Line line;
    // Tints have red in the lowest byte, while words have it in the highest of three digits. Word
    // 0x1F00 gives red 15 and the tint adds green 1: (240, 16, 0).
    line.image = tint(0x000100);  // green 1 added by bit 12
    line.on_screen = true;
    line.segment = {1, 2, 30, 40};
    line.word = 0x1F00;
    ex::Primitive::Line hidden = line;
    hidden.on_screen = false;

    ex::Primitive::Spline spline;
    spline.colour = 0x0F0000;  // blue 15
    for (std::size_t k = 0; k < 4; ++k) spline.points[k].screen = pack(static_cast<std::int32_t>(10 * k), 20);

    // Each of the two screen points becomes a shape of its own. At size 3 the first run lies one
    // row above the centre, at y 99.
    ex::ChainEmission chain;
    chain.word = 0x200F;
    chain.image = tint(0);
    chain.size = 3;
    chain.screen = {{100, 100}, {110, 100}};

    ex::Primitive::Polygon polygon;
    polygon.colour = 0x00000F;  // red 15
    // The edge gives the first segment and each later point continues from the end of the one
    // before: (10, 10) to (40, 10), to (25, 30), back to (10, 10), three segments.
    polygon.outline = {orv_core::model_polygon::Entry::edge(pack(10, 10), pack(40, 10)),
                       orv_core::model_polygon::Entry::point(pack(25, 30)),
                       orv_core::model_polygon::Entry::point(pack(10, 10))};
    ex::Primitive::Polygon empty_polygon;

    ex::Primitive::Thruster flame;
    flame.entry.kind = orv_core::model_thruster::kShapeEntry;
    flame.entry.code = orv_core::model_thruster::kFlameQuad;
    flame.entry.colours[5] = {15, 15, 0};
    flame.entry.points = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    // Its kind is left at the default, so it is drawn as a plain line in colour 0 rather than as a
    // ramp.
    ex::Primitive::Thruster thin;
    thin.entry.colours[0] = {0, 0, 15};
    thin.entry.line = {true, 5, 6, 7, 8};

    const Frame f = draw(v, execution({{line}, {hidden}, {spline}, {ex::Primitive::Chain{chain}}, {polygon},
                                       {empty_polygon}, {flame}, {thin}}));
    std::vector<std::size_t> kinds;
    for (const Shape& s : f.shapes) kinds.push_back(kind(s));
    // Eight primitives give seven shapes: the hidden line and the empty polygon add none, the
    // chain adds two.
    EXPECT_EQ(kinds, (std::vector<std::size_t>{kLine, kCurve, kRuns, kRuns, kOutline, kFlame, kLine}));
    EXPECT_EQ(std::get<Shape::Line>(f.shapes[0].value),
              (Shape::Line{{1, 2}, {30, 40}, Rgb{240, 16, 0}}));  // no lit colour for lines
    EXPECT_EQ(std::get<Shape::Curve>(f.shapes[1].value).colour, (Rgb{0, 0, 240}));
    EXPECT_EQ(std::get<Shape::Curve>(f.shapes[1].value).controls[3], (Point16{30, 20}));
    EXPECT_EQ(std::get<Shape::Runs>(f.shapes[2].value).colour, (Rgb{0, 0, 240}));
    EXPECT_EQ(std::get<Shape::Runs>(f.shapes[3].value).runs.front().y, 99);
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[4].value).segments.size(), 3u);
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[4].value).colour, (Rgb{240, 0, 0}));
    const auto& ramp = std::get<Shape::ThrusterFlame>(f.shapes[5].value).face;
    EXPECT_EQ(ramp.code, orv_core::model_thruster::kFlameQuad);
    EXPECT_EQ(ramp.colours.size(), 6u);
    EXPECT_EQ(ramp.colours[5], (Rgb{240, 240, 0}));
    EXPECT_EQ(std::get<Shape::Line>(f.shapes[6].value), (Shape::Line{{5, 6}, {7, 8}, Rgb{0, 0, 240}}));
}

TEST(DrawPrimitives, PolygonAndLineTextureColours) {
    const ModelViewer v = textured_viewer();
    ex::Primitive::Polygon polygon;
    // Bit 0x1000 adds the tint to the texture's first colour: (1, 2, 3) + (1, 1, 1) = (2, 3, 4),
    // times 16 is (32, 48, 64). The thruster line below adds its own colour 0 instead and reaches
    // the same value.
    polygon.record.param = 0x7001;  // descriptor 1, the tint added
    polygon.image = tint(0x010101);
    polygon.outline = {orv_core::model_polygon::Entry::edge(pack(10, 10), pack(40, 10)),
                       orv_core::model_polygon::Entry::point(pack(25, 30))};
    ex::Primitive::Polygon missing_texture = polygon;
    // Texture 512 is past the table. The polygon is then drawn in grey, 5 x 16 = 80 in each part,
    // and the drawing goes on.
    missing_texture.record.param = 0x4200;
    ex::Primitive::Thruster thin;
    thin.entry.word = 0x4001;
    thin.entry.colours[0] = {1, 1, 1};
    thin.entry.line = {true, 5, 6, 7, 8};
    const Frame f = draw(v, execution({{polygon}, {missing_texture}, {thin}}));
    ASSERT_EQ(f.shapes.size(), 3u);
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[0].value).colour, (Rgb{32, 48, 64}));
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[1].value).colour, (Rgb{80, 80, 80}));  // 0x555
    EXPECT_EQ(std::get<Shape::Line>(f.shapes[2].value).colour, (Rgb{32, 48, 64}));

    const ModelViewer plain = viewer();
    EXPECT_EQ(std::get<Shape::Outline>(draw(plain, execution({{polygon}})).shapes[0].value).colour,
              (Rgb{80, 80, 80}));

    // An outline that the edge decoder refuses ends the drawing with its text.
    ex::Primitive::Polygon headless = polygon;
    // A point continues from an earlier position, so an outline has to begin with an edge.
    headless.outline = {orv_core::model_polygon::Entry::point(pack(25, 30))};
    Frame failed;
    EXPECT_EQ(v.draw_primitives(execution({{headless}}), failed, {}).error().text,
              "A polygon edge continues from its queue header, not a point.");
}

TEST(DrawPrimitives, PolygonGroups) {
    const ModelViewer v = viewer();
    ex::Primitive::Beam beam;
    beam.record.param = 0x0100;  // the group's word: red 1
    beam.image = tint(0);
    const auto fill = [](std::uint32_t style, std::uint16_t extra) {
        orv_core::model_beam::BeamFill f;
        f.entries = {orv_core::model_polygon::Entry::edge(pack(10, 10), pack(40, 10)),
                     orv_core::model_polygon::Entry::point(pack(25, 30))};
        f.style = style;
        f.extra = extra;
        return f;
    };
    // Four fills give three shapes, as the last has no entries. In the third, 1 in the lowest
    // style byte marks a cap and the three bytes above are its lit colour (3, 4, 5); its word
    // 0x0010 adds green 1: (3, 5, 5) x 16 = (48, 80, 80).
    beam.beam.fills = {fill(0, 0), fill(0x100, 0), fill(0x05040301, 0x0010), {}};
    const Frame f = draw(v, execution({{beam}}, {44}));
    ASSERT_EQ(f.shapes.size(), 3u);
    // The group's word; with bit 8 the eighth shade of the lighting (0, 0, 0 by default) is
    // added; a cap's own word with its lit colour as b.
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[0].value).colour, (Rgb{16, 0, 0}));
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[1].value).colour, (Rgb{16, 0, 0}));
    EXPECT_EQ(std::get<Shape::Outline>(f.shapes[2].value).colour, (Rgb{48, 80, 80}));
    // The fills share the key of the beam they came from.
    EXPECT_EQ(f.keys, (std::vector<std::uint32_t>{44, 44, 44}));

    ModelViewer tinted = viewer();
    // Index 7 is the eighth shade. The second fill takes it: red 1 plus green 2 gives (16, 32, 0),
    // while the first, without bit 8, stays (16, 0, 0).
    tinted.lighting.shades[7] = {0, 2, 0};
    const Frame g = draw(tinted, execution({{beam}}));
    EXPECT_EQ(std::get<Shape::Outline>(g.shapes[0].value).colour, (Rgb{16, 0, 0}));
    EXPECT_EQ(std::get<Shape::Outline>(g.shapes[1].value).colour, (Rgb{16, 32, 0}));
}

}  // namespace
}  // namespace orvane::model_viewer
