// Planet surfaces: terrain records to shapes, their fallback colours, the merge into the
// frame, and surfaces that cannot be drawn.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"
#include "orvane/screen/screen.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/model_viewer/planet_in_view.hpp"
#include "support/model_viewer/screen_text.hpp"
#include "support/model_viewer/terrain_records.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace ex = orv_core::model_execute;
using orv_core::model_math::Vec3;
using fx::pair;
using fx::point;
using Bytes = std::vector<std::uint8_t>;

// The low byte of each command word is the record's kind, the plain number that the
// fallback-colour test passes: 4 for kFlat up to 8 for kBands. 0x10 and 0x11 open and close a
// group. Kind 10, a quad in one colour, is written out as 0xF180000A where it is used.
constexpr std::uint32_t kFlat = 0xF1800004, kQuad = 0xF1800005, kQuadBands = 0xF1800006, kSlots = 0xF1800007,
                        kBands = 0xF1800008, kOpen = 0xF1800010, kClose = 0xF1800011;

// A viewer whose texture set holds textures 64 (a 64-texel one) and 94.
ModelViewer viewer() {
    ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}})}));
    // Slots left unset are textures the set does not have. The fallback tests rely on this for 67
    // and 95, so filling either slot here would turn their expected shaded triangles into textured
    // faces.
    std::vector<std::optional<textures::Bitmap>> bitmaps(textures::kBitmapCount);
    bitmaps[64] = textures::Bitmap{Bytes(64 * 64, 1), 64, false};
    bitmaps[94] = textures::Bitmap{Bytes(64 * 512, 1), 64, false};
    v.textures = textures::TextureSet(std::move(bitmaps), std::nullopt, std::nullopt);
    return v;
}

// Widens a 12-bit colour to 8 bits a channel by multiplying each nibble by 16, so 0x206 becomes
// {32, 0, 96} and a full nibble gives 240, not 255. The top four bits are dropped, which is why
// 0x1ABC and 0xABC compare equal.
Rgb nibbles(std::uint16_t c) {
    return {static_cast<std::uint8_t>((c >> 8 & 15) << 4), static_cast<std::uint8_t>((c >> 4 & 15) << 4),
            static_cast<std::uint8_t>((c & 15) << 4)};
}

// Eleven colour pairs: entry k is colour 0x100 + k.
std::vector<std::uint32_t> ramp22() {
    // Two colours share a word, the first argument of pair in the low half, so entry k sits in
    // word k / 2 of the ramp. Since the colour is 0x100 plus its entry, an expected 0x10B reads
    // directly as entry 11.
    std::vector<std::uint32_t> out;
    for (std::uint16_t k = 0; k < 22; k += 2)
        out.push_back(pair(static_cast<std::uint16_t>(0x100 + k), static_cast<std::uint16_t>(0x101 + k)));
    return out;
}

// A textured triangle with coordinates (kind 8): three points, their v coordinates, the
// texture word, the count 22 and the ramp.
std::vector<std::uint32_t> band_triangle(std::uint32_t texture, std::array<std::uint16_t, 3> v) {
    // The record is 20 words: command, three points, three coordinate words, texture, count and
    // eleven pairs. In a coordinate word u is the low half and v the high half, so the 0x3F sets
    // only the last vertex's u. A test that patches the count writes index 8.
    std::vector<std::uint32_t> r = {kBands, point(10, 10), point(50, 10), point(30, 40),
                                    pair(0, v[0]), pair(0, v[1]), pair(0, v[2]) | 0x3F, texture, 22};
    const auto ramp = ramp22();
    r.insert(r.end(), ramp.begin(), ramp.end());
    return r;
}

// Consecutive values make the chosen colour visible in a result: with first = 0x300, an expected
// 0x303 can only be the fourth of the seven.
std::vector<std::uint32_t> seven(std::uint32_t first) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = 0; k < 7; ++k) out.push_back(first + k);
    return out;
}

