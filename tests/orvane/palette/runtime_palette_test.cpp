/*
 * Exercises a palette that is built on demand from requested 12-bit colours. A test marks colours
 * in the cell table, calls build, which groups them into boxes, gives the boxes indices from 128
 * to 255 and writes their colours to the high palette, then reads colours back through resolve.
 * Build replaces the marks with box numbers, so the colours must be requested again before the
 * next build.
 */
#include "orvane/palette/runtime_palette.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orvane::palette {
namespace {

// Clearing first keeps box numbers left by an earlier build from counting as requests. The colour
// itself is the position in the table.
void request(RuntimePalette& palette, std::initializer_list<std::uint16_t> colours) {
    palette.cells.fill(0);
    for (std::uint16_t c : colours) palette.cells[c] = 1;
}

void request(RuntimePalette& palette, const std::vector<std::uint16_t>& colours) {
    palette.cells.fill(0);
    for (std::uint16_t c : colours) palette.cells[c] = 1;
}

using Entry = std::array<std::uint8_t, 3>;

// Boxes come in ascending colour order and take indices downwards from 191. A 4-bit channel n is
// stored as 4n + 1, so 0x123 becomes 5, 9, 13. Resolve multiplies by 4, so a channel of 15 is
// stored as 61 and read as 244.
TEST(RuntimePalette, ThreeColoursTakeTheLastFreeIndices) {
    RuntimePalette palette;
    EXPECT_EQ(palette.resolve(0xFFF), std::nullopt);  // nothing before the first build
    request(palette, {0x0F0, 0x123, 0xFFF});
    palette.build();
    ASSERT_EQ(palette.boxes().size(), 3u);
    // The upper bounds are exclusive, so a single colour makes a box one cell wide on each axis.
    EXPECT_EQ(palette.boxes()[1], (Cut{{1, 2, 3}, {2, 3, 4}}));
    EXPECT_EQ(palette.box_slots[0], 191);
    EXPECT_EQ(palette.box_slots[1], 190);
    EXPECT_EQ(palette.box_slots[2], 189);
    // The high palette starts at index 128, so index 191 is its entry 63.
    EXPECT_EQ(palette.high_palette[63], (Entry{1, 61, 1}));
    EXPECT_EQ(palette.high_palette[62], (Entry{5, 9, 13}));
    EXPECT_EQ(palette.high_palette[61], (Entry{61, 61, 61}));
    EXPECT_EQ(palette.changed, (std::vector<std::uint8_t>{63, 62, 61}));
    EXPECT_EQ(palette.resolve(0xFFF), (Rgb{244, 244, 244}));
    EXPECT_EQ(palette.resolve(0xAFFF), (Rgb{244, 244, 244}));  // only the low 12 bits count
    EXPECT_EQ(palette.resolve(0x0F0), (Rgb{4, 244, 4}));
    EXPECT_EQ(palette.resolve(0x124), std::nullopt);
    // The next build will fill the second half, which starts at entry 64.
    EXPECT_EQ(palette.write_half, 64);
    EXPECT_TRUE(palette.built);
}

TEST(RuntimePalette, BlackKeepsTheIndexThatAlreadyShowsIt) {
    // The empty high palette is black everywhere, so black's box keeps the first index.
    RuntimePalette palette;
    request(palette, {0x000, 0x0F0, 0x123, 0xFFF});
    palette.build();
    EXPECT_EQ(palette.box_slots[0], 128);
    // Box 0 reused an index, so the countdown from 191 starts with box 1.
    EXPECT_EQ(palette.box_slots[1], 191);
    EXPECT_EQ(palette.box_slots[3], 189);
    EXPECT_EQ(palette.resolve(0x000), (Rgb{4, 4, 4}));
}

TEST(RuntimePalette, NoRequestedColourMakesNoBox) {
    RuntimePalette palette;
    palette.build();
    EXPECT_TRUE(palette.boxes().empty());
    EXPECT_TRUE(palette.changed.empty());
    for (std::uint16_t c : {0x000, 0x123, 0xFFF}) EXPECT_EQ(palette.resolve(c), std::nullopt);
}

// A fixed map entry holds an index plus one, and 0 means no fixed colour. Entry 5 is low index 4,
// whose bytes 12 to 14 hold 63, 0, 1 and resolve to 252, 0, 4.
TEST(RuntimePalette, FixedColoursComeFromTheLowPalette) {
    RuntimePalette palette;
    palette.fixed_map.assign(kColours, 0);
    palette.fixed_map[0x0F0] = 5;  // low index 4
    palette.fixed_map[0x00F] = 129;  // beyond the low palette: reads the high palette
    palette.low_palette.assign(384, 0);
    palette.low_palette[12] = 63;
    palette.low_palette[14] = 1;
    EXPECT_EQ(palette.resolve(0x0F0), (Rgb{252, 0, 4}));  // before any build
    EXPECT_EQ(palette.resolve(0x00F), (Rgb{0, 0, 0}));
    palette.low_palette.clear();
    EXPECT_EQ(palette.resolve(0x0F0), std::nullopt);
}

// 100 colours spread over the cube.
std::vector<std::uint16_t> hundred_colours() {
    std::vector<std::uint16_t> colours;
    // 1237 is odd and so shares no factor with 4096, which keeps the first 100 values distinct.
    for (std::uint16_t i = 0; colours.size() < 100; ++i) colours.push_back(static_cast<std::uint16_t>((i * 1237 + 91) % 4096));
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::set<std::uint16_t>(colours.begin(), colours.end()).size(), 100u);
    return colours;
}

