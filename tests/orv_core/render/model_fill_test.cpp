#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_line.hpp"
#include "support/render/pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orv_core::model_fill {
namespace {

using model_polygon::Edge;
using model_polygon::pack;
using orv_test::render::PixelLog;

struct Rows {
    std::int32_t first, last;
    std::size_t pixels;
};

TEST(ModelFill, Triangles) {
    struct Case {
        const char* name;
        std::array<std::uint32_t, 3> corners;
        Rows want;
    };
    const Case cases[] = {
        // The bottom corner's row is not drawn.
        {"flat top", {pack(10, 5), pack(20, 5), pack(15, 15)}, {5, 14, 55}},
        // A flat bottom edge spans no rows and takes no slope; row 5 is empty.
        {"flat bottom", {pack(15, 5), pack(10, 15), pack(20, 15)}, {6, 14, 45}},
        {"flat bottom, corners reordered", {pack(20, 15), pack(15, 5), pack(10, 15)}, {6, 14, 45}},
        // Row 0 is empty: both edges start at the top corner's column.
        {"long edge on the left", {pack(10, 0), pack(30, 10), pack(10, 20)}, {1, 19, 200}},
        {"one row high", {pack(10, 5), pack(20, 5), pack(15, 5)}, {-1, -1, 0}},
    };
    for (const auto& c : cases) {
        PixelLog log;
        fill_triangle(c.corners[0], c.corners[1], c.corners[2], log.writer());
        EXPECT_EQ(log.rows(), std::pair(c.want.first, c.want.last)) << c.name;
        EXPECT_EQ(log.count(), c.want.pixels) << c.name;
        EXPECT_EQ(log.distinct(), log.count()) << c.name;
    }
    PixelLog flat_top;
    fill_triangle(pack(10, 5), pack(20, 5), pack(15, 15), flat_top.writer());
    EXPECT_EQ(flat_top.span(5), std::pair(10, 19));  // a span 10 to 20 sets 10 to 19
    EXPECT_EQ(flat_top.span(14), std::pair(14, 14));
}

TEST(ModelFill, TriangleRowsOutsideTheViewAreSteppedOver) {
    PixelLog log;
    fill_triangle(pack(0, 150), pack(40, 150), pack(0, 170), log.writer());
    EXPECT_EQ(log.rows(), std::pair(150, 157));
    EXPECT_EQ(log.span(157), std::pair(0, 25));  // the right edge at 40 - 7 * 2
}

TEST(ModelFill, Quads) {
    // A diamond with a single top corner: the same pixels from every starting corner.
    const std::array<std::uint32_t, 4> diamond = {pack(50, 10), pack(80, 40), pack(50, 70), pack(20, 40)};
    PixelLog first;
    fill_quad(diamond[0], diamond[1], diamond[2], diamond[3], first.writer());
    EXPECT_EQ(first.rows(), std::pair(11, 69));  // the top row is the corner alone: empty
    EXPECT_EQ(first.span(40), std::pair(20, 79));
    for (std::size_t k = 1; k < 4; ++k) {
        PixelLog other;
        fill_quad(diamond[k], diamond[(k + 1) % 4], diamond[(k + 2) % 4], diamond[(k + 3) % 4], other.writer());
        EXPECT_EQ(other.pixels, first.pixels) << "starting at corner " << k;
    }
    // A rectangle: rows 10 to 19, columns 10 to 19.
    PixelLog square;
    fill_quad(pack(10, 10), pack(20, 10), pack(20, 20), pack(10, 20), square.writer());
    EXPECT_EQ(square.count(), 100u);
    EXPECT_EQ(square.span(19), std::pair(10, 19));
    // Drawing stops after row 157.
    PixelLog bottom;
    fill_quad(pack(10, 150), pack(20, 150), pack(20, 170), pack(10, 170), bottom.writer());
    EXPECT_EQ(bottom.rows(), std::pair(150, 157));
}

TEST(ModelFill, PolygonPairsCrossingsFromTheRight) {
    // Three vertical edges crossing rows 0 to 2 at 5, 10 and 15: the leftmost crossing
    // stays unpaired, columns 10 to 14 are filled.
    const std::vector<Edge> edges = {{pack(5, 0), pack(5, 3)}, {pack(10, 0), pack(10, 3)},
                                     {pack(15, 0), pack(15, 3)}};
    PixelLog log;
    fill_polygon(edges, log.writer());
    EXPECT_EQ(log.rows(), std::pair(0, 2));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(log.span(r), std::pair(10, 14)) << r;
    EXPECT_EQ(log.count(), 15u);
}

TEST(ModelFill, PolygonClipping) {
    // An edge from row -10 to row 200 is cut to rows 0..157, its row-0 column computed
    // from the already cut bottom end.
    Spans s;
    s.edge(pack(0, -10), pack(210, 200));
    EXPECT_EQ(s.min, 0);
    EXPECT_EQ(s.max, 158);
    EXPECT_FALSE(s.wide);
    EXPECT_EQ(s.rows[0].count, 1u);
    EXPECT_EQ(s.rows[0].crossings[0], 10);
    EXPECT_EQ(s.rows[157].crossings[0], 167);

    // Past the view's columns: spans are clamped to 0..319.
    const std::vector<Edge> wide = {{pack(-50, 0), pack(-50, 2)}, {pack(400, 2), pack(400, 0)}};
    PixelLog log;
    fill_polygon(wide, log.writer());
    EXPECT_EQ(log.span(0), std::pair(0, 319));
    EXPECT_EQ(log.count(), 640u);

    // More than ten crossings on a row: the eleventh is dropped.
    std::vector<Edge> many;
    for (int i = 0; i < 11; ++i) many.push_back({pack(10 * i, 0), pack(10 * i, 1)});
    PixelLog eleven;
    fill_polygon(many, eleven.writer());
    EXPECT_EQ(eleven.span(0), std::pair(0, 89));
    EXPECT_EQ(eleven.count(), 50u);
}

TEST(ModelFill, NearOutline) {
    const NearCorner a{pack(100, 50), {0, 0, 100}}, b{pack(200, 50), {100, 0, 10}};
    const NearCorner c{pack(200, 100), {100, -100, 10}}, d{pack(100, 100), {0, -100, 10}};
    using model_polygon::near_point;
    // One corner in front: that corner, two crossings and the corner again.
    EXPECT_EQ(near_outline(std::vector{b, c, d, a}),
              (std::vector<std::uint32_t>{a.screen, near_point(b.view, a.view), near_point(d.view, a.view), a.screen}));
    // A triangle whose third corner is in front lists it twice in a row.
    const NearCorner e{pack(150, 120), {50, -200, 200}};
    EXPECT_EQ(near_outline(std::vector{a, b, e}),
              (std::vector<std::uint32_t>{a.screen, near_point(b.view, a.view), near_point(b.view, e.view), e.screen,
                                          e.screen, a.screen}));
    EXPECT_TRUE(near_outline(std::vector{b, c, d}).empty());  // nothing in front
    EXPECT_TRUE(near_outline(std::vector{a, b}).empty());
    EXPECT_TRUE(near_outline(std::vector{a, b, c, d, e}).empty());
}

TEST(ModelLine, Lines) {
    struct Case {
        const char* name;
        std::uint32_t a, b;
        std::vector<std::pair<int, int>> want;  // (row, column)
    };
    const Case cases[] = {
        {"horizontal, both ends set", pack(13, 7), pack(10, 7), {{7, 10}, {7, 11}, {7, 12}, {7, 13}}},
        {"steep: a column per row, then the bottom end", pack(0, 0), pack(3, 10),
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}}},
        {"shallow to the right: runs per row, the bottom row to the end", pack(0, 0), pack(10, 2),
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {2, 10}}},
        {"shallow to the left: the top end, then runs on the rows below", pack(10, 0), pack(0, 2),
         {{0, 10}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    };
    for (const auto& c : cases) {
        PixelLog log;
        model_line::draw_line(c.a, c.b, log.writer());
        const std::multiset<std::pair<int, int>> want(c.want.begin(), c.want.end());
        EXPECT_EQ(log.pixels, want) << c.name;
    }
    PixelLog wide;
    model_line::draw_line(pack(30, 7), pack(10, 7), wide.writer());
    EXPECT_EQ(wide.span(7), std::pair(10, 30));
    EXPECT_EQ(wide.count(), 21u);
}

TEST(ModelLine, Curves) {
    // A straight curve with controls at its thirds: eight edges drawn, the closing one not.
    PixelLog straight;
    ASSERT_TRUE(model_line::draw_curve(pack(10, 20), pack(20, 20), pack(30, 20), pack(40, 20), straight.writer()).ok());
    EXPECT_EQ(straight.rows(), std::pair(20, 20));
    EXPECT_EQ(straight.span(20), std::pair(10, 40));

    // Starting left of the view: edges wholly outside are skipped, the crossing one is
    // clipped at column 0.
    PixelLog clipped;
    ASSERT_TRUE(model_line::draw_curve(pack(-20, 20), pack(0, 20), pack(20, 20), pack(40, 20), clipped.writer()).ok());
    EXPECT_EQ(clipped.span(20), std::pair(0, 40));
    EXPECT_EQ(clipped.distinct(), 41u);
}

}  // namespace
}  // namespace orv_core::model_fill