std::vector<std::uint32_t> concat(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SurfaceShapes, TexturedRecords) {
    const ModelViewer v = viewer();
    fx::TerrainQueue q;
    q.entry(70, concat({kSlots, point(1, 2), point(3, 4), point(5, 6), 64}, seven(0x200)));
    q.entry(60, band_triangle(94, {0, 256, 600}));
    // The batch lists header indices into the word buffer. A header takes two words before the
    // command, and the first record has 12 words (command, three points, texture, seven colours),
    // so the second header starts at 14.
    const auto shapes = v.surface_shapes(std::vector{q.batch({0, 14})});
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].first, 70u);
    const auto& slots = std::get<Shape::TexturedFace>(shapes[0].second.value).face;
    EXPECT_EQ(slots.points, (std::vector<Point>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(slots.code, 64u);
    ASSERT_EQ(slots.colours.size(), 7u);
    EXPECT_EQ(slots.colours[6], nibbles(0x206));

    EXPECT_EQ(shapes[1].first, 60u);
    const auto& mapped = std::get<Shape::MappedFace>(shapes[1].second.value);
    EXPECT_EQ(mapped.face.code, 94u);
    // The low half of each coordinate word becomes u and the high half v. The 600 must come
    // through as it is: it is neither wrapped nor clamped at this stage.
    EXPECT_EQ(mapped.uv, (std::vector<Uv>{{0, 0}, {0, 256}, {0x3F, 600}}));
    ASSERT_EQ(mapped.face.colours.size(), 22u);
    EXPECT_EQ(mapped.face.colours[21], nibbles(0x115));
}

TEST(SurfaceShapes, MissingTexturesFallBack) {
    const ModelViewer v = viewer();
    fx::TerrainQueue q;
    // Kind 8 without its texture: each vertex's colour follows its v coordinate.
    const std::uint32_t triangle = q.entry(5, band_triangle(95, {0, 256, 600}));
    // Kind 6 without its texture: v of vertices 0 and 1, then entry 0 twice.
    std::vector<std::uint32_t> quad = {kQuadBands, point(0, 0), point(20, 0), point(20, 20), point(0, 20),
                                       pair(0, 511), pair(0, 22), pair(0, 0), pair(0, 0), 95, 22};
    // The ramp has to follow the count word directly, because the fallback finds a colour by its
    // offset from the record's header.
    const auto ramp = ramp22();
    quad.insert(quad.end(), ramp.begin(), ramp.end());
    const std::uint32_t bands = q.entry(4, quad);
    // Kind 7 whose mode names no texture: its fourth colour, flat.
    const std::uint32_t flat = q.entry(3, concat({kSlots, point(1, 2), point(3, 4), point(5, 6), 289}, seven(0x300)));
    // Kind 4: always flat in its one colour.
    const std::uint32_t plain = q.entry(2, {kFlat, point(1, 1), point(9, 1), point(5, 9), 0x1ABC});
    const auto shapes = v.surface_shapes(std::vector{q.batch({triangle, bands, flat, plain})});
    // Four records give five shapes, because the shaded quad is split into triangles over vertices
    // 0, 1, 2 and 0, 2, 3. The two flat records follow as shapes 3 and 4.
    ASSERT_EQ(shapes.size(), 5u);
    const auto& shaded = std::get<Shape::Shaded>(shapes[0].second.value);
    // The ramp advances one entry for roughly each 23 steps of v: 0 gives entry 0 and 256 gives
    // entry 11 (0x10B). 600 would run past the ramp and is held at the last entry, 21 (0x115).
    EXPECT_EQ(shaded.colours, (std::vector<Rgb>{nibbles(0x100), nibbles(0x10B), nibbles(0x115)}));
    // Vertex 0 has v 511, which reaches the last entry, 21, while v 22 at vertex 1 still falls in
    // entry 0. The second triangle reuses the colours of vertices 0, 2 and 3, so it happens to
    // show the same three.
    EXPECT_EQ(std::get<Shape::Shaded>(shapes[1].second.value).colours,
              (std::vector<Rgb>{nibbles(0x115), nibbles(0x100), nibbles(0x100)}));
    EXPECT_EQ(std::get<Shape::Shaded>(shapes[2].second.value).colours,
              (std::vector<Rgb>{nibbles(0x115), nibbles(0x100), nibbles(0x100)}));
    EXPECT_EQ(std::get<Shape::Shaded>(shapes[2].second.value).points,
              (std::vector<Point>{{0, 0}, {20, 20}, {0, 20}}));
    EXPECT_EQ(std::get<Shape::Polygon>(shapes[3].second.value), (Shape::Polygon{{{1, 2}, {3, 4}, {5, 6}}, nibbles(0x303)}));
    // Only the low 12 bits of the colour word count, so 0x1ABC is drawn as 0xABC.
    EXPECT_EQ(std::get<Shape::Polygon>(shapes[4].second.value), (Shape::Polygon{{{1, 1}, {9, 1}, {5, 9}}, nibbles(0xABC)}));
    EXPECT_EQ(shapes[4].first, 2u);
}

TEST(SurfaceShapes, Groups) {
    const ModelViewer v = viewer();
    fx::TerrainQueue q;
    std::vector<std::uint32_t> group = {kOpen};
    // Appends one kind-5 sub-record of 13 words: command, four points, texture and seven colours.
    // Sub-records in a group follow one another without headers of their own, so a wrong length
    // would shift the reading of all that come after.
    const auto quad = [&](std::uint32_t texture) {
        group.insert(group.end(), {kQuad, point(0, 0), point(10, 0), point(10, 10), point(0, 10), texture});
        const auto colours = seven(0x400);
        group.insert(group.end(), colours.begin(), colours.end());
    };
    quad(67);  // no texture 67: two shaded triangles, entry 6 on the first vertex
    quad(64);
    group.insert(group.end(), {0xF180000A, point(0, 0), point(5, 0), point(5, 5), point(0, 5), 0x0123});
    group.push_back(kClose);
    // This quad lies behind the closing word and must not be drawn. If reading ran on, there would
    // be a fifth shape in colour 0x456.
    group.insert(group.end(), {0xF180000A, point(0, 0), point(5, 0), point(5, 5), point(0, 5), 0x0456});
    q.entry(9, group);
    const auto shapes = v.surface_shapes(std::vector{q.batch()});
    ASSERT_EQ(shapes.size(), 4u);
    // The fallback puts entries 6, 0, 0, 6 on vertices 0 to 3. Split over 0, 1, 2 and 0, 2, 3,
    // that gives {b, a, a} and then {b, a, b}.
    const Rgb a = nibbles(0x400), b = nibbles(0x406);
    EXPECT_EQ(std::get<Shape::Shaded>(shapes[0].second.value),
              (Shape::Shaded{{{0, 0}, {10, 0}, {10, 10}}, {b, a, a}}));
    EXPECT_EQ(std::get<Shape::Shaded>(shapes[1].second.value),
              (Shape::Shaded{{{0, 0}, {10, 10}, {0, 10}}, {b, a, b}}));
    EXPECT_EQ(std::get<Shape::TexturedFace>(shapes[2].second.value).face.code, 64u);
    EXPECT_EQ(std::get<Shape::Polygon>(shapes[3].second.value).colour, nibbles(0x123));
    // Sub-records have no key of their own, so each shape takes the key of the entry that holds
    // the group and the group stays together in the depth order.
    for (const auto& s : shapes) EXPECT_EQ(s.first, 9u);
}

TEST(SurfaceShapes, RecordsCutByTheEnd) {
    const ModelViewer v = viewer();
    // A group whose textured sub-record is cut short draws nothing of it.
    fx::TerrainQueue group;
    group.entry(1, concat({kOpen, kQuad, point(0, 0), point(10, 0), point(10, 10), point(0, 10), 64}, seven(0x400)));
    // The group loses its last two colour words, though its points and the existing texture 64 are
    // still there. A partly readable sub-record must give neither a textured face nor a fallback.
    group.cut(2);
    EXPECT_TRUE(v.surface_shapes(std::vector{group.batch()}).empty());

    // A kind-7 record whose words end just after h + 10 is flat in that word's colour.
    fx::TerrainQueue slots;
    slots.entry(1, concat({kSlots, point(1, 2), point(3, 4), point(5, 6), 64}, seven(0x500)));
    // The entry has 14 words with its header, so 11 remain, indices 0 to 10. Word 10 is the fourth
    // colour, 0x503. Texture 64 exists, but a textured face needs all seven colours.
    slots.cut(3);
    const auto shapes = v.surface_shapes(std::vector{slots.batch()});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(std::get<Shape::Polygon>(shapes[0].second.value).colour, nibbles(0x503));

    // Cut before its fallback colour, or its points: nothing.
    slots.cut(1);
    EXPECT_TRUE(v.surface_shapes(std::vector{slots.batch()}).empty());
    fx::TerrainQueue points;
    points.entry(1, {kFlat, point(1, 1), point(9, 1)});
    EXPECT_TRUE(v.surface_shapes(std::vector{points.batch()}).empty());
}

TEST(SurfaceShapes, TerrainTextureNeedsTheWholeRecord) {
    const ModelViewer v = viewer();
    fx::TerrainQueue q;
    auto record = band_triangle(94, {0, 0, 0});
    // Thirty colours take fifteen pair words, at indices 11 to 25 from the header, but the entry
    // ends at index 21.
    record[8] = 30;  // 30 colours: the pairs run past the 20-word record
    q.entry(1, record);
    EXPECT_FALSE(v.terrain_texture(q.words(), 0, 1, 3, 1).has_value());
    // Two header words and two zeros extend the buffer from 22 to 26 words, so index 25 is just
    // readable. The limit is therefore the end of the whole buffer, not the end of the entry, and
    // the palette's last colours come from the next entry's words.
    q.entry(2, {0, 0});  // now the fifteenth pair word exists (in the next entry)
    const auto texture = v.terrain_texture(q.words(), 0, 7, 3, 1);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->palette.size(), 30u);
    EXPECT_EQ(texture->key, 7u);
    EXPECT_EQ(texture->code, 94u);
    // Read as a quad its texture word is a colour pair, which names no texture.
    EXPECT_FALSE(v.terrain_texture(q.words(), 0, 1, 4, 1).has_value());
}

