#include "orv_core/render/model_thruster.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::model_thruster {
namespace {

using model_instance::Vertex;
using model_lighting::Rgb;
using model_math::Vec3;
using model_polygon::pack;

// A vertex at a view position, projected as the live vertex set projects it.
Vertex at(const Vec3& view) {
    return {view, view, model_instance::project(view).value_or(model_instance::kNoProjection), 2};
}
// A vertex that only carries a screen point (in front of the near plane).
Vertex on_screen(int column, int row) { return {{0, 0, 1000}, {0, 0, 1000}, pack(column, row), 2}; }

TEST(ModelThruster, SpecialDivide) {
    struct Case {
        std::int32_t a, b, want;
    };
    const Case cases[] = {
        {3, 0, 3},               // no divisor: a itself
        {1, 0x10000, 0},         // b halved twice to 0x4000, a to 0
        {300, 0x8000, 2},        // halved once: 150 * 256 / 0x4000
        {100, 50, 512},
        {-100, 3, -8533},        // rounds toward zero
        {100, -50, -512},        // a negative divisor is below 0x8000: used as it is
    };
    for (const auto& c : cases) {
        auto r = special_divide(c.a, c.b);
        ASSERT_TRUE(r.ok()) << c.a << "/" << c.b;
        EXPECT_EQ(*r, c.want) << c.a << "/" << c.b;
    }
    EXPECT_EQ(special_divide(-8388608, -1).error().text, "F1666 division overflows (the original faults).");
}

TEST(ModelThruster, LineClipping) {
    struct Case {
        const char* name;
        Vertex a, b;
        ClippedLine want;
    };
    const Case cases[] = {
        {"clipped at column 319, then reported one column less", on_screen(10, 10), on_screen(400, 10),
         {true, 9, 10, 318, 10}},
        {"both inside; column 0 stays 0", on_screen(0, 5), on_screen(100, 157), {true, 0, 5, 99, 157}},
        {"both left of the view", on_screen(-10, 10), on_screen(-400, 100), {}},
        {"both below the view", on_screen(10, 158), on_screen(300, 400), {}},
        {"across the view from left to below", on_screen(-100, 0), on_screen(100, 200), {true, 0, 100, 56, 157}},
        {"across, but passing outside the corner", on_screen(-100, 100), on_screen(100, 300), {}},
        {"one end behind the near plane", at({0, 0, 10}), at({0, 0, 100}), {true, 159, 79, 159, 79}},
        {"both ends behind the near plane", at({0, 0, 10}), at({5, 5, 20}), {}},
    };
    for (const auto& c : cases) {
        auto l = line(c.a, c.b);
        ASSERT_TRUE(l.ok()) << c.name << ": " << l.error().text;
        EXPECT_EQ(*l, c.want) << c.name;
    }
}

TEST(ModelThruster, ClipToward) {
    std::uint32_t p = pack(-20, 50);
    ASSERT_TRUE(clip_toward(p, pack(20, 10)).ok());
    EXPECT_EQ(p, pack(0, 30));
    // No rejection: a point that cannot reach the view is moved all the same.
    p = pack(-20, -20);
    ASSERT_TRUE(clip_toward(p, pack(-10, -10)).ok());
    EXPECT_EQ(p, pack(-10, -10));
}

model_commands::Thruster thruster(std::uint16_t colour, std::int16_t width) {
    return {0x24, colour, 0, 1, static_cast<std::uint16_t>(width)};
}

Context context() { return {6, 3, {1, 2, 3}}; }

TEST(ModelThruster, FlameDepthAndWidth) {
    // At size shift 6 and base depth 1,024 the projected width is width / 4.
    const Vertex base = at({0, 0, 1024}), tip = at({8, 0, 1024});
    EXPECT_FALSE(entries(thruster(0x0F0F, 80), base, std::nullopt, context())->beyond_512);
    EXPECT_FALSE(entries(thruster(0x0F0F, 80), at({0, 0, 512}), tip, context())->beyond_512);
    EXPECT_FALSE(entries(thruster(0x0F0F, 80), base, at({8, 0, 512}), context())->beyond_512);
    auto at513 = entries(thruster(0x0F0F, 80), at({0, 0, 513}), tip, context());
    ASSERT_TRUE(at513.ok());
    EXPECT_TRUE(at513->beyond_512);
    EXPECT_EQ(at513->entries.size(), 1u);

    auto thin = entries(thruster(0x0F0F, 16), base, tip, context());  // f = 4: a line
    ASSERT_TRUE(thin.ok());
    EXPECT_EQ(thin->width, 4);
    ASSERT_EQ(thin->entries.size(), 1u);
    EXPECT_EQ(thin->entries[0].kind, kLineEntry);
    EXPECT_EQ(thin->entries[0].line, (ClippedLine{true, 159, 79, 161, 79}));
    EXPECT_EQ(thin->entries[0].colours[0], (Rgb{15, 0, 15}));

    auto thick = entries(thruster(0x0F0F, 20), base, tip, context());  // f = 5: shapes
    ASSERT_EQ(thick->entries.size(), 2u);  // v = 2: the square, and (v * 8 >= 5) the band
    EXPECT_EQ(thick->entries[0].kind, kShapeEntry);

    auto none = entries(thruster(0x0F0F, 3), base, tip, context());  // f = 0
    EXPECT_TRUE(none->beyond_512);
    EXPECT_TRUE(none->entries.empty());
}

TEST(ModelThruster, FlameRampAndTint) {
    const Vertex base = at({0, 0, 1024}), tip = at({8, 0, 1024});
    auto f = entries(thruster(0x0F0F, 80), base, tip, context());
    ASSERT_EQ(f->entries.size(), 1u);
    const auto& ramp = f->entries[0].colours;
    const std::uint8_t reds[6] = {4, 6, 8, 10, 12, 15};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ramp[i].red, reds[i]) << i;
        EXPECT_EQ(ramp[i].green, 0) << i;
    }
    // Bit 12 adds the tint; a texture word is black.
    EXPECT_EQ(entries(thruster(0x1F0F, 80), base, tip, context())->entries[0].colours[5], (Rgb{16, 2, 18}));
    EXPECT_EQ(entries(thruster(0x4F0F, 80), base, tip, context())->entries[0].colours[5], (Rgb{0, 0, 0}));
}

