#include "orv_launcher/draw/shapes.hpp"

#include "../imgui_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orv_launcher::draw {
namespace {

struct RowsCase {
    float height;
    std::uint32_t rows;
};
const RowsCase kRows[] = {{0, 48}, {20, 48}, {96, 48}, {98, 49}, {106, 53}, {1200, 600}, {1201, 600}, {2000, 600}};

TEST(DrawGradient, OneRowPerTwoPointsBetween48And600) {
    for (const RowsCase& c : kRows) EXPECT_EQ(gradient_rows(c.height), c.rows) << c.height;
}

TEST(DrawGradient, MeshOfTwoVerticesPerRowAndTwoTrianglesPerStep) {
    struct MeshCase {
        float height;
        int vertices, indices;
    };
    const MeshCase cases[] = {{20, 98, 288}, {106, 108, 318}, {2000, 1202, 3600}};
    const Stop stops[] = {{0, Color::rgb(1, 2, 3)}, {1, Color::rgb(4, 5, 6)}};
    for (const MeshCase& c : cases) {
        testing::ImGuiFrame frame;
        ImDrawList& painter = frame.painter();
        const int vtx = painter.VtxBuffer.Size, idx = painter.IdxBuffer.Size;
        chamfer_gradient(painter, {{10, 10}, {110, 10 + c.height}}, stops, 12);
        EXPECT_EQ(painter.VtxBuffer.Size - vtx, c.vertices) << c.height;
        EXPECT_EQ(painter.IdxBuffer.Size - idx, c.indices) << c.height;
        // Rows run from the top edge to the bottom edge; the first triangle joins the
        // first two rows.
        EXPECT_FLOAT_EQ(painter.VtxBuffer[vtx].pos.y, 10);
        EXPECT_FLOAT_EQ(painter.VtxBuffer[painter.VtxBuffer.Size - 1].pos.y, 10 + c.height);
        const auto first = static_cast<ImDrawIdx>(painter.VtxBuffer.Size - c.vertices);
        EXPECT_EQ(painter.IdxBuffer[idx], first);
        EXPECT_EQ(painter.IdxBuffer[idx + 1], first + 1);
        EXPECT_EQ(painter.IdxBuffer[idx + 2], first + 2);
        EXPECT_EQ(painter.IdxBuffer[idx + 4], first + 3);
    }
}

TEST(DrawGradient, InterpolatesThePremultipliedChannels) {
    const Stop stops[] = {{0.0f, Color::unmultiplied(26, 34, 8, 210)},
                          {0.6f, Color::unmultiplied(10, 16, 8, 200)},
                          {1.0f, Color::unmultiplied(30, 40, 8, 120)}};
    EXPECT_EQ(gradient_color(stops, 0.0f), stops[0].color);
    EXPECT_EQ(gradient_color(stops, -1.0f), stops[0].color);
    // Half way between (21, 28, 7, 210) and (8, 13, 6, 200), each rounded.
    EXPECT_EQ(gradient_color(stops, 0.3f), Color::premultiplied(15, 21, 7, 205));
    EXPECT_EQ(gradient_color(stops, 0.6f), stops[1].color);
    EXPECT_EQ(gradient_color(stops, 2.0f), stops[2].color);
    // Two stops at one position: no division by zero.
    const Stop same[] = {{0.5f, Color::rgb(0, 0, 0)}, {0.5f, Color::rgb(255, 255, 255)}};
    EXPECT_EQ(gradient_color(same, 0.7f), Color::rgb(255, 255, 255));
}

TEST(DrawGradient, CornersAreQuarterCircles) {
    EXPECT_FLOAT_EQ(gradient_inset(0, 24), 24);  // the very end row
    EXPECT_FLOAT_EQ(gradient_inset(24, 24), 0);  // where the straight side begins
    EXPECT_FLOAT_EQ(gradient_inset(30, 24), 0);
    EXPECT_NEAR(gradient_inset(12, 24), 24 - std::sqrt(24.0f * 24.0f - 12.0f * 12.0f), 1e-4);
    // A radius larger than half the height: every row is pulled in, no straight sides.
    const float h = 20, r = 24;
    const std::uint32_t n = gradient_rows(h);
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float y = h * static_cast<float>(i) / static_cast<float>(n);
        EXPECT_GT(gradient_inset(std::min(y, h - y), r), 0.0f) << i;
    }
}