TEST(SurfaceShapes, TextureShapePalettes) {
    const ModelViewer v = viewer();
    TerrainTexture t;
    t.points = {{0, 0}, {1, 0}, {0, 1}};
    // Each item is a palette index and a colour. The face gets a table up to the highest index,
    // here four entries: 0 and 2 are not named and stay black, and of the two items for index 3
    // the later one wins.
    t.palette = {{3, 0x0F00}, {1, 0x00F0}, {3, 0x000F}};
    t.code = 94;
    const Shape s = v.texture_shape(t);
    const auto& face = std::get<Shape::TexturedFace>(s.value).face;
    EXPECT_EQ(face.colours, (std::vector<Rgb>{{0, 0, 0}, {0, 240, 0}, {0, 0, 0}, {0, 0, 240}}));
    // The presence of uv alone decides the kind of shape: the same texture record now becomes a
    // mapped face instead of a textured one.
    t.uv = std::vector<Uv>{{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(std::get<Shape::MappedFace>(v.texture_shape(t).value).uv, *t.uv);
}

TEST(SurfaceFallbackColours, ByKind) {
    // Words addressed from the record's header index h = 0 (the command word is word 2).
    const auto words = [](std::initializer_list<std::pair<std::size_t, std::uint32_t>> set) {
        std::vector<std::uint32_t> w(24, 0);
        // Each word holds its own index plus 0x1000, so a result of 0x00A means word 10 was read,
        // with the top nibble masked off. The 24 words end exactly at word 23, the last pair of a
        // kind-6 ramp.
        for (std::size_t k = 0; k < w.size(); ++k) w[k] = static_cast<std::uint32_t>(0x1000 + k);
        for (const auto& [at, value] : set) w[at] = value;
        return w;
    };
    struct Case {
        std::uint32_t kind;
        std::vector<std::uint32_t> words;
        std::vector<std::uint16_t> want;
    };
    // In the kind-8 case v 48 picks entry 2, the low half of word 12 (0x333), and v 256 picks
    // entry 11, the high half of word 16 (0x666). The count word holds filler there, so the ramp
    // is taken as 22 entries without reading it. Kind 10 has no fallback colours.
    const Case kCases[] = {
        {4, words({}), {0x006}},
        {7, words({}), {0x00A}},
        {5, words({}), {0x00B}},
        {9, words({}), {0x00B}},
        // Kind 6: v of vertices 0 and 1 (words 7, 8), pairs from word 13; then entry 0 twice.
        {6, words({{7, pair(0, 600)}, {8, pair(0, 256)}, {13, pair(0x0AAA, 0x0BBB)}, {18, pair(0x0555, 0x0444)},
                   {23, pair(0x0CCC, 0x1DDD)}}),
         {0xDDD, 0x444, 0xAAA, 0xAAA}},
        // Kind 8: v of vertices 0..2 (words 6..8), pairs from word 11.
        {8, words({{6, pair(0, 0)}, {7, pair(0, 48)}, {8, pair(0, 256)}, {11, pair(0x0111, 0x0222)},
                   {12, pair(0x0333, 0x0444)}, {16, pair(0x0555, 0x0666)}}),
         {0x111, 0x333, 0x666}},
        {10, words({}), {}},
    };
    for (const Case& c : kCases) EXPECT_EQ(ModelViewer::surface_fallback_colours(c.words, 0, c.kind), c.want) << c.kind;
    // Kind 7 needs word 10, and ten words end at index 9, so the list is empty rather than the
    // read running past the end.
    EXPECT_TRUE(ModelViewer::surface_fallback_colours(std::vector<std::uint32_t>(10), 0, 7).empty());
    // With v 600 the colour of vertex 0 is entry 21, in word 23, beyond these 20 words. Entry 0 in
    // word 13 could still be read, but a missing colour empties the whole list instead of
    // shortening it.
    EXPECT_TRUE(ModelViewer::surface_fallback_colours(std::vector<std::uint32_t>(20, pair(0, 600)), 0, 6).empty());
}

TEST(MergeSurfaceShapes, ByKey) {
    // A pixel's x serves as a label, so the order after a merge can be read back as a list of
    // numbers.
    const auto tag = [](std::int32_t n) { return Shape{Shape::Pixel{{n, 0}, {}}}; };
    const auto tags = [](const Frame& f) {
        std::vector<std::int32_t> out;
        for (const Shape& s : f.shapes) out.push_back(std::get<Shape::Pixel>(s.value).at.x);
        return out;
    };
    Frame frame;
    frame.shapes = {tag(1), tag(2), tag(3)};
    frame.keys = {300, 100, 50};
    Frame same = frame;
    ModelViewer::merge_surface_shapes(same, {});
    EXPECT_EQ(tags(same), (std::vector<std::int32_t>{1, 2, 3}));

    Frame sorted = frame;
    // The surface shapes come in unsorted. The result runs from the largest key to the smallest,
    // and at key 100 the frame's own shape 2 stays ahead of 10 and 13, which keep their given
    // order.
    ModelViewer::merge_surface_shapes(sorted, {{100, tag(10)}, {400, tag(11)}, {20, tag(12)}, {100, tag(13)}});
    EXPECT_EQ(tags(sorted), (std::vector<std::int32_t>{11, 1, 2, 10, 13, 3, 12}));
    EXPECT_EQ(sorted.keys, (std::vector<std::uint32_t>{400, 300, 100, 100, 100, 50, 20}));

    // Keys out of order: each surface shape is inserted before the first smaller key.
    Frame unsorted;
    unsorted.shapes = {tag(1), tag(2), tag(3)};
    unsorted.keys = {50, 300, 100};
    // Key 100 goes before 50 at the front, though 300 stands further on; 60 then goes between 100
    // and 50; 10 finds no smaller key and goes last. The frame's own shapes keep their relative
    // order.
    ModelViewer::merge_surface_shapes(unsorted, {{100, tag(10)}, {60, tag(11)}, {10, tag(12)}});
    EXPECT_EQ(tags(unsorted), (std::vector<std::int32_t>{10, 11, 1, 2, 3, 12}));
    EXPECT_EQ(unsorted.keys, (std::vector<std::uint32_t>{100, 60, 50, 300, 100, 10}));

    // Fewer keys than shapes: insertion as well.
    Frame short_keys;
    short_keys.shapes = {tag(1), tag(2)};
    short_keys.keys = {300};
    // No key is smaller than 100, so the shape goes in where the keys end, at position 1. Shape 2,
    // which has no key, therefore moves behind it.
    ModelViewer::merge_surface_shapes(short_keys, {{100, tag(10)}});
    EXPECT_EQ(tags(short_keys), (std::vector<std::int32_t>{1, 10, 2}));
}

TEST(PlanetSurfaces, AllSurfacesOfTheTree) {
    ex::Execution child;
    child.surfaces.resize(1);
    ex::Execution top;
    top.surfaces.resize(2);
    ex::ChildRun run;
    run.model = 77;
    run.outcome.value = ex::ChildOutcome::Ran{std::make_shared<ex::Execution>(child)};
    ex::ChildRun failed;
    failed.outcome.value = ex::ChildOutcome::Failed{"x"};
    // The failed run stands first to show that it adds nothing and does not stop the walk before
    // the run that succeeded.
    top.child_runs = {failed, run};
    std::vector<SurfaceRef> out;
    all_surfaces(top, 5, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].first, 5u);
    // The references point into the execution itself, its own surfaces ahead of those of its
    // children, so the tree must outlive the list. The model number is the one passed in for the
    // top level and the run's own number for a child.
    EXPECT_EQ(out[1].second, &top.surfaces[1]);
    EXPECT_EQ(out[2].first, 77u);
}

// A planet: two surface commands over its vertices 0, 2, 4 and 0.
fx::TestModel planet() {
    auto m = fx::triangle_model(5, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}});
    orv_test::render::ModelAsm p;
    // Two identical commands let the test below tell a count of surfaces from a mere flag: it
    // expects missing to be 2.
    for (int i = 0; i < 2; ++i) p.op(31).word(0x0123).raw({0, 2, 4, 0}).word(1).word(2).word(3).word(0);
    p.end();
    m.program = p.bytes();
    return m;
}