TEST(ModelThruster, FlameShapes) {
    using P = std::array<std::array<std::int16_t, 2>, 4>;
    struct Case {
        const char* name;
        Vec3 tip;
        std::int16_t width;
        std::vector<std::uint16_t> codes;
        P last;
    };
    const Case cases[] = {
        // Tip 2 pixels away (v = 2), f = 20: end-on, v * 8 < f: the square alone about
        // (160, 79), a third of the way to the tip.
        {"square", {8, 0, 1024}, 80, {kHaloSquare}, P{{{155, 84}, {165, 84}, {165, 74}, {155, 74}}}},
        // f = 21: the square's far corners use f / 4 rounded up.
        {"square, f not a multiple of 4", {8, 0, 1024}, 84, {kHaloSquare},
         P{{{154, 84}, {165, 84}, {166, 74}, {155, 74}}}},
        // f = 16 = v * 8: the square, then the band.
        {"square and band", {8, 0, 1024}, 64, {kHaloSquare, kFlameQuad},
         P{{{160, 83}, {162, 83}, {162, 75}, {160, 75}}}},
        // Tip at (208, 31), v = 67 (the table root of 4,608), f = 20: the band alone, of
        // half-width 3 across the flame.
        {"band", {192, 192, 1024}, 80, {kFlameQuad}, P{{{163, 82}, {211, 34}, {205, 28}, {157, 76}}}},
    };
    for (const auto& c : cases) {
        auto f = entries(thruster(0x0F00, c.width), at({0, 0, 1024}), at(c.tip), context());
        ASSERT_TRUE(f.ok()) << c.name;
        std::vector<std::uint16_t> codes;
        for (const auto& e : f->entries) codes.push_back(e.code);
        EXPECT_EQ(codes, c.codes) << c.name;
        ASSERT_FALSE(f->entries.empty()) << c.name;
        EXPECT_EQ(f->entries.back().points, c.last) << c.name;
        EXPECT_EQ(f->entries.back().key, 1024u) << c.name;  // the base's key at depth shift 3
        EXPECT_EQ(f->entries.back().offset, 0x24u) << c.name;
    }
}

TEST(ModelThruster, LineColour) {
    auto table = orv_test::render::descriptor_table_bytes();
    orv_test::render::set_descriptor(table, 7, 7, {{9, 1, 2}, {15, 15, 15}});
    const auto d = *model_texture::Descriptors::from_bytes(table);
    const Rgb base{250, 20, 30};
    EXPECT_EQ(*line_colour(0x0123, base, d), base);
    EXPECT_EQ(*line_colour(0x4000, base, d), base);
    EXPECT_EQ(*line_colour(0x4007, base, d), (Rgb{3, 21, 32}));  // the first colour, 8-bit wrapping
    EXPECT_EQ(line_colour(0x40C8, base, d).error().text, "Texture 200 is beyond the descriptor table.");
}

}  // namespace
}  // namespace orv_core::model_thruster
