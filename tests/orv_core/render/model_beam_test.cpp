#include "orv_core/render/model_beam.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model_beam {
namespace {

using model_instance::Vertex;
using model_math::Vec3;
using model_polygon::Entry;
using model_polygon::EntryTag;
using model_polygon::pack;
using orv_test::render::normal_records;

Vertex at(const Vec3& view) {
    return {view, view, model_instance::project(view).value_or(model_instance::kNoProjection), 2};
}

// w1: axis normal record n (bits 1 to 6), mirror bit 0, cap bit 7, radius byte; w2: cap
// normal, cap bit, radius byte; w3, w4: the caps' extra words.
model_commands::Beam beam(std::uint16_t w1, std::uint16_t w2, std::uint16_t colour = 0x2123,
                          std::uint16_t w3 = 0x1111, std::uint16_t w4 = 0x2222) {
    model_commands::Beam b;
    b.data = {static_cast<std::uint8_t>(w1), static_cast<std::uint8_t>(w1 >> 8), static_cast<std::uint8_t>(w2),
              static_cast<std::uint8_t>(w2 >> 8), static_cast<std::uint8_t>(w3), static_cast<std::uint8_t>(w3 >> 8),
              static_cast<std::uint8_t>(w4), static_cast<std::uint8_t>(w4 >> 8)};
    b.offset = 0x40;
    b.param = colour;
    return b;
}

struct BeamSetup {
    std::vector<std::uint8_t> records = normal_records({{0, 127, 0, 0}, {0, 0, 0, 127}});
    std::vector<model_normals::Normal> lit = {{0, 1, 2, 3}, {0, 4, 5, 6}, {1, 7, 8, 9}, {0, 10, 11, 12}};
    Context context() const { return {records, lit, model_math::kIdentity, 0, 3, {0, 0, 32767}}; }
};

// Axis along x (normal record 1, so n = 1, bits 1 to 6 = 2), radius 20 at both ends.
constexpr std::uint16_t kAxisX = 2 | 20 << 8;

TEST(ModelBeam, DepthAndPlainBody) {
    const BeamSetup s;
    // Radius 0 at A, so that its ellipse is the point itself.
    EXPECT_FALSE(run(beam(2, 20 << 8), at({0, 0, 64}), at({200, 0, 1000}), s.context())->has_value());
    EXPECT_TRUE(run(beam(2, 20 << 8), at({0, 0, 65}), at({200, 0, 1000}), s.context())->has_value());
    auto r = run(beam(kAxisX, 20 << 8), at({0, 0, 1000}), at({200, 0, 1000}), s.context());
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_TRUE(r->has_value());
    // Bit 13 of the colour word: the single four-entry body fill with style 0.
    const BeamResult& b = **r;
    ASSERT_EQ(b.fills.size(), 1u);
    EXPECT_EQ(b.fills[0].style, 0u);
    const auto& a = b.a.points;
    const auto& e = b.b.points;
    EXPECT_EQ(b.fills[0].entries, (std::vector<Entry>{Entry::curve(a[0], a[1], a[2], a[3]), Entry::point(e[3]),
                                                      Entry::curve(e[3], e[2], e[1], e[0]), Entry::point(a[0])}));
}

TEST(ModelBeam, KeyIsTheMidpointsKey) {
    const BeamSetup s;
    const auto thin = run(beam(kAxisX, 20 << 8), at({-100, 40, 1000}), at({300, 0, 3000}), s.context());
    const auto wide = run(beam(2 | 90 << 8, 5 << 8), at({-100, 40, 1000}), at({300, 0, 3000}), s.context());
    ASSERT_TRUE(thin.ok() && wide.ok());
    // Midpoint (100, 20, 2000): 2000 + (100 + 20) / 8 = 2015, at depth shift 3.
    EXPECT_EQ((*thin)->key, 2015u);
    EXPECT_EQ((*wide)->key, 2015u);
}

TEST(ModelBeam, Ellipse) {
    // Across an axis along x at depth 1,000: u along y of length 100, v 4/3 of it along -z.
    const auto e = ellipse({0, 0, 1000}, {32512, 0, 0}, 100);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->u, (Vec3{0, 100, 0}));
    EXPECT_EQ(e->v, (Vec3{0, 0, -134}));
    // Looking straight along the axis: a round circle.
    const auto round = ellipse({0, 0, 1000}, {0, 0, 32512}, 60);
    EXPECT_EQ(round->u, (Vec3{60, 0, 0}));
    EXPECT_EQ(round->v, (Vec3{0, 79, 0}));
    // An end whose ellipse reaches behind depth 64 gives none.
    EXPECT_FALSE(ellipse({0, 0, 100}, {32512, 0, 0}, 60).has_value());
}

