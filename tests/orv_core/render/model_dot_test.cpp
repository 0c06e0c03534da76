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

}  // namespace
}  // namespace orv_core::model_dot
