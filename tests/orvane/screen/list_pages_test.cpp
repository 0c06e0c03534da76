#include "orvane/screen/screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

using Row = std::optional<std::size_t>;

TEST(ListPageHits, SystemsListScrollsWithTheSelection) {
    struct Case {
        std::int64_t scroll;
        std::size_t count;
        std::int32_t x, y;
        Row row;
    };
    for (const Case& c : {Case{20, 30, 10, 21, 15}, Case{20, 30, 50, 141, 25}, Case{7, 8, 50, 21, 0},
                          Case{7, 8, 50, 120, std::nullopt}, Case{20, 30, 191, 50, std::nullopt},
                          Case{20, 30, 50, 142, std::nullopt}, Case{20, 30, 9, 50, std::nullopt},
                          Case{29, 30, 50, 21, 19}, Case{2, 30, 50, 32, 1}})
        EXPECT_EQ(Screen::map_row(c.scroll, c.count, c.x, c.y), c.row) << c.scroll << " " << c.x << "," << c.y;
}

TEST(ListPageHits, NavigationListColumns) {
    EXPECT_EQ(Screen::nav_row(230, 5), Row{9});
    EXPECT_EQ(Screen::nav_row(229, 139), Row{8});
    EXPECT_EQ(Screen::nav_row(310, 50), std::nullopt);
    EXPECT_EQ(Screen::nav_row(10, 4), std::nullopt);
    EXPECT_EQ(Screen::nav_row(300, 139), Row{17});  // the caller checks it against its rows
}

TEST(ListPageHits, OnlyThePlaceMarkerIsSensitive) {
    EXPECT_EQ(Screen::place_row(20, 10), Row{0});
    EXPECT_EQ(Screen::place_row(21, 10), std::nullopt);
    EXPECT_EQ(Screen::place_row(230, 130), Row{17});
    EXPECT_EQ(Screen::place_row(240, 136), std::nullopt);
    EXPECT_EQ(Screen::place_row(10, 16), std::nullopt);  // between two boxes
    EXPECT_EQ(Screen::place_row(10, 20), Row{1});
}

}  // namespace
}  // namespace orvane::screen