TEST(PlanetSurfaces, WithoutTerrainTablesNothingIsDrawn) {
    ModelViewer v = fx::viewer_of(fx::front_assets({planet()}));
    const auto frame =
        v.render_scene_with_instance(5, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 256}, {0, 0, 1}, Instance{}, 0);
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    EXPECT_TRUE(frame->shapes.empty());
    EXPECT_EQ(frame->missing, 2u);
    EXPECT_FALSE(v.background.has_value());
}

TEST(PlanetSurfaces, ProbeWithoutSurfacesIsZero) {
    ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}})}));
    v.registration = 2;
    // A leftover extent from an earlier surface. The probe must return 0 and not this value when
    // the model has no surfaces, and must leave registration as it was.
    v.probe_extent = 5.0;
    EXPECT_EQ(v.probe_surface_extent(1), 0.0);
    EXPECT_EQ(v.registration, 2u);
    EXPECT_EQ(v.probe_surface_extent(9), 0.0);  // no such model
}

// A planet of radius 2^20 three radii ahead, without atmosphere.
ex::SurfaceEmission planet_surface() {
    ex::SurfaceEmission s;
    s.resolved = true;
    s.anchor = {0, 0, 3 << 20};
    s.edges = {Vec3{1 << 20, 0, 0}, Vec3{0, 1 << 20, 0}, Vec3{0, 0, 1 << 20}};
    s.record.param = 0x0468;
    auto image = std::make_shared<orv_core::model_image::InstanceImage>();
    image->set_scale(8);
    s.image = image;
    return s;
}