TEST(DrawLaunchButton, StatePrecedence) {
    struct Case {
        bool enabled, hovered, pressed;
        ButtonState want;
    };
    const Case cases[] = {
        {true, false, false, ButtonState::Normal},   {true, true, false, ButtonState::Hovered},
        {true, false, true, ButtonState::Pressed},   {true, true, true, ButtonState::Pressed},
        {false, false, false, ButtonState::Disabled}, {false, true, false, ButtonState::Disabled},
        {false, false, true, ButtonState::Disabled},  {false, true, true, ButtonState::Disabled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launch_state(c.enabled, c.hovered, c.pressed), c.want) << c.enabled << c.hovered << c.pressed;
    EXPECT_EQ(launch_look(ButtonState::Hovered).stops[0], Color::rgb(164, 178, 20));
    EXPECT_EQ(launch_look(ButtonState::Disabled).outline, Color::rgb(140, 142, 130));
}

TEST(DrawLaunchButton, TriangleGapAndCaptionCentredTogether) {
    // The Play page's button, 1206 x 106, with a caption 200 x 56.
    const Rect r{{309, 840}, {1515, 946}};
    const LaunchLayout layout = launch_layout(r, ImVec2(200, 56));
    const float left = 912 - (200 + 92) / 2.0f;
    EXPECT_FLOAT_EQ(layout.triangle[0].x, left);
    EXPECT_FLOAT_EQ(layout.triangle[0].y, 893 - 25);
    EXPECT_FLOAT_EQ(layout.triangle[1].x, left + 46);
    EXPECT_FLOAT_EQ(layout.triangle[1].y, 893);
    EXPECT_FLOAT_EQ(layout.triangle[2].y, 893 + 25);
    EXPECT_FLOAT_EQ(layout.caption.x, left + 92);
    EXPECT_FLOAT_EQ(layout.caption.y, 893 - 28);
    // Without a caption the triangle alone stands left of the centre by half the gap.
    EXPECT_FLOAT_EQ(launch_layout(r, ImVec2(0, 0)).triangle[0].x, 912 - 46);
}

TEST(DrawLaunchButton, CaptionLaidOutInTheBoldFamilyAt48) {
    testing::ImGuiFrame frame;
    ImDrawList& painter = frame.painter();
    const int vtx = painter.VtxBuffer.Size;
    launch_button(painter, {{309, 840}, {1515, 946}}, "LAUNCH", true, false, false);
    // Gradient (53 rows), outline, triangle and six glyphs: the caption was drawn.
    EXPECT_GT(painter.VtxBuffer.Size - vtx, 108 + 6 * 4);
}

TEST(DrawSpinner, ThreeQuartersOfATurnTurningAtFiveRadiansASecond) {
    const Rect square{{0, 0}, {34, 34}};
    const auto at0 = spinner_points(square, 0);
    const float r = 0.36f * 34;
    EXPECT_NEAR(at0[0].x, 17 + r, 1e-4);  // angle 0 points right
    EXPECT_NEAR(at0[0].y, 17, 1e-4);
    EXPECT_NEAR(at0[8].y, 17 + r, 1e-4);  // a quarter turn later: clockwise, downwards on screen
    EXPECT_NEAR(at0[24].x, 17, 1e-4);     // three quarters: up
    EXPECT_NEAR(at0[24].y, 17 - r, 1e-4);
    const auto later = spinner_points(square, std::numbers::pi / 10);  // 5 t: a quarter turn
    EXPECT_NEAR(later[0].x, 17, 1e-4);
    EXPECT_NEAR(later[0].y, 17 + r, 1e-4);
}

}  // namespace
}  // namespace orv_launcher::draw
