#include "orv_core/world/map_diagram.hpp"

#include "orv_core/world/body_record.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orv_core::map_diagram {
namespace {

// A body list of (body type, parent) pairs, each with a non-zero mass, and the zero word
// after it.
std::vector<std::uint8_t> bodies(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> list) {
    std::vector<std::uint8_t> out((list.size() + 1) * body_record::kSize, 0);
    std::size_t i = 0;
    for (const auto& [type, parent] : list) {
        const auto rec = body_record::at(std::span<std::uint8_t>(out), i++);
        rec.set_mass(0x00494AC0);
        rec.set_body_type(type);
        rec.set_parent(parent);
    }
    return out;
}

TEST(MapDiagram, StarWorldAndStation) {
    // The default hand-made layout: a star, a world and its station.
    const std::vector<Placed> want = {
        {1, 24, 25, 22, 0, 2, 5, 31},
        {1, 51, 25, 4, 1, 47, 22, 18},
        {1, 51, 33, 3, 2, 49, 31, 41},
    };
    EXPECT_EQ(layout(bodies({{22, 0}, {10, 1}, {33, 2}})), want);
}

TEST(MapDiagram, BarycentreStarsAboveAndBelow) {
    const std::vector<Placed> want = {
        {1, 24, 50, 47, 0, 0, 39, 11},  // the barycentre
        {1, 24, 21, 22, 1, 2, 1, 31},   // its stars at y - 29 and y + 28, without offsets
        {1, 24, 78, 22, 2, 6, 63, 29},
        {1, 76, 50, 4, 3, 72, 47, 18},  // a world of the barycentre
    };
    EXPECT_EQ(layout(bodies({{0, 0}, {22, 1}, {19, 1}, {10, 1}})), want);
}

TEST(MapDiagram, WalkRules) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> records;
        std::vector<std::uint64_t> placed;  // body indices in order
    };
    const Case kCases[] = {
        {"starports are not drawn", bodies({{22, 0}, {35, 1}, {10, 1}, {35, 3}, {10, 1}}), {0, 2, 4}},
        {"a barycentre followed by a starport has no stars placed",
         bodies({{0, 0}, {35, 1}, {22, 1}, {22, 1}}), {0, 2, 3}},
        {"a type above 34 ends the whole walk", bodies({{22, 0}, {10, 1}, {36, 2}, {10, 1}}), {0, 1}},
        {"moons in a column", bodies({{22, 0}, {10, 1}, {3, 2}, {3, 2}, {10, 1}}), {0, 1, 2, 3, 4}},
        {"no records", {}, {}},
    };
    for (const auto& c : kCases) {
        std::vector<std::uint64_t> got;
        for (const auto& p : layout(c.records)) got.push_back(p.body);
        EXPECT_EQ(got, c.placed) << c.what;
    }
}

TEST(MapDiagram, EndOfTheRecordsEndsTheList) {
    auto records = bodies({{22, 0}, {10, 1}, {10, 1}});
    records.resize(3 * body_record::kSize);  // no zero word
    EXPECT_EQ(layout(records).size(), 3u);
    // A barycentre as the last record: its stars would lie past the end.
    auto lone = bodies({{0, 0}});
    lone.resize(body_record::kSize);
    EXPECT_EQ(layout(lone).size(), 1u);
}

TEST(MapDiagram, EntriesOffThePageAreKeptInvisible) {
    const auto placed = layout(bodies({{28, 0}, {28, 1}, {28, 1}, {28, 1}, {28, 1}}));
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[3].x, 309);
    EXPECT_EQ(placed[3].visible, 1);
    EXPECT_EQ(placed[4].x, 404);
    EXPECT_EQ(placed[4].visible, 0);

    // Moons below the page's 158 rows.
    const auto column = layout(bodies({{22, 0}, {28, 1}, {28, 2}}));
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[2].y, 25 + 49 + 46);
    EXPECT_EQ(column[2].visible, 1);
    const auto deep = layout(bodies({{22, 0}, {28, 1}, {28, 2}, {28, 2}}));
    EXPECT_EQ(deep[3].y, 25 + 49 + 46 + 95);
    EXPECT_EQ(deep[3].visible, 0);
}

}  // namespace
}  // namespace orv_core::map_diagram
