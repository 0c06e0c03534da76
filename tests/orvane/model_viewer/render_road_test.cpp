// The render road: one model from camera-space floats to a frame of shapes.
#include "orvane/model_viewer/model_viewer.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace asm_ = orv_test::render::program;
namespace ex = orv_core::model_execute;
using orv_core::Result;
using orv_test::render::ModelAsm;
using Bytes = std::vector<std::uint8_t>;

constexpr Mat3d kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Vec3d kAhead = {0, 0, 256};  // a literal (p, q, 0) at scale 0 lands near (160 + p, 79 - q)
constexpr Vec3d kLight = {0, 0, 1};
constexpr std::uint16_t kRed = 0x2F00;  // unlit: the lit colour of the normal is not added

// Screen (160, 40), (199, 99), (120, 99): the positive coordinates lose one unit in the 1.31 frame.
fx::TestModel big_triangle(std::uint32_t index, std::uint16_t colour = kRed) {
    // The fixture's heights grow upwards and the screen's downwards. Height 40 loses one unit and
    // lands on row 79 - 39 = 40, while -20 is kept and lands on row 79 + 20 = 99. In the same way
    // x 40 lands on column 160 + 39 = 199 and x -40 on column 120.
    return fx::triangle_model(index, colour, {{{0, 40}, {40, -20}, {-40, -20}}});
}

// A refused call is recorded as a non-fatal failure and gives back an empty frame, so the calling
// test runs on. A test that indexes the shapes must therefore assert their count first.
Frame render(ModelViewer& v, std::uint32_t index, const Instance& instance = {}, Vec3d light = kLight) {
    auto frame = v.render_scene_with_instance(index, kIdentity, kAhead, light, instance, 0);
    EXPECT_TRUE(frame.ok()) << frame.error().text;
    return frame.ok() ? std::move(*frame) : Frame{};
}

// An index past the end, or a shape that is not a face, gives an empty list. A comparison with
// expected points then fails cleanly instead of reading out of bounds.
std::vector<Point> face_points(const Frame& f, std::size_t i = 0) {
    if (i >= f.shapes.size()) return {};
    if (const auto* face = std::get_if<Shape::Face>(&f.shapes[i].value)) return face->points;
    return {};
}

TEST(RenderRoad, Refusals) {
    auto model = big_triangle(3);
    // A record is six bytes and counts as two vertices, so 54 bytes are nine records and the count
    // below is 18. The star cases further down are measured against these 54 bytes.
    model.vertices.resize(54);  // nine records, the last six at the origin
    model.vertex_count = 18;
    ModelViewer v = fx::viewer_of(fx::front_assets({model}));
    const Instance fresh;
    // The next double above 1.5e9. Together with the accepted call at exactly 1.5e9 it pins the
    // limit as inclusive, and the negative sign shows that the size of a coordinate counts, not
    // its value.
    const double over = std::nextafter(1.5e9, 2e9);
    EXPECT_EQ(v.render_scene_with_instance(4, kIdentity, kAhead, kLight, fresh, 0).error().text,
              "Model 4 is not in the cache.");
    EXPECT_EQ(v.render_scene_with_instance(3, kIdentity, {0, -over, 256}, kLight, fresh, 0).error().text,
              "Model too far for the 32-bit view space.");
    EXPECT_TRUE(v.render_scene_with_instance(3, kIdentity, {0, -1.5e9, 1.5e9}, kLight, fresh, 0).ok());
    // The normals' and the live run's own messages end the call.
    EXPECT_EQ(v.render_scene_with_scale_key(3, 32u, 0, kIdentity, kAhead, kLight, fresh).error().text,
              "Normal coordinate scales must be in 0..31.");

    const ViewerModel& m = *v.find(3);
    const orv_core::model_math::Vec3 at{0, 0, 256};
    // One star with one six-byte record fits the model, as the last case below shows, so the
    // refusal here can come from the absent star tables alone.
    const StarSet stars{std::vector<std::uint8_t>(1, 0), 0, Bytes(6)};
    EXPECT_EQ(v.render_matrix(m, orv_core::model_math::kIdentity, kIdentity, at, kLight, fresh, 0, &stars).error().text,
              "The star tables need cache v23.");
    // Default-constructed tables are enough to get past the previous refusal, which lets the cases
    // below reach the check of the records.
    v.star_tables = orv_core::star_points::StarTables{};
    const struct {
        std::size_t stars, bytes;
        // Ten stars at six bytes each would need 60 bytes, more than the 54 given. Nine use up
        // exactly 54. A set of 60 bytes is refused even for one star, while one star with its own
        // six bytes is accepted.
        bool ok;
    } kCases[] = {{10, 54, false}, {9, 54, true}, {1, 60, false}, {1, 6, true}};  // the model has 54 bytes
    for (const auto& c : kCases) {
        const StarSet set{std::vector<std::uint8_t>(c.stars, 0), 0, Bytes(c.bytes)};
        const auto r = v.render_matrix(m, orv_core::model_math::kIdentity, kIdentity, at, kLight, fresh, 0, &set);
        if (c.ok) {
            // An accepted set may still end in some other error with these empty tables, so just
            // the record message is ruled out. The ok test must stand first, because it keeps
            // error() from being called on a result that holds a frame.
            EXPECT_TRUE(r.ok() || r.error().text != "The star records do not match the model.") << c.stars;
        } else {
            EXPECT_EQ(r.error().text, "The star records do not match the model.") << c.stars << " " << c.bytes;
        }
    }
}

