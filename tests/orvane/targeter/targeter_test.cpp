/*
 * Checks the targeter's texts, its choice of target and the shapes it draws over the view. Inputs
 * are plain numbers, so the expected pixels can be worked out by hand. The picking, box and arrow
 * cases share one view, with columns 0 to 319, rows 0 to 157 and its centre at (160, 79). Those
 * limits decide what is clipped, dropped or moved inside.
 */
#include "orvane/targeter/targeter.hpp"

#include "orv_core/render/model_dot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orvane::targeter {
namespace {

// Turns text into bytes so that it can be joined and compared with glyph codes such as 128, which
// plain ASCII does not have.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Kilometres are stored in hundredths and AU in thousandths, so 1234 reads as 1.234AU. For -5 the
// whole part is 0 and cannot carry the sign, which must be written separately. The smallest int32
// has no positive counterpart in that type, so its digits cannot come from a plain negation.
TEST(Targeter, RangeNumbers) {
    struct Case {
        std::int32_t range;
        bool au;
        const char* want;
    };
    constexpr Case kCases[] = {
        {12345, false, "123.45km"},
        {1205, false, "12.05km"},
        {-5, false, "-0.05km"},
        {0, false, "0.00km"},
        {1234, true, "1.234AU"},
        {123456, true, "123.456AU"},
        {std::numeric_limits<std::int32_t>::min(), false, "-21474836.48km"},
    };
    for (const Case& c : kCases) EXPECT_EQ(range_number(c.range, c.au), c.want) << c.range;
}

TEST(Targeter, RangeSpacedPutsASpaceBeforeTheUnit) {
    EXPECT_EQ(range_spaced(1205, false), "12.05 km");
    EXPECT_EQ(range_spaced(-5, false), "-0.05 km");
    EXPECT_EQ(range_spaced(123456, true), "123.456 AU");
}

// Candidates are an id and a screen position, tried in list order. Id 3 wins although it is 5
// pixels off and id 4 sits on the centre. The current target and the skipped id are passed over,
// which lets a repeated call move on to the next candidate.
TEST(Targeter, AcquirePicksTheFirstCandidateUnderTheCrosshair) {
    struct Case {
        const char* label;
        std::vector<Candidate> candidates;
        std::optional<std::uint32_t> current, skip, want;
    };
    const Case cases[] = {
        {"6 pixels right", {{7, 166, 79}}, std::nullopt, std::nullopt, 7},
        {"7 pixels right", {{7, 167, 79}}, std::nullopt, std::nullopt, std::nullopt},
        {"diagonal 3 + 3", {{7, 157, 82}}, std::nullopt, std::nullopt, 7},
        {"the current target alone", {{7, 160, 79}}, 7, std::nullopt, std::nullopt},
        {"the skipped id alone", {{7, 160, 79}}, std::nullopt, 7, std::nullopt},
        {"the next after the current target", {{7, 160, 79}, {9, 161, 80}}, 7, std::nullopt, 9},
        {"list order, not nearness", {{3, 165, 79}, {4, 160, 79}}, std::nullopt, std::nullopt, 3},
        {"off the view", {{5, 0, 79}}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(acquire(c.candidates, c.current, c.skip), c.want) << c.label;
}

// Each span covers width pixels from s.x, with the end excluded. The points are compared in order,
// row span by row span, and a radius of 1 gives none.
TEST(Targeter, CircleIsThePixelsOfTheRenderersSpans) {
    const std::vector<Point> points = circle(159, 79, 12);
    std::vector<Point> want;
    for (const auto& s : orv_core::model_dot::circle(159, 79, 12))
        for (std::int32_t x = s.x; x < s.x + s.width; ++x) want.push_back({x, s.row});
    EXPECT_FALSE(points.empty());
    EXPECT_EQ(points, want);
    EXPECT_TRUE(circle(159, 79, 1).empty());
}

// The status chooses the pattern around the number. In 0 and 2 the glyph comes before the text, in
// 1 and 3 after it; 4 is the bare number, and 5 and 6 use words instead of a glyph.
TEST(Targeter, RangeTextsCarryTheArrowGlyphs) {
    struct Case {
        std::uint8_t status;
        std::vector<std::uint8_t> want;
    };
    std::vector<std::uint8_t> behind_left = {127};
    const auto rest = bytes(" Target 1.00km");
    behind_left.insert(behind_left.end(), rest.begin(), rest.end());
    std::vector<std::uint8_t> right_below = bytes("Target 1.00km ");
    right_below.push_back(128);
    const Case cases[] = {
        {0, bytes("} Target 1.00km")},
        {1, bytes("Target 1.00km ~")},
        {2, behind_left},
        {3, right_below},
        {4, bytes("1.00km")},
        {5, bytes("Target 1.00km Behind")},
        {6, bytes("Target Out of Range (1.00km)")},
    };
    for (const Case& c : cases) EXPECT_EQ(range_text(c.status, 100, false), c.want) << int(c.status);
}

// Edges come in the order left, right, top, bottom, at h pixels from the centre. An edge that lies
// wholly outside is dropped, while one that crosses the border is cut there. For (318, 156) the
// box would span 314 to 322 and 152 to 160, so the right and bottom edges go.
TEST(Targeter, BoxEdgesClipToTheView) {
    struct Case {
        std::int32_t cx, cy, h;
        std::vector<Edge> want;
    };
    const Case cases[] = {
        {160, 79, 4, {{156, 75, 156, 83}, {164, 75, 164, 83}, {156, 75, 164, 75}, {156, 83, 164, 83}}},
        // Left and top beyond the view: only the right and bottom edges, clipped at 0.
        {0, 0, 4, {{4, 0, 4, 4}, {0, 4, 4, 4}}},
        {400, 79, 4, {}},
        {160, 300, 4, {}},
        // Right edge beyond 319 and bottom below 157: left and top only, clipped.
        {318, 156, 4, {{314, 152, 314, 157}, {314, 152, 319, 152}}},
    };
    for (const Case& c : cases) EXPECT_EQ(box_edges(c.cx, c.cy, c.h), c.want) << c.cx << "," << c.cy;
}

// The first point is the tip; the other two are the base corners, 12 pixels behind it and 7 to
// either side. Straight down, that puts the base on row 154 - 12 = 142, from x 153 to 167.
TEST(Targeter, EdgeIndicator) {
    EXPECT_FALSE(edge_indicator(false, {1000, 0, 1}, 16));
    EXPECT_FALSE(edge_indicator(true, {0, 0, 10}, 16));  // projects into the view

    // Straight behind: the arrow points straight down.
    const auto behind = edge_indicator(true, {0, 0, 0}, 16);
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->points[0], (std::array<double, 2>{160, 154}));
    EXPECT_EQ(behind->points[1], (std::array<double, 2>{153, 142}));
    EXPECT_EQ(behind->points[2], (std::array<double, 2>{167, 142}));
    EXPECT_EQ(behind->colour, 16);

    // Far to the right: the tip stops at x 316 and the whole arrow is pulled back inside
    // columns 3..317.
    const auto right = edge_indicator(true, {100, 0, 1}, 17);
    ASSERT_TRUE(right);
    EXPECT_DOUBLE_EQ(right->points[0][0], 316);
    EXPECT_DOUBLE_EQ(right->points[0][1], 79);
    EXPECT_DOUBLE_EQ(right->points[1][0], 304);
    EXPECT_DOUBLE_EQ(right->points[1][1], 86);
    EXPECT_DOUBLE_EQ(right->points[2][1], 72);

    // Down and right behind the camera: the tip lands on row 154 and a base corner would
    // pass row 155, so the whole arrow moves up by the overshoot.
    const auto low = edge_indicator(true, {2.08, -1, 0}, 17);
    ASSERT_TRUE(low);
    // Finds the lowest of the three points. It must sit on row 155, while the tip has risen from
    // 154 by less than 0.2, which shows that the arrow moved as a whole.
    double bottom = 0;
    for (const auto& p : low->points) bottom = std::max(bottom, p[1]);
    EXPECT_NEAR(bottom, 155, 1e-9);
    EXPECT_NEAR(low->points[0][0], 316, 1e-9);
    EXPECT_LT(low->points[0][1], 154);
    EXPECT_GT(low->points[0][1], 153.8);
}

}  // namespace
}  // namespace orvane::targeter