TEST(PlanetSurfaces, TheEmittersRecordsFarFirst) {
    ModelViewer v = viewer();
    v.terrain = fx::terrain_payloads();
    ex::Execution e;
    e.surfaces = {planet_surface()};
    ex::SurfaceEmission unresolved;
    e.surfaces.push_back(unresolved);
    const Surfaces out = v.collect_surfaces(e, {0, 0, 1}, 1);
    EXPECT_EQ(out.not_drawn, 1u);
    EXPECT_EQ(out.background_flag, 0u);
    ASSERT_EQ(out.batches.size(), 1u);
    const auto& headers = out.batches[0].headers;
    ASSERT_GT(headers.size(), 20u);
    // The order is strict: falling keys, and within one key falling header indices. No two headers
    // are the same pair, so the sorted list is fully determined.
    for (std::size_t k = 1; k < headers.size(); ++k) {
        const auto& a = headers[k - 1];
        const auto& b = headers[k];
        EXPECT_TRUE(a.first > b.first || (a.first == b.first && a.second > b.second)) << k;
    }
    // Many records share a key at this distance: those come later record first.
    std::size_t ties = 0;
    for (std::size_t k = 1; k < headers.size(); ++k) ties += headers[k - 1].first == headers[k].first;
    EXPECT_GT(ties, 0u);
    // Collecting also records the surface's extent, here the length of its edges, 1048576.
    EXPECT_EQ(v.probe_extent, double{1 << 20});
    const auto shapes = v.surface_shapes(out.batches);
    // A header may give more than one shape, as a quad without its texture splits in two and a
    // group can hold several, so only a lower bound holds.
    EXPECT_GE(shapes.size(), headers.size());
    // A light of length zero stays zero and the surface is still emitted.
    EXPECT_EQ(v.collect_surfaces(e, {0, 0, 0}, 1).batches.size(), 1u);
    for (std::size_t k = 1; k < shapes.size(); ++k) EXPECT_GE(shapes[k - 1].first, shapes[k].first);
}

