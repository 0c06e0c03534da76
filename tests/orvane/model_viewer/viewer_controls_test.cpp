// The developer model viewer: its controls and the framing of the selected model.
#include "orvane/model_viewer/model_viewer.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace asm_ = orv_test::render::program;
using orv_test::render::ModelAsm;

constexpr std::uint16_t kRed = 0x2F00;

fx::TestModel big_triangle(std::uint32_t index) {
    return fx::triangle_model(index, kRed, {{{0, 40}, {40, -20}, {-40, -20}}});
}

ModelViewer three_models() { return fx::viewer_of(fx::front_assets({big_triangle(4), big_triangle(7), big_triangle(9)})); }

TEST(ViewerControls, StepTurnZoomAndThrust) {
    ModelViewer v = three_models();
    v.step(-1);
    EXPECT_EQ(v.selected, 2u);
    v.step(1);
    EXPECT_EQ(v.selected, 0u);
    v.step(7);
    EXPECT_EQ(v.selected, 1u);
    v.step(std::numeric_limits<std::int32_t>::max());  // 1 + (2^31 - 1) wraps to -2^31
    EXPECT_EQ(v.selected, 1u);                         // -2147483648 mod 3 is 1

    v.turn(0, 0);
    EXPECT_EQ(v.yaw, 30);
    EXPECT_EQ(v.pitch, 340);  // reduced at every call
    v.turn(-3, 100);
    EXPECT_EQ(v.yaw, 25);
    EXPECT_EQ(v.pitch, 345);
    v.yaw = 357;
    v.turn(1, 0);
    EXPECT_EQ(v.yaw, 2);

    for (int i = 0; i < 20; ++i) v.zoom(5);
    EXPECT_EQ(v.zoom_step, 12);
    for (int i = 0; i < 30; ++i) v.zoom(-1);
    EXPECT_EQ(v.zoom_step, -8);
    v.zoom(0);
    EXPECT_EQ(v.zoom_step, -8);

    struct Case {
        std::optional<std::uint16_t> from, to;
    };
    const Case kCases[] = {{std::nullopt, 2048}, {2048, 4095}, {4095, std::nullopt}, {100, std::nullopt}};
    for (const Case& c : kCases) {
        v.thrust = c.from;
        v.cycle_thrust();
        EXPECT_EQ(v.thrust, c.to);
    }
}

TEST(ViewerControls, Advance) {
    struct Case {
        const char* what;
        std::size_t rate;
        std::uint32_t ms;
        std::int8_t motion;
        std::uint16_t position;
        std::uint32_t clock;  // expected
        std::uint16_t gear;
        std::int8_t motion_after;
        bool random_taken;
    };
    const Case kCases[] = {
        {"0 ms: nothing, and units below 20 keep the random state", 0, 0, 1, 5, 0x80000000, 5, 1, false},
        {"1 s at rate 0, opening", 0, 1000, 1, 0, 0x80000000 + 49700, 24850, 1, true},
        {"rate 3, 5 ms: fully out, motion 1 stops", 3, 5, 1, 0, 0x80000000 + 248500, 0xFFFF, 0, true},
        {"opening 3 keeps bit 1", 3, 5, 3, 0, 0x80000000 + 248500, 0xFFFF, 2, true},
        {"rate 3, 5 ms: fully in, closing at rest", 3, 5, -1, 0xFFFF, 0x80000000 + 248500, 0, -2, true},
        {"closing partway", 0, 10, -5, 1000, 0x80000000 + 497, 752, -5, true},
        {"still", 2, 10, 0, 77, 0x80000000 + 49700, 77, 0, true},
        {"rate 3 at 86,417 ms acts", 3, 86417, 0, 0, 0x80000000 + 4294924900u, 0, 0, true},
        {"rate 3 at 86,418 ms does nothing (units >> 34 is 5)", 3, 86418, 0, 0, 0x80000000, 0, 0, false},
    };
    for (const Case& c : kCases) {
        ModelViewer v = three_models();
        v.rate = c.rate;
        v.gear_motion = c.motion;
        v.gear_position = c.position;
        v.random_next = 42;
        v.advance(c.ms);
        EXPECT_EQ(v.clock, c.clock) << c.what;
        EXPECT_EQ(v.gear_position, c.gear) << c.what;
        EXPECT_EQ(v.gear_motion, c.motion_after) << c.what;
        EXPECT_EQ(v.random_now, c.random_taken ? 42u : 0x456789AB12345678u) << c.what;
    }
}

std::vector<Point> face_points(const Frame& f) {
    for (const Shape& s : f.shapes)
        if (const auto* face = std::get_if<Shape::Face>(&s.value)) return face->points;
    return {};
}