TEST(RenderRoad, AFailedLiveRunEndsTheCall) {
    auto model = big_triangle(3);
    ModelAsm m;
    // The unsupported command is the first word of the program, which is why the expected message
    // gives its offset as 0x0.
    m.word(0x001E).end();
    model.program = m.bytes();
    auto assets = fx::front_assets({model});
    ModelViewer live = fx::viewer_of(assets);
    const std::string text = "Vertex base offset command 0x001e at 0x0 is not ported.";
    EXPECT_EQ(live.render_scene_with_instance(3, kIdentity, kAhead, kLight, Instance{}, 0).error().text, text);
    // With descriptors the scene run fails first; the live retry's message is the one given.
    assets.push_back(fx::descriptors_asset());
    // The first viewer was made before the descriptors were added, so a second one is built from
    // the extended list.
    ModelViewer scene = fx::viewer_of(assets);
    EXPECT_EQ(scene.render_scene_with_instance(3, kIdentity, kAhead, kLight, Instance{}, 0).error().text, text);
}

TEST(RenderRoad, ATriangleBecomesAFace) {
    ModelViewer v = fx::viewer_of(fx::front_assets({big_triangle(3)}));
    const Frame f = render(v, 3);
    ASSERT_EQ(f.shapes.size(), 1u);
    EXPECT_EQ(face_points(f), (std::vector<Point>{{160, 40}, {199, 99}, {120, 99}}));
    // The low twelve bits of 0x2F00 hold one nibble for each channel, and a nibble is widened by a
    // factor of 16. F becomes 15 * 16 = 240, and the two zero nibbles stay 0.
    EXPECT_EQ(std::get<Shape::Face>(f.shapes[0].value).colour, (Rgb{240, 0, 0}));
    EXPECT_EQ(f.keys.size(), 1u);
    EXPECT_FALSE(f.error.has_value());
    EXPECT_EQ(f.missing, 0u);
    EXPECT_EQ(f.texts, 0u);
    EXPECT_EQ(f.random, 0x456789AB12345678u);  // no jitter vertex: the state passes through

    Instance seeded;
    seeded.random = 0x0123456789ABCDEF;
    EXPECT_EQ(render(v, 3, seeded).random, 0x0123456789ABCDEFu);
}

TEST(RenderRoad, ScaleKeysAndScales) {
    ModelViewer v = fx::viewer_of(fx::front_assets({big_triangle(3)}));
    const Instance fresh;
    const auto points = [&](Result<Frame> r) { return r.ok() ? face_points(*r) : std::vector<Point>{}; };
    const auto plain = points(v.render_scene_with_instance(3, kIdentity, kAhead, kLight, fresh, 0));
    const auto doubled = points(v.render_scene_with_scale_key(3, 1u, 0, kIdentity, kAhead, kLight, fresh));
    // The unit is lost after the scaling, not before. Height 40 doubles to 80, then drops to 79
    // and lands on row 0; doubling an already reduced 39 would give 78 and row 1. Likewise x 40
    // ends at 160 + 79 = 239.
    EXPECT_EQ(doubled, (std::vector<Point>{{160, 0}, {239, 119}, {80, 119}}));
    EXPECT_EQ(points(v.render_scene_with_scale_key(3, 0u, 0, kIdentity, kAhead, kLight, fresh)), plain);
    EXPECT_EQ(points(v.render_scene_with_instance_scale(3, 0, 0, kIdentity, kAhead, kLight, fresh)), plain);
    EXPECT_EQ(points(v.render_scene_with_instance_scale(3, 1, 0, kIdentity, kAhead, kLight, fresh)), doubled);
}