TEST(PlanetSurfaces, InsideTheAtmosphereOnTheDaySideTheSkyIsTheBackground) {
    ModelViewer v = viewer();
    v.terrain = fx::terrain_payloads();
    v.planet_colours[0] = {1, 2, 3};
    ex::SurfaceEmission s = planet_surface();
    // The viewer is at the origin, 12000 from the centre of a planet of radius 10000. The
    // atmosphere reaches 15000, so the viewer is inside it and 2000 above the ground.
    s.anchor = {0, 0, 12000};
    s.edges = {Vec3{10000, 0, 0}, Vec3{0, 10000, 0}, Vec3{0, 0, 10000}};
    s.record.p10 = 0x4000;  // the atmosphere: half a radius high
    ex::Execution e;
    e.surfaces = {s};
    const Surfaces day = v.collect_surfaces(e, {0, 0, 1}, 1);
    EXPECT_EQ(day.background_flag, 1u);
    const auto sky = v.planet_colours[0];
    EXPECT_NE(sky, (orv_core::model_lighting::Rgb{1, 2, 3}));
    // The sky is packed to 12 bits, four for each channel: a colour of {1, 2, 3} would give 0x123.
    EXPECT_EQ(day.background, (sky.red * 256 | sky.green * 16 | sky.blue) & 0xFFF);

    // The day call has overwritten this entry, so the marker is set again. With the light reversed
    // it must survive, which shows that the night side leaves the colour alone.
    v.planet_colours[0] = {1, 2, 3};
    const Surfaces night = v.collect_surfaces(e, {0, 0, -1}, 1);
    EXPECT_EQ(night.background_flag, 0u);
    EXPECT_EQ(v.planet_colours[0], (orv_core::model_lighting::Rgb{1, 2, 3}));
}