TEST(ViewerRender, RenderAt) {
    ModelViewer v = three_models();
    v.yaw = 0;
    v.pitch = 0;
    const auto ahead = v.render_at(256);
    ASSERT_TRUE(ahead.ok()) << ahead.error().text;
    EXPECT_EQ(face_points(*ahead), (std::vector<Point>{{160, 40}, {199, 99}, {120, 99}}));
    // A distance below 128 is drawn at 128.
    EXPECT_EQ(face_points(*v.render_at(1)), face_points(*v.render_at(128)));
    // Half a turn about y mirrors x.
    v.yaw = 180;
    EXPECT_EQ(face_points(*v.render_at(256)), (std::vector<Point>{{160, 40}, {120, 99}, {199, 99}}));
    EXPECT_EQ(v.render_at(std::nextafter(1.5e9, 2e9)).error().text,
              "Model too large for the viewer's 32-bit view space.");
    EXPECT_TRUE(v.render_at(1.5e9).ok());
}

TEST(ViewerRender, Inputs) {
    // The face is drawn only when global 4 is 0, global 5 and local 12 are not, and bit 16
    // of local 12 is clear.
    auto model = big_triangle(4);
    ModelAsm m;
    m.word(20).word(0x0084);  // ends when global 4 is not 0
    m.word(19).word(0x0085);  // ends when global 5 is 0
    m.word(19).word(0x00CC);  // ends when local 12 is 0
    m.word(20).word(0x11CC);  // ends when bit 16 of local 12 is set
    asm_::triangle(m, kRed, 0, 2, 4, 0).end();
    model.program = m.bytes();
    ModelViewer v = fx::viewer_of(fx::front_assets({model}));
    EXPECT_TRUE(v.render_at(256)->shapes.empty());  // global 5 is 0
    v.uniform_value = 0xFFFF;
    EXPECT_EQ(v.render_at(256)->shapes.size(), 1u);
    v.uniform_value = 0x0001;
    EXPECT_EQ(v.render_at(256)->shapes.size(), 1u);

    // Global 0 is the clock >> 10, global 1 the undercarriage; the random state is random_now.
    auto clocked = big_triangle(4);
    ModelAsm c;
    c.word(19).word(0x1080);  // ends when bit 15 of global 0 is clear
    c.word(19).word(0x0781);  // ends when bit 6 of global 1 is clear
    asm_::triangle(c, kRed, 0, 2, 4, 0).end();
    clocked.program = c.bytes();
    ModelViewer w = fx::viewer_of(fx::front_assets({clocked}));
    w.clock = 0x8000u << 10;
    w.gear_position = 0x40;
    w.random_now = 99;
    const auto drawn = w.render_at(256);
    ASSERT_TRUE(drawn.ok());
    EXPECT_EQ(drawn->shapes.size(), 1u);
    EXPECT_EQ(drawn->random, 99u);
    w.gear_position = 0x20;
    EXPECT_TRUE(w.render_at(256)->shapes.empty());
}

TEST(ViewerRender, FramingAndZoom) {
    ModelViewer v = three_models();
    v.random_next = 1;
    const auto framed = v.render();
    ASSERT_TRUE(framed.ok()) << framed.error().text;
    EXPECT_EQ(v.random_next, framed->random);
    // The first frame at d0 = max(radius x 256 / 60, 128), then d = d0 x extent / 70.
    const double radius = *v.models[0].radius;
    const double d0 = std::max(radius * 256 / 60, 128.0);
    std::int32_t extent = 0;
    for (const Point& p : face_points(*v.render_at(d0)))
        extent = std::max({extent, std::abs(p.x - 160), std::abs(p.y - 79)});
    const double d = std::max(d0 * extent / 70.0, 128.0);
    EXPECT_EQ(face_points(*framed), face_points(*v.render_at(d)));
    v.zoom_step = 12;
    EXPECT_EQ(face_points(*v.render()), face_points(*v.render_at(d / 8)));
    v.zoom_step = -8;
    EXPECT_EQ(face_points(*v.render()), face_points(*v.render_at(d * 4)));
}

TEST(ViewerRender, UnframeableModels) {
    // A model whose vertices cannot be evaluated shows the evaluation's message.
    auto broken = big_triangle(4);
    broken.vertices.resize(5);
    ModelViewer v = fx::viewer_of(fx::front_assets({broken}));
    ASSERT_FALSE(v.models[0].radius.ok());
    EXPECT_EQ(v.render().error().text, v.models[0].radius.error().text);

    // A radius of 0 and nothing drawn: framed from the floor distance 128.
    auto point = big_triangle(4);
    point.vertices = orv_test::render::vertex_records({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    ModelViewer p = fx::viewer_of(fx::front_assets({point}));
    ASSERT_EQ(*p.models[0].radius, 0.0);
    const auto frame = p.render();
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    EXPECT_EQ(frame->shapes.size(), 1u);
}

}  // namespace
}  // namespace orvane::model_viewer