TEST(RenderRoad, ThrustTakesGlobal15) {
    // The face is drawn only when global 15 is not zero (a bit branch ends the run first).
    auto model = big_triangle(3);
    ModelAsm m;
    m.word(19).word(0x008F);
    asm_::triangle(m, kRed, 0, 2, 4, 0).end();
    model.program = m.bytes();
    ModelViewer v = fx::viewer_of(fx::front_assets({model}));
    EXPECT_TRUE(render(v, 3).shapes.empty());
    Instance with_global;
    with_global.globals[15] = 1;
    EXPECT_EQ(render(v, 3, with_global).shapes.size(), 1u);
    // Once set, the viewer's thrust replaces the instance's global 15 in both directions. Zero
    // hides the face although the instance holds 1, and 2048 shows it for an instance that was
    // given no value.
    v.thrust = 0;
    EXPECT_TRUE(render(v, 3, with_global).shapes.empty());
    v.thrust = 2048;
    EXPECT_EQ(render(v, 3).shapes.size(), 1u);
}

TEST(RenderRoad, ALightOfLengthZeroLightsNothing) {
    // A face on an explicit normal facing the eye and lit from behind it: word 0x0100 plus
    // the shade of the light's angle, or nothing added when the light has no length.
    auto model = big_triangle(3, 0x0100);
    model.normals = orv_test::render::normal_records({{0, 0, 0, -127}});
    model.normal_count = 4;
    ModelAsm m;
    // The last argument selects the explicit normal. The other triangles in these tests pass 0
    // there and take no light.
    asm_::triangle(m, 0x0100, 0, 2, 4, 2).end();
    model.program = m.bytes();
    ModelViewer v = fx::viewer_of(fx::front_assets({model}));
    const Frame dark = render(v, 3, {}, {0, 0, 0});
    ASSERT_EQ(dark.shapes.size(), 1u);
    EXPECT_EQ(std::get<Shape::Face>(dark.shapes[0].value).colour, (Rgb{16, 0, 0}));
    const Frame lit = render(v, 3, {}, {0, 0, 1});
    ASSERT_EQ(lit.shapes.size(), 1u);
    // The lit colour is compared for being different, so the exact shade may change without
    // breaking this test. The dark face above is exact: nibble 1 widened to 16.
    EXPECT_NE(std::get<Shape::Face>(lit.shapes[0].value).colour, (Rgb{16, 0, 0}));
}

// A parent that calls model 9 (a small triangle) at its vertex 0.
std::vector<orv_content::Asset> parent_and_child(const ModelAsm& child_program) {
    auto parent = big_triangle(3);
    ModelAsm m;
    asm_::triangle(m, kRed, 0, 2, 4, 0);
    // The triangle command fills the first eight bytes of the program, so this call sits at offset
    // 0x8, the offset quoted when the child fails. The parent's own face is already drawn by then
    // and survives such a failure.
    asm_::child(m, 9, 0x4000, 0).end();
    parent.program = m.bytes();
    auto child = fx::triangle_model(9, 0x20F0, {{{0, 10}, {10, 0}, {-10, 0}}});
    child.program = child_program.bytes();
    return fx::front_assets({parent, child});
}

