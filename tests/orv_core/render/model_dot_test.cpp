#include "orv_core/render/model_dot.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace orv_core::model_dot
