/*
 * Tests the two page functions that need no cache, finding the body under a point and sorting
 * goods into columns, on input written by hand. The order of the input counts in both: it decides
 * which of two overlapping bodies is found and which row a good gets.
 */
#include "orvane/map_pages/page.hpp"

#include <gtest/gtest.h>

namespace orvane::map_pages {
namespace {

// Leaves left, top and icon at 0, so hits depend on the centre and the half extent.
orv_core::map_diagram::Placed entry(std::int32_t x, std::int32_t y, std::int32_t half, std::uint64_t body,
                                    std::int32_t visible = 1) {
    return {.visible = visible, .x = x, .y = y, .extent = half, .body = body, .left = 0, .top = 0, .icon = 0};
}

TEST(MapPageBodyAt, BoundsFlagAndOrder) {
    Page page;
    // Bodies 3 and 4 cover x = -5..15 and 2..22, both ends included. At x = 15 both match and the
    // earlier entry wins; at 16 body 4 is left. The point -3 finds nothing although it lies within
    // the first range, and the entry with flag 0 is never found.
    page.entries = {entry(200, 100, 30, 9, 0), entry(5, 50, 10, 3), entry(12, 50, 10, 4)};
    struct Case {
        std::int32_t x, y;
        std::optional<std::uint64_t> body;
    };
    for (const Case& c : {Case{0, 50, 3}, Case{-3, 50, std::nullopt}, Case{15, 50, 3}, Case{16, 50, 4}, Case{23, 50, std::nullopt},
                          Case{5, 40, 3}, Case{5, 61, std::nullopt}, Case{200, 100, std::nullopt}})
        EXPECT_EQ(body_at(page, c.x, c.y), c.body) << c.x << "," << c.y;
}

TEST(MapPageEconomy, StockBytesChooseTheColumn) {
    // Bytes not set below stay 0 and are not listed.
    std::array<std::uint8_t, 31> stock{};
    stock[0] = 0x8D;  // bit 7: column 4
    stock[1] = 0x0D;  // level 5, bit 3: column 2
    stock[2] = 0x03;  // level 3: column 1
    stock[3] = 0x02;  // level 2: not listed
    stock[4] = 0x05;  // column 0
    stock[5] = 0x06;
    stock[6] = 0x07;  // column 0, third name
    stock[7] = 0x1C;  // level 4, bit 3: column 3
    stock[8] = 0x05;  // has no name: takes no row
    const auto names = [](std::size_t i) -> std::optional<std::string> {
        if (i == 8) return std::nullopt;
        return "Good " + std::to_string(i);
    };
    // The result follows the order of the goods, not of the columns.
    const auto texts = economy_columns(stock, names);
    const std::vector<PageText> want{
        {.text = "Good 0", .x = 256, .y = 69, .wrap = 0, .colour = 18},
        {.text = "Good 1", .x = 128, .y = 69, .wrap = 0, .colour = 18},
        {.text = "Good 2", .x = 65, .y = 69, .wrap = 0, .colour = 18},
        {.text = "Good 4", .x = 2, .y = 69, .wrap = 0, .colour = 18},
        {.text = "Good 5", .x = 2, .y = 78, .wrap = 0, .colour = 18},
        {.text = "Good 6", .x = 2, .y = 87, .wrap = 0, .colour = 18},
        {.text = "Good 7", .x = 193, .y = 69, .wrap = 0, .colour = 18},
        // The two fixed bytes after the stock: 0 is not listed, 13 (level 5, bit 3) is.
        {.text = "Good 32", .x = 128, .y = 78, .wrap = 0, .colour = 18},
    };
    EXPECT_EQ(texts, want);
}

}  // namespace
}  // namespace orvane::map_pages