TEST(ModelBeam, RadiusBytesOf128AndMoreWrapTheProducts) {
    // Both ends on an axis along z, looked at straight along it: u = (r, 0, 0) and
    // v = (0, (r * 43,690) >> 15, 0), the product kept to 32 bits. A radius byte of 128 or
    // more widens to 0xFFFF80 or more: 0xFFFFC8 = 16,777,160 for 200, whose product
    // 732,994,120,400 wraps to -1,445,287,216, and that >> 15 is -44,107.
    struct Case {
        std::uint8_t byte;
        std::int32_t r;
        std::int32_t v;
    };
    const Case kCases[] = {
        {20, 20, 26},                   // 873,800 >> 15
        {127, 127, 169},                // 5,548,630 >> 15
        {128, 16'777'088, -44'203},     // 732,990,974,720 wraps to -1,448,432,896
        {200, 16'777'160, -44'107},
    };
    const BeamSetup s;
    for (const Case& c : kCases) {
        const auto w = static_cast<std::uint16_t>(c.byte << 8);
        auto r = run(beam(static_cast<std::uint16_t>(4 | w), w), at({0, 0, 1000}), at({0, 0, 2000}), s.context());
        ASSERT_TRUE(r.ok()) << r.error().text;
        ASSERT_TRUE(r->has_value()) << int{c.byte};
        const BeamResult& b = **r;
        for (const Ellipse* e : {&b.a, &b.b}) {
            EXPECT_EQ(e->u, (Vec3{c.r, 0, 0})) << int{c.byte};
            EXPECT_EQ(e->v, (Vec3{0, c.v, 0})) << int{c.byte};
            EXPECT_EQ(e->points, model_polygon::circle_points(e->centre, e->u, e->v)) << int{c.byte};
        }
        EXPECT_EQ(b.fills.size(), 1u) << int{c.byte};
    }
}

TEST(ModelBeam, Caps) {
    const BeamSetup s;
    // Cap A's normal number is bits 0 to 6 of w1, the axis record's bits with the mirror
    // bit: 2 here, a lit normal that faces away, so no cap is drawn.
    auto hidden = run(beam(kAxisX | 0x80, 20 << 8), at({0, 0, 1000}), at({200, 0, 1000}), s.context());
    ASSERT_TRUE(hidden.ok()) << hidden.error().text;
    EXPECT_EQ((*hidden)->fills.size(), 1u);
    // Mirrored (3): facing, its colour in the style, extra w3. Cap B on lit normal 1, w4.
    auto r = run(beam(kAxisX | 1 | 0x80, 20 << 8 | 0x80 | 1), at({0, 0, 1000}), at({200, 0, 1000}), s.context());
    ASSERT_TRUE(r.ok()) << r.error().text;
    const BeamResult& b = **r;
    ASSERT_EQ(b.fills.size(), 3u);
    EXPECT_EQ(b.fills[1].style, 0x0C0B0A01u);
    EXPECT_EQ(b.fills[1].extra, 0x1111);
    EXPECT_EQ(b.fills[1].entries, (std::vector<Entry>{Entry::curve(b.a.points[0], b.a.points[1], b.a.points[2],
                                                                   b.a.points[3]),
                                                      Entry::curve(b.a.points[4], b.a.points[5], b.a.points[6],
                                                                   b.a.points[7])}));
    EXPECT_EQ(b.fills[2].style, 0x06050401u);
    EXPECT_EQ(b.fills[2].extra, 0x2222);
}

TEST(ModelBeam, Refusals) {
    const BeamSetup s;
    struct Case {
        const char* name;
        model_commands::Beam command;
        std::string want;
    };
    const Case cases[] = {
        {"axis normal 0", beam(20 << 8, 20 << 8), "Beam axis normal 0 is not a model normal record."},
        {"axis normal past the records", beam(6 | 20 << 8, 20 << 8), "Beam axis normal 3 is not a model normal record."},
        // A cap index past the lit normals fails even where the cap would be hidden.
        {"cap A normal out of range", beam(4 | 0x80 | 20 << 8, 20 << 8), "Beam cap normal 4 is out of range."},
        {"cap B normal out of range", beam(kAxisX, 20 << 8 | 0x80 | 0x7F), "Beam cap normal 127 is out of range."},
    };
    for (const auto& c : cases) {
        auto r = run(c.command, at({0, 0, 1000}), at({200, 0, 1000}), s.context());
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
}

TEST(ModelBeam, SplitBody) {
    // The axis (normal record 2, along z) parallel to the scene vector: the split body,
    // with Q = 0 (u across the axis) and so alpha = 16,383.
    const BeamSetup s;
    auto r = run(beam(4 | 20 << 8, 20 << 8, 0x0123), at({0, 0, 1000}), at({0, 100, 1200}), s.context());
    ASSERT_TRUE(r.ok()) << r.error().text;
    const BeamResult& b = **r;
    ASSERT_EQ(b.fills.size(), 2u);
    // L . u = 0 >= 0: the first fill has style 0, the second 0x100.
    EXPECT_EQ(b.fills[0].style, 0u);
    EXPECT_EQ(b.fills[1].style, 0x100u);
    EXPECT_EQ(b.fills[0].entries.front(), Entry::edge(b.a.points[0], b.b.points[0]));
    EXPECT_EQ(b.fills[1].entries.front().tag, EntryTag::Edge);
    EXPECT_EQ(b.fills[1].entries.front().points[0], b.fills[0].entries.back().points[0]);  // from P1
}

TEST(ModelBeam, ArcAnglesPinned) {
    // The angles of Q = -128..127, as the DOS engine's arc tables give them.
    static constexpr std::int32_t kAngles[256] = {
        0, 81, 162, 244, 325, 407, 488, 569, 651, 732, 813, 894, 974, 1055, 1136, 1216,
        1297, 1377, 1457, 1536, 1616, 1696, 1775, 1854, 1933, 2011, 2090, 2168, 2246, 2323, 2401, 2478,
        2555, 2631, 2707, 2783, 2859, 2934, 3009, 3084, 3159, 3233, 3306, 3380, 3453, 3526, 3598, 3670,
        3741, 3813, 3884, 3954, 4024, 4094, 4163, 4232, 4301, 4369, 4437, 4504, 4571, 4638, 4704, 4770,
        4835, 4900, 4965, 5029, 5093, 5156, 5219, 5282, 5344, 5405, 5467, 5528, 5588, 5648, 5708, 5767,
        5826, 5884, 5942, 6000, 6057, 6114, 6170, 6226, 6281, 6337, 6391, 6446, 6500, 6553, 6606, 6659,
        6711, 6763, 6815, 6866, 6917, 6967, 7017, 7067, 7116, 7165, 7214, 7262, 7309, 7357, 7404, 7451,
        7497, 7543, 7589, 7634, 7679, 7723, 7767, 7811, 7855, 7898, 7941, 7984, 8026, 8068, 8109, 8150,
        16383, 16220, 16057, 15894, 15731, 15567, 15404, 15240, 15076, 14911, 14747, 14581, 14416, 14250, 14083, 13916,
        13748, 13579, 13409, 13239, 13068, 12896, 12723, 12549, 12374, 12197, 12020, 11841, 11660, 11478, 11294, 11109,
        10922, 10733, 10541, 10348, 10152, 9954, 9752, 9548, 9341, 9131, 8917, 8699, 8477, 8250, 8018, 7781,
        7538, 7288, 7031, 6765, 6491, 6206, 5909, 5598, 5270, 4923, 4552, 4150, 3707, 3206, 2614, 1846,
        32766, 30920, 30152, 29560, 29059, 28616, 28214, 27843, 27496, 27168, 26857, 26560, 26275, 26001, 25735, 25478,
        25228, 24985, 24748, 24516, 24289, 24067, 23849, 23635, 23425, 23218, 23014, 22812, 22614, 22418, 22225, 22033,
        21844, 21657, 21472, 21288, 21106, 20925, 20746, 20569, 20392, 20217, 20043, 19870, 19698, 19527, 19357, 19187,
        19018, 18850, 18683, 18516, 18350, 18185, 18019, 17855, 17690, 17526, 17362, 17199, 17035, 16872, 16709, 16546,
    };
    for (std::int32_t q = -128; q <= 127; ++q) {
        auto a = arc_angle(q);
        ASSERT_TRUE(a.ok()) << q;
        EXPECT_EQ(*a, kAngles[q + 128]) << "Q = " << q;
    }
    EXPECT_EQ(*arc_angle(64), 32766);
    EXPECT_EQ(*arc_angle(0), 16383);
    EXPECT_EQ(*arc_angle(-128), 0);
    EXPECT_EQ(arc_angle(128).error().text, "Beam split reads outside the arc tables (128).");
    EXPECT_EQ(arc_angle(-129).error().text, "Beam split reads outside the arc tables (-129).");
}

TEST(ModelBeam, CurveStepping) {
    // A straight curve of 8 steps: stop 0 runs to the end point; then nothing is left.
    Curve c = Curve::create(pack(0, 0), pack(10, 0), pack(20, 0), pack(30, 0));
    EXPECT_EQ(c.shift(), 13u);
    Outline out;
    out.start_at(pack(0, 5));
    c.emit(0, out);
    ASSERT_EQ(out.entries().size(), 8u);
    EXPECT_EQ(out.entries()[0], Entry::edge(pack(0, 5), pack(3, 0)));  // the pending start
    EXPECT_EQ(out.entries()[1], Entry::point(pack(7, 0)));
    EXPECT_EQ(c.current(), pack(30, 0));
    c.emit(0, out);
    EXPECT_EQ(out.entries().size(), 8u);

    // Stop 5: three points; a negative stop runs past the end.
    Curve part = Curve::create(pack(0, 0), pack(10, 0), pack(20, 0), pack(30, 0));
    Outline few;
    part.emit(5, few);
    EXPECT_EQ(few.entries().size(), 3u);
    EXPECT_EQ(part.remaining(), 4);
    Curve past = Curve::create(pack(0, 0), pack(10, 0), pack(20, 0), pack(30, 0));
    Outline more;
    past.emit(-2, more);
    EXPECT_EQ(more.entries().size(), 10u);
    EXPECT_EQ(past.current(), pack(37, 0));
}

}  // namespace
}  // namespace orv_core::model_beam