// The planet model 5 with the terrain tables and maps.
std::vector<orv_content::Asset> planet_assets(std::uint16_t atmosphere) {
    auto assets = fx::front_assets({fx::planet_model(5, atmosphere)});
    const auto [tables, maps] = fx::terrain_payloads();
    assets.push_back(fx::terrain_tables_asset(tables));
    assets.push_back(fx::terrain_maps_asset(maps));
    return assets;
}

TEST(PlanetSurfaces, ARenderedPlanet) {
    constexpr Mat3d kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ModelViewer v = fx::viewer_of(planet_assets(0));
    const auto frame = v.render_scene_with_instance(5, kIdentity, {0, 0, 3 << 20}, {0, 0, 1}, Instance{}, 0);
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    EXPECT_EQ(frame->missing, 0u);
    EXPECT_GT(frame->shapes.size(), 20u);
    // The keys run parallel to the shapes, one for each. Merging must add to both lists together,
    // or a later merge could no longer sort by them.
    EXPECT_EQ(frame->keys.size(), frame->shapes.size());
    EXPECT_FALSE(v.background.has_value());
    EXPECT_GT(v.probe_surface_extent(5), 1'000'000.0);

    // Inside its atmosphere on the day side the sky becomes the front's background.
    ModelViewer inside = fx::viewer_of(planet_assets(0x4000));
    // At 1.2 radii from the centre the viewer is above the ground but below the top of an
    // atmosphere half a radius high, which ends at 1.5.
    ASSERT_TRUE(inside.render_scene_with_instance(5, kIdentity, {0, 0, 1.2 * (1 << 20)}, {0, 0, 1}, Instance{}, 0).ok());
    ASSERT_TRUE(inside.background.has_value());
    const auto sky = inside.planet_colours[0];
    // The viewer keeps its background as a converted colour, while Surfaces holds the 12-bit word,
    // so the expected value goes through the texture set's own conversion.
    EXPECT_EQ(*inside.background, inside.textures.rgb(static_cast<std::uint16_t>(sky.red * 256 | sky.green * 16 | sky.blue)));
}