TEST(RenderRoad, ChildModelsNeedTheDescriptorTable) {
    ModelAsm child;
    asm_::triangle(child, 0x20F0, 0, 2, 4, 0).end();
    // Without descriptors the parent is drawn by the live run, which leaves the child out and does
    // not report it as an error.
    ModelViewer live_only = fx::viewer_of(parent_and_child(child));
    const Frame alone = render(live_only, 3);
    EXPECT_EQ(alone.shapes.size(), 1u);
    EXPECT_FALSE(alone.error.has_value());

    auto assets = parent_and_child(child);
    // The pair is the child's scale adjustment and its radius, in that order.
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    ModelViewer v = fx::viewer_of(assets);
    const Frame both = render(v, 3);
    EXPECT_EQ(both.shapes.size(), 2u);
    EXPECT_FALSE(both.error.has_value());
}

TEST(RenderRoad, AFailedChildIsTheFramesError) {
    ModelAsm child;
    child.word(0x001E).end();  // not ported
    auto assets = parent_and_child(child);
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    ModelViewer v = fx::viewer_of(assets);
    const Frame f = render(v, 3);
    // A failing child does not fail the call: the result is still a frame, with the parent's face
    // in it and the message in its error field. A failing command in the parent's own program ends
    // the call instead.
    EXPECT_EQ(f.shapes.size(), 1u);
    EXPECT_EQ(f.error, "Child model 9 at 0x8: Vertex base offset command 0x001e at 0x0 is not ported.");
}

TEST(RenderRoad, AFailedSceneRunIsDrawnLive) {
    // The child spends more than half the shared budget; called twice it exhausts it.
    ModelAsm child;
    // One call of this child fits the 4096-command budget, but two need at least 4200 commands, so
    // the run breaks off inside the second call.
    for (int i = 0; i < 2100; ++i) asm_::arithmetic(child, 0, 1, 0x05, 0x00);
    child.end();
    auto parent = big_triangle(3);
    ModelAsm m;
    asm_::triangle(m, kRed, 0, 2, 4, 0);
    asm_::child(m, 9, 0x4000, 0);
    asm_::child(m, 9, 0x4000, 0).end();
    parent.program = m.bytes();
    auto child_model = fx::triangle_model(9, 0x20F0, {{{0, 10}, {10, 0}, {-10, 0}}});
    child_model.program = child.bytes();
    auto assets = fx::front_assets({parent, child_model});
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    ModelViewer v = fx::viewer_of(assets);
    const Frame f = render(v, 3);
    // The one shape is the parent's face from the live retry. The frame keeps the scene run's
    // message, so a caller can tell that the children are absent because of a failure.
    EXPECT_EQ(f.shapes.size(), 1u);
    EXPECT_EQ(f.error, "Model execution exceeded its 4096-command budget; context unchanged.");
}

