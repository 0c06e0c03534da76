// One synthetic model through the interpreter and the test drawer into a frame: a mirrored
// face pair in a depth group, a lit quad in a nested block, a face crossing depth 64, a
// polygon holding a circle, a thruster, a beam, a textured quad and a child model in an
// offset group.
#include "orv_core/render/model_execute.hpp"
#include "support/render/child_models.hpp"
#include "support/render/drawer.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orv_core::model_execute {
namespace {

namespace asm_ = orv_test::render::program;
using orv_test::render::Bytes;
using orv_test::render::ModelAsm;
using orv_test::render::SegmentBytes;

constexpr std::int32_t kHalf = 0x40000000;
constexpr model_math::Rows kHalfFrame = {kHalf, 0, 0, 0, kHalf, 0, 0, 0, kHalf};

// Vertex records (kind, P, Q, R). With scale 2 and the frame diagonal 0.5 a literal vertex
// sits at twice its coordinates; from the origin (0, 0, 512) one at R = 0 projects to
// (160 + P, 79 - Q).
Bytes scene_vertices() {
    return orv_test::render::vertex_records({
        {0, -120, 70, 0},   // 0 (40, 9), 1 (280, 9)
        {0, -80, 70, 0},    // 2 (80, 9), 3 (240, 9)
        {0, -100, 40, 0},   // 4 (60, 39), 5 (260, 39)
        {0, -40, 70, 0},    // 6 (120, 9), 7 (200, 9)
        {0, -40, 30, 0},    // 8 (120, 49), 9 (200, 49)
        {0, 0, -30, -128},  // 10, 11: (0, -60) at depth 256
        {17, 0, 10, 10},    // 12, 13: vertex 10 + vertex 10, at depth 0: behind the near plane
        {0, -60, -50, 0},   // 14 (100, 129), 15 (220, 129)
        {0, -110, -40, 0},  // 16 (50, 119): the circle's centre
        {0, 80, -40, 10},   // 18: the thruster's base, at depth 532
        {0, 100, -40, 10},  // 20: its tip
        {0, -30, -65, 0},   // 22 (130, 144), 23 (190, 144): the beam's ends
        {0, -128, 20, 0},   // 24 (32, 59)
        {0, -96, 20, 0},    // 26 (64, 59)
        {0, -96, -12, 0},   // 28 (64, 91)
        {0, -128, -12, 0},  // 30 (32, 91)
        {0, 0, 0, 0},       // 32 (160, 79): the child's origin
    });
}

ModelAsm scene_program() {
    ModelAsm m;
    m.word(6 | 1 << 13).word(0x0002);  // group at the farther of vertices 0 and 2
    asm_::triangle(m, 0x0000, 0, 2, 4, 2, 7);  // the mirrored pair: normals 3 then 2
    m.word(6);                                  // close
    m.op(21, 6);                                // nested block at vertex 6
    asm_::quad(m, 0x0000, 6, 7, 9, 8, 5);       // the lit quad
    m.word(0x8015);
    asm_::triangle(m, 0x0000, 14, 15, 12, 6);   // crossing depth 64
    asm_::polygon(m, 0x2F80, 4, false, SegmentBytes().circle(16, 4, 20).end().bytes());
    asm_::thruster(m, 0x0FF0, 18, 20, 4096);
    asm_::beam(m, 0x2123, 22, 23, 2 | 6 << 8, 6 << 8);
    asm_::quad(m, 0x6001, 24, 26, 28, 30, 0);  // textured, descriptor 1, no base colour
    m.word(static_cast<std::uint16_t>(6 | 7 << 13 | 32 << 5)).word(100);  // group at vertex 32, 100 farther
    asm_::child(m, 7, 0x4000, 32);
    m.word(6);
    return m.end();
}

// The child: a triangle (180, 79), (140, 79), (160, 59) about its origin.
orv_test::render::OwnedChild scene_child() {
    orv_test::render::OwnedChild c;
    ModelAsm m;
    asm_::triangle(m, 0x0000, 0, 1, 2, 0).end();
    c.program = m.bytes();
    c.vertices = orv_test::render::vertex_records({{0, 40, 0, 0}, {0, 0, 40, 0}});
    c.vertex_count = 4;
    c.scale = 4;
    c.radius = 40;
    return c;
}

struct SceneRun {
    Execution execution;
    orv_test::render::TestDrawer drawer;
};

SceneRun run_scene() {
    auto vertices = *model_instance::Vertices::create(scene_vertices(), 34);
    InstanceImage image;
    image.set_frame(kHalfFrame);
    image.set_scale(2);
    image.set_basis(model_math::kIdentity);
    const std::vector<model_normals::Normal> lit = {{0, 1, 1, 1},  {1, 0, 0, 0},  {0, 15, 0, 0}, {0, 0, 0, 15},
                                                    {0, 15, 15, 0}, {0, 0, 15, 15}, {0, 15, 0, 15}};
    const Bytes records = orv_test::render::normal_records({{0, 127, 0, 0}, {0, 0, 0, -127}});
    orv_test::render::FakeChildModels children;
    children.models[7] = scene_child();
    Scene scene{&children, {}, {0, 0, 32767}, 0};
    scene.shades[3] = {15, 15, 15};
    const ModelView view{{0, 0, 512}, 2, 3, 0, 1};
    static const auto sine = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    auto ex = execute_scene(scene_program().bytes(), &vertices, image, {{lit, 0, 0, 0, 0}, records}, &sine, view,
                            kMaxBudget, &scene);
    EXPECT_TRUE(ex.ok()) << ex.error().text;

    SceneRun out{std::move(*ex), {}};
    static Bytes table = [] {
        Bytes t = orv_test::render::descriptor_table_bytes();
        orv_test::render::set_descriptor(t, 1, 1, {{0, 8, 0}, {8, 0, 8}});
        return t;
    }();
    static const auto descriptors = *model_texture::Descriptors::from_bytes(table);
    out.drawer.descriptors = &descriptors;
    orv_test::render::TestTexture texture;
    texture.texels.resize(64 * 64);
    for (std::size_t i = 0; i < texture.texels.size(); ++i) texture.texels[i] = (i % 64) >= 32 ? 1 : 0;
    out.drawer.textures[1] = texture;
    const auto drawn = out.drawer.draw(out.execution);
    EXPECT_TRUE(drawn.ok()) << drawn.error().text;
    if (const char* path = std::getenv("ORV_SCENE_PPM")) std::ofstream(path) << out.drawer.ppm();
    return out;
}

std::map<std::uint32_t, std::size_t> colour_counts(const std::vector<std::uint32_t>& frame) {
    std::map<std::uint32_t, std::size_t> out;
    for (std::uint32_t w : frame) ++out[w];
    return out;
}

// The first and last row a colour covers, and the first and last column it covers on a row.
struct Extent {
    std::int32_t first_row = -1, last_row = -1;
};
Extent rows_of(const orv_test::render::TestDrawer& d, std::uint32_t colour) {
    Extent e;
    for (std::int32_t r = 0; r < 200; ++r) {
        for (std::int32_t c = 0; c < 320; ++c) {
            if (d.at(c, r) != colour) continue;
            if (e.first_row < 0) e.first_row = r;
            e.last_row = r;
        }
    }
    return e;
}
std::pair<std::int32_t, std::int32_t> columns_of(const orv_test::render::TestDrawer& d, std::uint32_t colour,
                                                 std::int32_t row) {
    std::int32_t first = -1, last = -1;
    for (std::int32_t c = 0; c < 320; ++c) {
        if (d.at(c, row) != colour) continue;
        if (first < 0) first = c;
        last = c;
    }
    return {first, last};
}

TEST(ModelScene, PrimitivesInDrawingOrder) {
    const SceneRun s = run_scene();
    const Execution& ex = s.execution;
    std::vector<std::size_t> kinds;
    for (const auto& p : ex.primitives) kinds.push_back(p.value.index());
    // Far first (variant 0 a face, 1 a polygon, 7 a thruster entry, 10 a beam): the child's
    // face in the group at vertex 32 plus 100 (612), the halo square and the band of the
    // thruster at its base (532 + 240 / 8), the mirrored pair in the group at the farther of
    // vertices 0 and 2 (512 + 380 / 8), the polygon at its circle's centre and the textured
    // quad (both 512 + 296 / 8), the nested block at vertex 6 with the quad and the cut face
    // at the same key, in filing order, and the beam at its midpoint (512 + 130 / 8).
    EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 7, 7, 0, 0, 1, 0, 0, 0, 10}));
    EXPECT_EQ(ex.keys, (std::vector<std::uint32_t>{612, 562, 562, 559, 559, 549, 549, 539, 539, 528}));
    EXPECT_EQ(ex.groups, (std::vector<std::uint64_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<QueueEvent> events = {
        {0, true, 559},   {2, false, 559}, {2, false, 559}, {0, false, 6},   // group, the pair, close (its word)
        {1, true, 539},   {2, false, 539}, {1, false, 0},                    // nested block and the quad
        {2, false, 539},  {3, false, 549},                                   // the cut face, the polygon
        {8, false, 562},  {8, false, 562},                                   // thruster shapes: kind 1 XOR 9
        {11, false, 528}, {2, false, 549},                                   // the beam, the textured quad
        {0, true, 612},   {2, false, 517}, {0, false, 6},                    // group, the child's face, close
    };
    EXPECT_EQ(ex.events, events);
    EXPECT_EQ(ex.render_children.size(), 1u);
    ASSERT_EQ(ex.child_runs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ChildOutcome::Ran>(ex.child_runs[0].outcome.value));
}

TEST(ModelScene, HandWorkedPixels) {
    const SceneRun s = run_scene();
    const auto& d = s.drawer;
    // The mirrored pair: flat-top triangles of rows 9 to 38, the top row in, the apex row out.
    EXPECT_EQ(rows_of(d, 0xFF0000).first_row, 9);
    EXPECT_EQ(rows_of(d, 0xFF0000).last_row, 38);
    EXPECT_EQ(columns_of(d, 0xFF0000, 9), std::pair(40, 79));
    EXPECT_EQ(columns_of(d, 0xFF0000, 38), std::pair(59, 59));
    EXPECT_EQ(columns_of(d, 0x0000FF, 9), std::pair(240, 279));
    EXPECT_EQ(columns_of(d, 0x0000FF, 38), std::pair(259, 259));
    // The lit quad: rows 9 to 48, columns 120 to 199.
    EXPECT_EQ(rows_of(d, 0x00FFFF).first_row, 9);
    EXPECT_EQ(rows_of(d, 0x00FFFF).last_row, 48);
    EXPECT_EQ(columns_of(d, 0x00FFFF, 48), std::pair(120, 199));
    // The textured quad: colour word 0x6001 (bit 14 is always set in a texture word, so
    // bits 12 to 14 give orientation 6): u runs from 63 on row 59 down to 0, texels u >= 32
    // (colour 1) on rows 59 to 74, colour 0 on rows 75 to 90, columns 32 to 63 throughout.
    EXPECT_EQ(rows_of(d, 0x880088).first_row, 59);
    EXPECT_EQ(rows_of(d, 0x880088).last_row, 74);
    EXPECT_EQ(rows_of(d, 0x008800).first_row, 75);
    EXPECT_EQ(rows_of(d, 0x008800).last_row, 90);
    EXPECT_EQ(columns_of(d, 0x880088, 59), std::pair(32, 63));
    EXPECT_EQ(columns_of(d, 0x008800, 90), std::pair(32, 63));
    // The thruster's band: base (236, 117), tip (256, 117), f = 30: half-width 7.
    EXPECT_EQ(rows_of(d, orv_test::render::kFlameQuadColour).first_row, 110);
    EXPECT_EQ(rows_of(d, orv_test::render::kFlameQuadColour).last_row, 123);
    EXPECT_EQ(columns_of(d, orv_test::render::kFlameQuadColour, 117), std::pair(236, 255));
    // The child's triangle: apex row 59 empty, rows 60 to 78, 2 more pixels a row.
    EXPECT_EQ(rows_of(d, 0xFFFFFF).first_row, 60);
    EXPECT_EQ(rows_of(d, 0xFFFFFF).last_row, 78);
    EXPECT_EQ(columns_of(d, 0xFFFFFF, 60), std::pair(159, 160));
    EXPECT_EQ(columns_of(d, 0xFFFFFF, 78), std::pair(141, 178));

    // The face cut at the near plane: from its front edge on row 129 down to the view's
    // last row, which the polygon filler keeps to.
    EXPECT_EQ(rows_of(d, 0xFF00FF).first_row, 129);
    EXPECT_EQ(rows_of(d, 0xFF00FF).last_row, 157);
    EXPECT_EQ(columns_of(d, 0xFF00FF, 129), std::pair(100, 219));

    const auto counts = colour_counts(d.frame);
    auto count = [&](std::uint32_t c) { return counts.count(c) ? counts.at(c) : 0u; };
    EXPECT_EQ(count(0x00FFFF), 3200u);  // 80 x 40
    EXPECT_EQ(count(0x008800), 512u);   // 16 rows x 32 columns
    EXPECT_EQ(count(0x880088), 512u);
    EXPECT_EQ(count(0xFFFFFF), 380u);   // 2 + 4 + ... + 38
    EXPECT_EQ(count(0xFF0000), 629u);   // the sum of the 30 rows' spans
    EXPECT_EQ(count(0x0000FF), 629u);
    EXPECT_EQ(count(orv_test::render::kFlameQuadColour), 280u);  // 20 x 14
    EXPECT_EQ(count(0xFF00FF), 3185u);  // the face cut at the near plane
    EXPECT_EQ(count(0xFF8800), 308u);   // the circle
    // Shapes with curves and near-plane cuts: pinned as drawn.
    EXPECT_EQ(count(orv_test::render::kBeamBodyColour), 295u);
    EXPECT_EQ(count(orv_test::render::kHaloSquareColour), 27u);  // what the band leaves of the square
}

TEST(ModelScene, FrameDigest) {
    const SceneRun s = run_scene();
    // Set ORV_SCENE_PPM to a file name to see the frame.
    EXPECT_EQ(s.drawer.digest(), "982a76470c7a0eadbc32c9cb45ba4529c3d21b3762529703eb0f8ea09873e579");
}

}  // namespace
}  // namespace orv_core::model_execute