std::set<std::uint8_t> slots_used(const RuntimePalette& palette) {
    return {palette.box_slots.begin(), palette.box_slots.begin() + static_cast<std::ptrdiff_t>(palette.boxes().size())};
}

TEST(RuntimePalette, BuildsFillTheTwoHalvesInTurn) {
    const auto colours = hundred_colours();
    RuntimePalette palette;
    std::vector<std::set<std::uint8_t>> slots;
    std::vector<std::size_t> changed;
    for (int build = 0; build < 3; ++build) {
        request(palette, colours);
        palette.build();
        EXPECT_EQ(palette.boxes().size(), 64u);
        slots.push_back(slots_used(palette));
        changed.push_back(palette.changed.size());
        for (std::uint16_t c : colours) EXPECT_TRUE(palette.resolve(c).has_value()) << c;
    }
    EXPECT_EQ(*slots[0].begin(), 128);
    EXPECT_EQ(*slots[0].rbegin(), 191);
    EXPECT_EQ(*slots[1].begin(), 192);
    EXPECT_EQ(*slots[1].rbegin(), 255);
    // The third build returns to the first half and gives out the same indices.
    EXPECT_EQ(slots[2], slots[0]);
    EXPECT_EQ(changed[0], 64u);
    EXPECT_EQ(changed[1], 64u);
    EXPECT_EQ(changed[2], 0u);  // every box finds its own colour where the first build left it
}

TEST(RuntimePalette, MedianCutSplitsIntoSixtyFourBoxes) {
    std::vector<std::uint16_t> colours;
    // 65 colours are one more than the 64 boxes allowed. Starting from one box, 63 splits reach
    // that limit.
    for (std::uint16_t i = 0; i < 65; ++i) colours.push_back(static_cast<std::uint16_t>(i * 63));
    RuntimePalette palette;
    request(palette, colours);
    palette.build();
    EXPECT_EQ(palette.splits(), 63u);
    ASSERT_EQ(palette.boxes().size(), 64u);
    // Every requested colour lies in exactly one box, the one its cell names.
    for (std::uint16_t c : colours) {
        // The shift binds tighter than the mask, so 0x03F gives 0, 3, 15.
        const std::int32_t rgb[3] = {c >> 8, c >> 4 & 15, c & 15};
        int inside = 0;
        for (std::size_t b = 0; b < palette.boxes().size(); ++b) {
            const Cut& box = palette.boxes()[b];
            bool in = true;
            for (int axis = 0; axis < 3; ++axis) in = in && box.lower[axis] <= rgb[axis] && rgb[axis] < box.upper[axis];
            if (in) {
                ++inside;
                EXPECT_EQ(palette.cells[c], b + 1) << c;
            }
        }
        EXPECT_EQ(inside, 1) << c;
    }
    // 64 colours or fewer never split.
    colours.pop_back();
    request(palette, colours);
    palette.build();
    // The count covers the latest build alone, as the 63 splits before it are gone.
    EXPECT_EQ(palette.splits(), 0u);
}

}  // namespace
}  // namespace orvane::palette
