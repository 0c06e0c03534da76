/*
 * Checks how icons drawn on a 24 x 24 grid are placed in a rectangle. Most tests read the shapes
 * that icon_layout returns, so positions, stroke widths and colours are compared without drawing.
 * The last test also passes icons to a real ImGui draw list and watches its vertex count.
 */
#include "orv_launcher/draw/icons.hpp"

#include "../imgui_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orv_launcher::draw {
namespace {

constexpr Color kRed = Color::rgb(255, 0, 0);
constexpr Color kBlue = Color::rgb(0, 0, 255);

TEST(DrawIcons, WideRectangleDrawsTheGridCentredAtItsHeight) {
    // 48 x 24: s = 1, the 24 x 24 grid centred horizontally, from (112, 200).
    const auto placed = icon_layout(Icon::Gear, {{100, 200}, {148, 224}}, kRed);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].kind, ShapeKind::Outline);
    ASSERT_EQ(placed[0].points.size(), 24u);
    // The grid starts at x = 100 + (48 - 24) / 2 = 112, so grid point (10, 2) lands on (122, 202).
    EXPECT_FLOAT_EQ(placed[0].points[0].x, 122);
    EXPECT_FLOAT_EQ(placed[0].points[0].y, 202);
    EXPECT_FLOAT_EQ(placed[0].width, 1.7f);
    EXPECT_EQ(placed[0].colour, kRed);
    EXPECT_FLOAT_EQ(placed[1].centre.x, 124);
    EXPECT_FLOAT_EQ(placed[1].centre.y, 212);
    EXPECT_FLOAT_EQ(placed[1].radius, 3.4f);
}

TEST(DrawIcons, SquareOfTwiceTheGridDoublesEveryLength) {
    // 48 x 48: s = 2, strokes of 1.8 become 3.6.
    const Rect r{{0, 0}, {48, 48}};
    for (Icon icon : {Icon::Info, Icon::Check, Icon::Cross, Icon::Alert, Icon::Floppy, Icon::Film, Icon::Code}) {
        for (const PlacedShape& s : icon_layout(icon, r, kRed)) {
            // Only stroked shapes are held to the common width; filled ones are passed over.
            if (s.kind == ShapeKind::Fill || s.kind == ShapeKind::Disc) continue;
            EXPECT_FLOAT_EQ(s.width, 3.6f) << static_cast<int>(icon);
        }
    }
    const auto check = icon_layout(Icon::Check, r, kRed);
    ASSERT_EQ(check.size(), 2u);
    // Radius 9 on the grid, times 2.
    EXPECT_FLOAT_EQ(check[0].radius, 18);
    EXPECT_FLOAT_EQ(check[1].points[2].x, 33.2f);  // (16.6, 8.7) x 2
    EXPECT_FLOAT_EQ(check[1].points[2].y, 17.4f);
}

TEST(DrawIcons, DiscIgnoresTheColourGiven) {
    const Rect r{{10, 10}, {58, 58}};
    const auto red = icon_layout(Icon::Disc, r, kRed);
    const auto blue = icon_layout(Icon::Disc, r, kBlue);
    ASSERT_EQ(red.size(), 6u);
    ASSERT_EQ(red.size(), blue.size());
    for (std::size_t i = 0; i < red.size(); ++i) {
        EXPECT_EQ(red[i].colour, blue[i].colour) << i;
        // Equal colours in both layouts show that the argument is ignored; this also rules out a
        // part that is red by itself.
        EXPECT_NE(red[i].colour, kRed) << i;
    }
    // The highlight arc: 17 points from -2.4 to -1.0 radians (up and to the left of centre).
    const PlacedShape& arc = red[2];
    ASSERT_EQ(arc.points.size(), 17u);
    // The rectangle's centre is (10 + 58) / 2 = 34 on both axes, and 15 is a grid radius of 7.5 at
    // scale 2. Screen y grows downwards, so negative angles lie above the centre.
    EXPECT_NEAR(arc.points.front().x, 34 + 15 * std::cos(-2.4f), 1e-4);
    EXPECT_NEAR(arc.points.front().y, 34 + 15 * std::sin(-2.4f), 1e-4);
    EXPECT_NEAR(arc.points.back().y, 34 + 15 * std::sin(-1.0f), 1e-4);
    EXPECT_FLOAT_EQ(arc.width, 6);
}

TEST(DrawIcons, EveryIconHasShapesAndNoneDrawsWithoutArea) {
    for (std::size_t i = 0; i < kIconCount; ++i) {
        // The cast needs the icon values to run from 0 to kIconCount - 1 without gaps.
        const Icon icon = static_cast<Icon>(i);
        EXPECT_FALSE(icon_layout(icon, {{0, 0}, {24, 24}}, kRed).empty()) << i;
        // The shorter side sets the scale, so a width of 0 leaves nothing to draw despite the
        // height of 35.
        EXPECT_TRUE(icon_layout(icon, {{5, 5}, {5, 40}}, kRed).empty()) << i;
    }
    // Drawing a zero-width icon adds nothing to the draw list.
    testing::ImGuiFrame frame;
    ImDrawList& painter = frame.painter();
    // Counts are compared with this starting value, so vertices already in the list do not matter.
    const int before = painter.VtxBuffer.Size;
    icon(painter, Icon::Cube, {{5, 5}, {5, 40}}, kRed);
    EXPECT_EQ(painter.VtxBuffer.Size, before);
    icon(painter, Icon::Cube, {{5, 5}, {29, 29}}, kRed);
    EXPECT_GT(painter.VtxBuffer.Size, before);
}

}  // namespace
}  // namespace orv_launcher::draw
