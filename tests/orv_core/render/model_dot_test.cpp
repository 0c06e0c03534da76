#include "orv_core/render/model_dot.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orv_core::model_dot {
namespace {

using orv_test::render::Bytes;
using orv_test::render::dot_table_bytes;
using orv_test::render::object_dot_bytes_valid;

TEST(ModelDot, DotTables) {
    auto t = DotTables::from_bytes(dot_table_bytes({1, 2, 3, 4, 5, 6, 7, 8, 16}, {9, 10, 11, 12, 13, 14, 15, 16, 0}));
    ASSERT_TRUE(t.ok()) << t.error().text;
    EXPECT_EQ(t->core[8], 16);
    EXPECT_EQ(t->halo[0], 9);
    EXPECT_EQ(DotTables::from_bytes(dot_table_bytes({}, {0, 0, 0, 0, 17})).error().text, "A dot size is out of range.");
    EXPECT_EQ(DotTables::from_bytes(Bytes(17, 0)).error().text, "The dot tables must be 18 bytes, not 17.");
    EXPECT_EQ(DotTables::from_bytes(Bytes(19, 0)).error().text, "The dot tables must be 18 bytes, not 19.");
}

TEST(ModelDot, ObjectDotTables) {
    auto none = ObjectDotTables::from_bytes(object_dot_bytes_valid(0));
    ASSERT_TRUE(none.ok()) << none.error().text;
    EXPECT_TRUE(none->models.empty());

    Bytes b = object_dot_bytes_valid(2);
    b[16 * 18 + 9] = 5;           // sprite size 9 (record 16): core centre half-width
    b[378 + 31] = 0xF9;           // size map entry 31: -7
    auto t = ObjectDotTables::from_bytes(b);
    ASSERT_TRUE(t.ok()) << t.error().text;
    EXPECT_EQ(t->sprites[16].core[0], 5);
    EXPECT_EQ(t->sprites[16].halo[2], -1);
    EXPECT_EQ(t->size_map[31], -7);
    ASSERT_EQ(t->models.size(), 2u);
    EXPECT_EQ(t->models[1], (std::array<std::uint8_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(ModelDot, ObjectDotRefusals) {
    const std::string no_end = "A dot sprite has no end marker.";
    const std::string map_range = "A dot size map entry is out of range.";
    struct Case {
        const char* name;
        std::size_t at;
        std::int8_t value;
        std::string want;
    };
    const Case cases[] = {
        {"halo of record 3 without end marker", 3 * 18 + 2, 0, no_end},
        {"core of record 20 without end marker", 20 * 18 + 9 + 2, 4, no_end},
        {"size map entry 1", 378, 1, map_range},
        {"size map entry -8", 378 + 32, -8, map_range},
    };
    for (const auto& c : cases) {
        Bytes b = object_dot_bytes_valid(0);
        b[c.at] = static_cast<std::uint8_t>(c.value);
        auto t = ObjectDotTables::from_bytes(b);
        ASSERT_FALSE(t.ok()) << c.name;
        EXPECT_EQ(t.error().text, c.want) << c.name;
    }
    // A negative centre byte is no end marker.
    Bytes centre = object_dot_bytes_valid(0);
    centre[0] = 0xFF;
    centre[2] = 0;
    EXPECT_EQ(ObjectDotTables::from_bytes(centre).error().text, no_end);
    // Sprites are checked before the size map.
    Bytes both = object_dot_bytes_valid(0);
    both[2] = 0;
    both[378] = 1;
    EXPECT_EQ(ObjectDotTables::from_bytes(both).error().text, no_end);

    for (std::size_t size : {410u, 415u, 0u}) {
        EXPECT_EQ(ObjectDotTables::from_bytes(Bytes(size, 0)).error().text,
                  "The object dot tables are " + std::to_string(size) + " bytes, not 411 plus whole model records.");
    }
}

using Spans = std::vector<Span>;

TEST(ModelDotCircle, GunsightIsTwelveRowsInTwentyTwoSpans) {
    const Spans want = {
        {157, 73, 4},                                      // top row: the whole run
        {156, 74, 1}, {161, 74, 1}, {155, 75, 1}, {162, 75, 1}, {154, 76, 1}, {163, 76, 1},
        {153, 77, 1}, {164, 77, 1}, {153, 78, 1}, {164, 78, 1}, {153, 79, 1}, {164, 79, 1},
        {153, 80, 1}, {164, 80, 1}, {154, 81, 1}, {163, 81, 1}, {155, 82, 1}, {162, 82, 1},
        {156, 83, 1}, {161, 83, 1},
        {157, 84, 4},                                      // last row: the whole run
    };
    EXPECT_EQ(circle(159, 79, 12), want);
}

TEST(ModelDotCircle, SmallAndDegenerateDiameters) {
    struct Case {
        const char* name;
        std::int32_t x, y, d;
        Spans want;
    };
    const Case cases[] = {
        {"diameter 1 is empty", 10, 10, 1, {}},
        {"diameter 0 is empty", 10, 10, 0, {}},
        {"negative diameter is empty", 10, 10, -5, {}},
        {"diameter 2: two full rows", 10, 10, 2, {{9, 9, 2}, {9, 10, 2}}},
        {"diameter 3 as diameter 2", 10, 10, 3, {{9, 9, 2}, {9, 10, 2}}},
        {"diameter 4", 10, 10, 4, {{9, 8, 2}, {8, 9, 1}, {11, 9, 1}, {8, 10, 1}, {11, 10, 1}, {9, 11, 2}}},
        {"centre far left of the view", INT32_MIN, 79, 12, {}},
        {"centre far below the view", 160, INT32_MAX, 12, {}},
        {"wholly above the view", 160, -6, 12, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(circle(c.x, c.y, c.d), c.want) << c.name;
}

TEST(ModelDotCircle, ClippedByTheViewEdges) {
    // Cut off by the bottom: closed by a full run on row 157.
    const Spans bottom = circle(100, 157, 20);
    ASSERT_EQ(bottom.size(), 20u);
    EXPECT_EQ(bottom.front(), (Span{97, 147, 6}));
    EXPECT_EQ(bottom.back(), (Span{90, 157, 20}));
    // Cut off at the top and the left: open at the top, left pixels dropped, the last
    // row's run clipped to column 0.
    const Spans corner = {{5, 0, 1}, {6, 1, 1}, {6, 2, 1}, {6, 3, 1}, {6, 4, 1},
                          {5, 5, 1}, {4, 6, 1}, {3, 7, 1}, {0, 8, 3}};
    EXPECT_EQ(circle(1, 3, 12), corner);
    // A circle far larger than the view: its sides are off screen on every row, and only
    // the closing run on row 157 is left.
    EXPECT_EQ(circle(160, 79, 2'000'000), (Spans{{0, 157, 320}}));
}

TEST(ModelDotCircle, HugeDiametersCostOnlyTheRowsInTheView) {
    // Views on the upper left of circles far larger than the map: where the arc runs at
    // 30, 45 and 60 degrees from the horizontal through the view's top left corner. Each
    // drawn pixel lies within a pixel of the true circle; the view's last row closes the
    // circle with a full run.
    struct Case {
        const char* name;
        std::int32_t x, y, d;
        Spans want;
    };
    const Case cases[] = {
        {"10^8 at 30 degrees", 43'301'278, 25'000'000, 100'000'000,
         {{8, 0, 1}, {7, 1, 1}, {7, 2, 1}, {6, 3, 1}, {6, 4, 1}, {5, 5, 1}, {4, 6, 1}, {4, 7, 1}, {3, 8, 1},
          {3, 9, 1}, {2, 10, 1}, {1, 11, 1}, {1, 12, 1}, {0, 13, 1}, {0, 14, 1}, {0, 157, 320}}},
        {"10^8 at 45 degrees", 35'355'347, 35'355'339, 100'000'000,
         {{8, 0, 1}, {7, 1, 1}, {6, 2, 1}, {5, 3, 1}, {4, 4, 1}, {3, 5, 1}, {2, 6, 1}, {1, 7, 1}, {0, 8, 1},
          {0, 157, 320}}},
        {"10^8 at 60 degrees", 25'000'008, 43'301'270, 100'000'000,
         {{7, 0, 1}, {6, 1, 1}, {4, 2, 1}, {2, 3, 1}, {0, 4, 1}, {0, 157, 320}}},
        {"2^31 - 1 at 30 degrees", 929'887'704, 536'870'911, INT32_MAX,
         {{8, 0, 1}, {7, 1, 1}, {7, 2, 1}, {6, 3, 1}, {6, 4, 1}, {5, 5, 1}, {4, 6, 1}, {4, 7, 1}, {3, 8, 1},
          {3, 9, 1}, {2, 10, 1}, {2, 11, 1}, {1, 12, 1}, {0, 13, 1}, {0, 14, 1}, {0, 157, 320}}},
        {"2^31 - 1 at 45 degrees", 759'250'132, 759'250'124, INT32_MAX,
         {{7, 0, 1}, {6, 1, 1}, {5, 2, 1}, {4, 3, 1}, {3, 4, 1}, {2, 5, 1}, {1, 6, 1}, {0, 7, 1}, {0, 157, 320}}},
        {"2^31 - 1 at 60 degrees", 536'870'920, 929'887'696, INT32_MAX,
         {{8, 0, 1}, {7, 1, 1}, {5, 2, 1}, {3, 3, 1}, {2, 4, 1}, {0, 5, 1}, {0, 157, 320}}},
    };
    for (const auto& c : cases) EXPECT_EQ(circle(c.x, c.y, c.d), c.want) << c.name;
}

using model_lighting::Rgb;

std::vector<std::int32_t> widths(const Spans& spans) {
    std::vector<std::int32_t> out;
    for (const Span& s : spans) out.push_back(s.width);
    return out;
}

constexpr std::uint32_t screen(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(y) << 16 | (static_cast<std::uint32_t>(x) & 0xFFFF);
}

TEST(ModelDotParticle, SmallShapesAndDiscs) {
    EXPECT_EQ(particle(10, 10, 0), (Spans{{10, 10, 1}}));
    EXPECT_EQ(particle(10, 10, 5), (Spans{{10, 8, 1}, {9, 9, 3}, {8, 10, 5}, {9, 11, 3}, {10, 12, 1}}));
    EXPECT_EQ(particle(10, 10, 2), (Spans{{10, 9, 1}, {9, 10, 3}, {10, 11, 1}}));
    // The small shapes are drawn whole or not at all.
    for (std::int32_t d = 1; d <= 5; ++d) {
        EXPECT_TRUE(particle(1, 50, d).empty()) << d;
        EXPECT_TRUE(particle(50, 156, d).empty()) << d;
        EXPECT_TRUE(particle(318, 50, d).empty()) << d;
        EXPECT_FALSE(particle(2, 2, d).empty()) << d;
    }
    // Discs from diameter 6 are clipped to the view.
    EXPECT_EQ(particle(1, 50, 6), (Spans{{0, 47, 2}, {0, 48, 3}, {0, 49, 4}, {0, 50, 4}, {0, 51, 3}, {0, 52, 2}}));
    EXPECT_EQ(widths(particle(100, 50, 6)), (std::vector<std::int32_t>{2, 4, 6, 6, 4, 2}));
    EXPECT_EQ(widths(particle(100, 50, 7)), (std::vector<std::int32_t>{4, 6, 6, 6, 6, 4}));
    EXPECT_EQ(particle(100, 50, 7).front(), (Span{98, 47, 4}));
    EXPECT_EQ(widths(particle(100, 50, 8)), (std::vector<std::int32_t>{2, 6, 6, 8, 8, 6, 6, 2}));
    // 947 is drawn (158 clipped rows), 948 and negative diameters are not.
    EXPECT_EQ(particle(160, 79, 947).size(), 158u);
    EXPECT_TRUE(particle(160, 79, 948).empty());
    EXPECT_TRUE(particle(160, 79, -1).empty());
}

TEST(ModelDotParticle, OpenViewTest) {
    EXPECT_FALSE(particle_clipped(-3, 50, 8).empty());  // half-size 4 reaches column 1
    EXPECT_TRUE(particle_clipped(-4, 50, 8).empty());
    EXPECT_FALSE(particle_clipped(323, 50, 8).empty());
    EXPECT_TRUE(particle_clipped(324, 50, 8).empty());
    EXPECT_TRUE(particle_clipped(100, 162, 8).empty());
    EXPECT_EQ(particle_clipped(65536 + 100, 50, 0), (Spans{{100, 50, 1}}));  // x taken as 16 bits
}

TEST(ModelDotSprite, RowOrder) {
    const std::int8_t rows[9] = {2, 1, 0, 3, -1, 5, 5, 5, 5};
    // Centre first; then below before above for each distance; 0 skipped; -1 ends.
    EXPECT_EQ(sprite(50, 50, rows),
              (Spans{{49, 50, 3}, {50, 51, 1}, {50, 49, 1}, {48, 53, 5}, {48, 47, 5}}));
    EXPECT_EQ(sprite(0, 0, rows), (Spans{{0, 0, 2}, {0, 1, 1}, {0, 3, 3}}));  // clipped to the view
    EXPECT_TRUE(sprite(50, 50, std::span<const std::int8_t>{}).empty());
}

DotTables dot_tables() {
    return *DotTables::from_bytes(dot_table_bytes({1, 1, 2, 2, 3, 3, 4, 4, 5}, {3, 3, 4, 4, 6, 6, 8, 8, 9}));
}

TEST(ModelDotPoint, Refusals) {
    const auto t = dot_tables();
    EXPECT_EQ(point_dot(0x0F00, 8, 8, {}, screen(10, 10), 0, 0, 1000, t, {}).error().text,
              "A lit point is a shaded sphere, which is not ported.");
    // A far size word shifted into the sign bit: 0xE08 << 20 at depth 0x4000000.
    EXPECT_EQ(point_dot(0x2FFF, 0xE08, 28, {}, screen(10, 10), 0, 0, 0x4000000, t, {}).error().text,
              "A negative dot size is not ported.");
}

TEST(ModelDotPoint, DiameterColourAndKind) {
    const auto t = dot_tables();
    const Rgb halo_tint{9, 9, 9};
    // Far point: diameter (size << 2) = 8 at depth 256 gives 8 * 256 / 256 = 8: a halo dot.
    auto halo = point_dot(0x3F01, 2, 10, {1, 2, 3}, screen(100, 50), 0, 0, 256, t, halo_tint);
    ASSERT_TRUE(halo.ok()) << halo.error().text;
    ASSERT_TRUE(halo->has_value());
    EXPECT_EQ(**halo, (Dot{100, 50, Dot::Halo{{14, 4, 6}, {16, 2, 4}, 8, 4}}));  // halo: (t + 2c + 1) / 3
    // Scale below 8 shifts right; diameter 0 is a plain dot.
    auto plain = point_dot(0x2F00, 2, 6, {}, screen(100, 50), 0, 0, 256, t, halo_tint);
    EXPECT_EQ(**plain, (Dot{100, 50, Dot::Plain{{15, 0, 0}, 0}}));
    // A texture word is black.
    auto black = point_dot(0x6123, 100, 8, {}, screen(100, 50), 0, 0, 1000, t, halo_tint);
    EXPECT_EQ(**black, (Dot{100, 50, Dot::Plain{{0, 0, 0}, 25}}));
}

TEST(ModelDotPoint, UnlitDot) {
    const auto t = dot_tables();
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::uint32_t screen;
        std::int32_t depth, diameter;
        std::optional<Dot> want;
    };
    const Rgb c{1, 2, 3};
    const Case cases[] = {
        {"depth 63", 0, 0, screen(100, 50), 63, 1, std::nullopt},
        {"near, as large as its depth", 0, 0, screen(100, 50), 100, 100, std::nullopt},
        // A sphere of diameter 100 at depth 500, projected from its own size: 52 across.
        {"near sphere", 0, 0, screen(1, 1), 500, 100, Dot{160, 79, Dot::Plain{c, 52}}},
        {"far point", 0, 0, screen(-10, 50), 10000, 1000, Dot{-10, 50, Dot::Plain{c, 25}}},
        {"far point past the closed view test", 0, 0, screen(-20, 50), 10000, 1000, std::nullopt},
        {"small dot with its centre outside", 0, 0, screen(-1, 50), 1000, 8, std::nullopt},
        {"small dot", 0, 0, screen(0, 157), 1000, 8, Dot{0, 157, Dot::Halo{{1, 1, 2}, c, 3, 1}}},
    };
    for (const auto& k : cases) {
        auto d = unlit_dot(k.x, k.y, k.screen, k.depth, k.diameter, c, t, {});
        ASSERT_TRUE(d.ok()) << k.name << ": " << d.error().text;
        EXPECT_EQ(*d, k.want) << k.name;
    }
}

TEST(ModelDotSpans, HaloBeforeCore) {
    const Dot d{50, 50, Dot::Halo{{1, 1, 1}, {2, 2, 2}, 6, 2}};
    const auto spans = d.spans();
    ASSERT_EQ(spans.size(), 9u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(spans[i].colour, (Rgb{1, 1, 1})) << i;
    EXPECT_EQ(spans[6], (ColouredSpan{{50, 49, 1}, {2, 2, 2}}));
    // A disc that fails the open view test is left out, the other kept (clipped).
    const Dot edge{-2, 50, Dot::Halo{{1, 1, 1}, {2, 2, 2}, 6, 2}};
    EXPECT_EQ(edge.spans(), (std::vector<ColouredSpan>{{{0, 49, 1}, {1, 1, 1}}, {{0, 50, 1}, {1, 1, 1}}}));
}

ObjectDotTables object_tables() {
    Bytes b = object_dot_bytes_valid(0);
    b[378 + 31] = static_cast<std::uint8_t>(-7);
    b[16 * 18 + 0] = 2;      // sprite size 9 (record 16): halo centre half-width 2
    b[16 * 18 + 9] = 1;      // core centre half-width 1
    return *ObjectDotTables::from_bytes(b);
}

TEST(ModelDotObject, SizesAndSprites) {
    const auto t = object_tables();
    const Rgb c{4, 4, 4}, tint{1, 0, 0}, halo_tint{7, 7, 7};
    // Size 0: the fine size (radius * 256 / (depth >> 8)) picks from the size map.
    auto fine255 = object_dot(screen(100, 50), 0, 997, 256000, c, true, tint, t, halo_tint);
    ASSERT_TRUE(fine255.ok()) << fine255.error().text;
    EXPECT_EQ(**fine255, (ObjectDot{Sprite{-7, 99, 49, {5, 5, 5}, c}}));
    EXPECT_EQ(object_dot(screen(100, 50), 0, 1032, 256000, c, true, tint, t, halo_tint).error().text,
              "A dot size is past the size map.");
    EXPECT_EQ(**object_dot(screen(100, 50), 0, 3, 256000, c, true, tint, t, halo_tint),
              (ObjectDot{Dot{100, 50, Dot::Plain{c, 0}}}));
    EXPECT_EQ(object_dot(screen(100, 50), 0, -997, 256000, c, true, tint, t, halo_tint).error().text,
              "A negative dot size.");
    EXPECT_EQ(object_dot(screen(100, 50), 0, -8388608, -256, c, true, tint, t, halo_tint).error().text,
              "F1666 division overflows (the original faults).");

    // A lit object of size 9 is a shaded sphere; unlit it is sprite 9 (record 16).
    EXPECT_EQ(object_dot(screen(100, 50), 9, 0, 0, c, false, tint, t, halo_tint).error().text,
              "A lit object nine pixels across is a shaded sphere, which is not ported.");
    auto nine = object_dot(screen(100, 50), 9, 0, 0, c, true, tint, t, halo_tint);
    EXPECT_EQ(**nine, (ObjectDot{Sprite{9, 99, 49, {5, 5, 5}, c}}));
    // Its spans: record 16's halo rows then its core rows, on the object's column.
    EXPECT_EQ((*nine)->spans(t), (std::vector<ColouredSpan>{{{98, 49, 3}, {5, 5, 5}}, {{99, 49, 1}, c}}));
    // A lit object adds the tint.
    EXPECT_EQ(**object_dot(screen(100, 50), 3, 0, 0, c, false, tint, t, halo_tint),
              (ObjectDot{Sprite{3, 99, 49, {6, 5, 5}, {5, 4, 4}}}));
    // Size 10 and more: a plain dot.
    EXPECT_EQ(**object_dot(screen(100, 50), 12, 0, 0, c, true, tint, t, halo_tint),
              (ObjectDot{Dot{100, 50, Dot::Plain{c, 12}}}));
    // The closed view test, then the centre test of sprites.
    EXPECT_FALSE(object_dot(screen(-1, 50), 0, 997, 256000, c, true, tint, t, halo_tint)->has_value());
    EXPECT_FALSE(object_dot(screen(-1, 50), 4, 0, 0, c, true, tint, t, halo_tint)->has_value());
    // Sprite sizes beyond -7..13 draw nothing.
    EXPECT_TRUE((ObjectDot{Sprite{14, 99, 49, c, c}}).spans(t).empty());
}

}  // namespace
}  // namespace orv_core::model_dot