TEST(RenderRoad, RegistrationStates) {
    auto model = big_triangle(3);
    ModelAsm m;
    asm_::triangle(m, kRed, 0, 2, 4, 0);
    asm_::text(m, 0x9C00, 0, 0).end();  // counted; no glyph set, so one part missing
    model.program = m.bytes();
    auto assets = fx::front_assets({model});
    assets.push_back(fx::fixed_map_asset(Bytes(4096, 0)));
    assets.push_back(fx::low_palette_asset(Bytes(384, 1)));
    ModelViewer v = fx::viewer_of(assets);
    Instance seeded;
    seeded.random = 77;
    struct Case {
        std::uint8_t state;
        std::size_t shapes;
        std::uint32_t generations;  // palette rebuilds by the render
    };
    // States 1 and 3 draw no shapes, but the text, the missing part and the random state are
    // reported alike in all four. A render in state 0 also rebuilds the palette once.
    constexpr Case kCases[] = {{0, 1, 1}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    for (const Case& c : kCases) {
        v.registration = c.state;
        // The generation counter runs on from case to case, so each case measures the difference
        // across its own render.
        const std::uint32_t before = v.palette_generation;
        const Frame f = render(v, 3, seeded);
        EXPECT_EQ(f.shapes.size(), c.shapes) << int{c.state};
        EXPECT_EQ(f.texts, 1u) << int{c.state};
        EXPECT_EQ(f.missing, 1u) << int{c.state};
        EXPECT_EQ(f.random, 77u) << int{c.state};
        EXPECT_EQ(v.palette_generation - before, c.generations) << int{c.state};
        EXPECT_EQ(v.registration, c.state);
    }
    // State 1 registered the red the face needs; the rebuild gives it a slot.
    v.begin_registration();
    (void)render(v, 3);
    v.finish_registration();
    // The lookup key is the low twelve bits of the face's colour word 0x2F00.
    EXPECT_TRUE(v.palette_rgb(0xF00).has_value());
}

// ---- child runs -------------------------------------------------------------------------

ex::ChildRun failed_run(std::uint16_t model, std::uint64_t offset, std::string text) {
    ex::ChildRun r;
    r.model = model;
    r.offset = offset;
    // The text is stored complete, with any model and offset prefix already in it, because the
    // expected results below repeat it unchanged.
    r.outcome.value = ex::ChildOutcome::Failed{std::move(text)};
    return r;
}

ex::ChildRun ran(std::uint16_t model, std::uint64_t offset, std::vector<ex::ChildRun> inner) {
    // The inner runs hang on an execution of their own, so nested calls of this helper build a
    // tree of any depth. For each child that ran above a failure, the expected message gains one
    // prefix made from its model and offset.
    auto e = std::make_shared<ex::Execution>();
    e->child_runs = std::move(inner);
    ex::ChildRun r;
    r.model = model;
    r.offset = offset;
    r.outcome.value = ex::ChildOutcome::Ran{std::move(e)};
    return r;
}

TEST(ChildError, TheFirstFailureWrappedByTheChildrenThatRan) {
    ex::ChildRun culled;
    // Model and offset are left at their defaults, since a culled or exhausted run is no failure
    // and adds nothing to a message.
    culled.outcome.value = ex::ChildOutcome::Culled{};
    ex::ChildRun exhausted;
    exhausted.outcome.value = ex::ChildOutcome::ArenaExhausted{};
    struct Case {
        const char* what;
        std::vector<ex::ChildRun> runs;
        std::optional<std::string> want;
    };
    const Case kCases[] = {
        {"nothing failed", {culled, exhausted, ran(4, 0x8, {culled})}, std::nullopt},
        {"a direct child not in the cache",
         {culled, failed_run(7, 0x20, "Child model 7 is not in the cache.")},
         "Child model 7 is not in the cache."},
        {"child 5 running child 7, which failed",
         {ran(5, 0x10, {failed_run(7, 0x20, "Child model 7 at 0x20: T")})},
         "Child model 5 at 0x10: Child model 7 at 0x20: T"},
        {"the nested failure comes first",
         {ran(5, 0x10, {ran(6, 0x4, {failed_run(7, 0x20, "Child model 7 at 0x20: T")})}), failed_run(8, 0x30, "U")},
         "Child model 5 at 0x10: Child model 6 at 0x4: Child model 7 at 0x20: T"},
    };
    // The last case fixes the search order. The failure two levels below the first run wins over
    // "U" from a later sibling, so each run is searched to its full depth before the next one is
    // looked at.
    for (const Case& c : kCases) EXPECT_EQ(child_error(c.runs), c.want) << c.what;
}

TEST(ChildTable, ModelsWithTheirDescriptors) {
    auto child = big_triangle(9);
    child.scale = 3;
    auto assets = fx::front_assets({big_triangle(3), child, big_triangle(500)});
    assets.push_back(fx::descriptors_asset({{9, {-2, 40}}}));
    const ModelViewer v = fx::viewer_of(assets);
    const ChildTable table(v);
    EXPECT_EQ(table.model(4).error().text, "Child model 4 is not in the cache.");
    // Model 500 is in the cache but was given no descriptor, so it gets a different message from
    // model 4, which is absent altogether.
    EXPECT_EQ(table.model(500).error().text, "Child model 500 has no descriptor.");
    EXPECT_EQ(table.model(466).error().text, "Child model 466 has no descriptor.");
    const auto found = table.model(9);
    ASSERT_TRUE(found.ok()) << found.error().text;
    EXPECT_EQ(found->scale, 3);
    // The adjustment comes from the descriptor and the scale from the model itself. They are
    // handed over separately as 3 and -2, not combined into 1.
    EXPECT_EQ(found->scale_adjustment, -2);
    EXPECT_EQ(found->radius, 40);
    // The triangle has three vertex records, and the count again takes two for each.
    EXPECT_EQ(found->vertex_count, 6u);
    EXPECT_EQ(found->normal_count, 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(found->program.begin(), found->program.end()), child.program);
}

}  // namespace
}  // namespace orvane::model_viewer