// A planet filling the view through the viewer's whole road, pinned at each detail bias:
// the queue's words with their far-first order. Its shapes paint every pixel of the 3D view
// (the near terrain in one shade here) and nothing below it; a change that speeds up the
// queue, the sort or the rasterisation must leave both as they are.
TEST(PlanetSurfaces, APlanetFillingTheViewIsPinnedAtEachDetailBias) {
    struct Case {
        std::uint32_t bias;
        std::size_t entries;
        std::string_view queue_sha256;
    };
    constexpr Case kCases[] = {
        {0, 30, "e8133275e6da31865f2d3c558c35b12345ca46b99be7440b72978af4c8babc12"},
        {1, 90, "82f84f21fd0eff393760ce66efbcc1c6abee87f1c6a28dcfd2f65daa9670d09b"},
        {2, 278, "7ff6256de4b07742ca041285ea02eba3b25aa33cff893388c79bc082e8a3be09"},
        {4, 3726, "ea2d95703cb95cd6d4a7df729462610a8ade487a2daff24326efed1a98e1ec32"},
    };
    constexpr std::int32_t kViewHeight = 158;
    constexpr std::size_t kViewPixels = 320 * kViewHeight;
    ModelViewer v = fx::planet_in_view_viewer();
    const ex::Execution e = fx::planet_in_view_execution();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bias);
        // The viewer is shared by all four cases and only this word changes, so nothing that one
        // pass leaves in it may affect the next digest.
        v.surface_word = c.bias;
        const Surfaces out = v.collect_surfaces(e, {0, 0, 1}, fx::kPlanetInViewModel);
        ASSERT_EQ(out.batches.size(), 1u);
        const SurfaceBatch& batch = out.batches[0];
        // The digest covers the words first and then the key and index of each header, in sorted
        // order and with fixed byte order, so it does not depend on the host. A changed word, key
        // or tie order alters it; a deliberate change needs a new digest and, if the number of
        // headers moves, a new entry count.
        Bytes queue;
        for (const std::uint32_t w : batch.words) orv_core::le::put_u32(queue, w);
        for (const auto& [key, index] : batch.headers) {
            orv_core::le::put_u32(queue, key);
            orv_core::le::put_u32(queue, index);
        }
        EXPECT_EQ(batch.headers.size(), c.entries);
        EXPECT_EQ(orv_core::sha256::hex(queue), c.queue_sha256);

        Frame frame;
        ModelViewer::merge_surface_shapes(frame, v.surface_shapes(out.batches));
        // A new screen for each case keeps the pixels of one detail bias from hiding a gap left by
        // the next.
        orvane::screen::Screen screen = fx::code_font_screen();
        screen.draw_shapes_in(v, frame.shapes, kViewHeight);
        const auto painted = std::count(screen.rgb.begin(), screen.rgb.begin() + kViewPixels, 0xB0A090u);
        EXPECT_EQ(static_cast<std::size_t>(painted), kViewPixels);
        // The first 320 x 158 = 50560 pixels are the view. The rest must still be 0, so shapes
        // reaching below row 157 have to be clipped at the height passed to draw_shapes_in.
        EXPECT_EQ(std::count(screen.rgb.begin() + kViewPixels, screen.rgb.end(), 0u),
                  static_cast<std::ptrdiff_t>(screen.rgb.size() - kViewPixels));
    }
}

}  // namespace
}  // namespace orvane::model_viewer
