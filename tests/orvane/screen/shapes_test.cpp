// The model front's shapes painted into the screen's RGB frame.
#include "orvane/screen/screen.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/model_viewer/screen_text.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orvane::screen {
namespace {

namespace fx = orv_test::model_viewer;
namespace mv = orvane::model_viewer;
using Bytes = std::vector<std::uint8_t>;

// painted() takes a pixel for drawn when it differs from this word, so a shape in this very colour
// would pass for nothing drawn.
constexpr std::uint32_t kBlank = 0xABCDEF;
constexpr mv::Rgb kRed{255, 0, 0};
// kRed as the frame stores it, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
constexpr std::uint32_t kRedWord = 0xFF0000;

// A model front whose texture set holds texture 5: 64 texels wide, the left half texel 1
// and the right half texel 2 (transparent when asked), and texture 6: every texel 7.
mv::ModelViewer viewer(bool transparent = false) {
    mv::ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}})}));
    std::vector<std::optional<textures::Bitmap>> bitmaps(textures::kBitmapCount);
    Bytes halves(64 * 64);
    // i % 64 is the texel's column, so 0 to 31 are the left half. When transparent is set, the
    // left half turns from 1 to 0 and the right half stays 2, which lets one row show both a
    // skipped and a drawn texel.
    for (std::size_t i = 0; i < halves.size(); ++i) halves[i] = (i % 64) < 32 ? (transparent ? 0 : 1) : 2;
    // Slots other than 5 and 6 stay empty; TexturedFaces uses code 7 as a texture that does not
    // exist.
    bitmaps[5] = textures::Bitmap{halves, 64, transparent};
    bitmaps[6] = textures::Bitmap{Bytes(64 * 64, 7), 64, false};
    v.textures = textures::TextureSet(std::move(bitmaps), std::nullopt, std::nullopt);
    return v;
}

// Paints onto a fresh blank frame, so nothing carries over between calls. Heights above 158 tell
// the shapes that stop at row 157 from those that go on below it.
Screen paint(const std::vector<mv::Shape>& shapes, std::int32_t height = 158, const mv::ModelViewer& v = viewer()) {
    Screen s = fx::code_font_screen(kBlank);
    s.draw_shapes_in(v, shapes, height);
    return s;
}

// Row-major index without a bounds check: x = 320 would read column 0 of the next row.
std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

// Looks through the whole 320 x 200 frame and not just rows 0 to 157, so paint that strays below
// the view shows up too.
std::set<std::pair<int, int>> painted(const Screen& s) {
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < 64000; ++i)
        if (s.rgb[static_cast<std::size_t>(i)] != kBlank) out.insert({i % 320, i / 320});
    return out;
}

// Does not check that there is one colour for each point; the "two colours" case needs such a
// mismatch to get through.
mv::Shape shaded(std::vector<mv::Point> points, std::vector<mv::Rgb> colours) {
    return {mv::Shape::Shaded{std::move(points), std::move(colours)}};
}

TEST(DrawShapes, ShadedTriangles) {
    // Pixel (2, 3), centre (2.5, 3.5), has the weights 0.4, 0.25 and 0.35.
    const Screen s = paint({shaded({{0, 0}, {10, 0}, {0, 10}}, {{200, 0, 0}, {0, 100, 0}, {0, 0, 50}})});
    // Each channel is the weighted sum of the corners: 200 x 0.4 = 80 (0x50), 100 x 0.25 = 25
    // (0x19) and 50 x 0.35 = 17.5, which becomes 18 (0x12).
    EXPECT_EQ(at(s, 2, 3), 0x501912u);  // blue 17.5 rounds away from zero
    EXPECT_EQ(at(s, 9, 9), kBlank);      // outside the hypotenuse
    struct Case {
        const char* what;
        mv::Shape shape;
    };
    // Shapes that must leave the frame as it was: no area, a point or colour count other than
    // three, or no column inside the view.
    const Case kCases[] = {
        {"collinear", shaded({{0, 0}, {10, 10}, {20, 20}}, {kRed, kRed, kRed})},
        {"four points", shaded({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {kRed, kRed, kRed, kRed})},
        {"two colours", shaded({{0, 0}, {10, 0}, {0, 10}}, {kRed, kRed})},
        {"wholly left of the view", shaded({{-30, 0}, {-10, 0}, {-30, 10}}, {kRed, kRed, kRed})},
    };
    for (const Case& c : kCases) EXPECT_TRUE(painted(paint({c.shape})).empty()) << c.what;
    // Rows stop at 157 whatever the height.
    const Screen low = paint({shaded({{0, 150}, {100, 150}, {0, 199}}, {kRed, kRed, kRed})}, 200);
    // At column 1 the triangle covers rows 157 and 158 alike, so the differing results come from
    // the row limit and not from its slanted side.
    EXPECT_EQ(at(low, 1, 157), kRedWord);
    EXPECT_EQ(at(low, 1, 158), kBlank);
}

TEST(DrawShapes, FacesOutlinesPolygonsAndPixels) {
    // First and last painted row. An empty frame gives {999, -1}, which matches none of the
    // expected pairs, so a shape that vanishes fails.
    const auto rows = [](const Screen& s) {
        int lo = 999, hi = -1;
        for (const auto& [x, y] : painted(s)) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return std::pair{lo, hi};
    };
    // A face is drawn with three or four points, as the next two checks show; five points draw
    // nothing.
    EXPECT_TRUE(painted(paint({{mv::Shape::Face{{{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}}, kRed}}})).empty());
    EXPECT_EQ(rows(paint({{mv::Shape::Face{{{0, 0}, {10, 0}, {0, 10}}, kRed}}})), (std::pair{0, 9}));
    EXPECT_EQ(rows(paint({{mv::Shape::Face{{{0, 150}, {10, 150}, {10, 190}, {0, 190}}, kRed}}}, 200)),
              (std::pair{150, 157}));
    const mv::Shape outline{mv::Shape::Outline{{{mv::Point16{0, 150}, mv::Point16{20, 150}},
                                                {mv::Point16{20, 150}, mv::Point16{20, 190}},
                                                {mv::Point16{20, 190}, mv::Point16{0, 190}},
                                                {mv::Point16{0, 190}, mv::Point16{0, 150}}},
                                               kRed}};
    EXPECT_EQ(rows(paint({outline}, 200)), (std::pair{150, 157}));
    // The smaller of the height and 158 sets the limit: height 155 ends at row 154, while height
    // 200 above still ends at row 157.
    EXPECT_EQ(rows(paint({outline}, 155)), (std::pair{150, 154}));
    EXPECT_EQ(rows(paint({{mv::Shape::Polygon{{{0, 150}, {20, 150}, {20, 190}, {0, 190}}, kRed}}}, 200)),
              (std::pair{150, 157}));
    // Comparing the exact set also catches wrapping: without a column check, (320, 5) would land
    // on (0, 6) and (-1, 5) on (319, 4) in the row-major frame.
    EXPECT_EQ(painted(paint({{mv::Shape::Pixel{{3, 157}, kRed}}, {mv::Shape::Pixel{{3, 158}, kRed}},
                            {mv::Shape::Pixel{{320, 5}, kRed}}, {mv::Shape::Pixel{{-1, 5}, kRed}}},
                           200)),
              (std::set<std::pair<int, int>>{{3, 157}}));
}

TEST(DrawShapes, Lines) {
    // Ends outside the view: stepped here, kept to the view.
    const Screen across = paint({{mv::Shape::Line{{-10, 50}, {400, 50}, kRed}}});
    const auto pixels = painted(across);
    EXPECT_EQ(pixels.size(), 320u);
    EXPECT_TRUE(pixels.count({0, 50}) && pixels.count({319, 50}));
    // 5,000 pixels apart: 4,096 positions, of which those from column 0 on show.
    const Screen far = paint({{mv::Shape::Line{{-4000, 20}, {1000, 20}, kRed}}});
    const auto far_pixels = painted(far);
    // The 4,096 positions run from -4000 to -4000 + 4095 = 95, so columns 0 to 95 are painted, 96
    // in number.
    EXPECT_EQ(far_pixels.size(), 96u);
    EXPECT_TRUE(far_pixels.count({95, 20}));
    EXPECT_FALSE(far_pixels.count({96, 20}));
    // Both ends inside rows 0..height-1: the line rasteriser, also below the view.
    EXPECT_TRUE(painted(paint({{mv::Shape::Line{{10, 170}, {30, 190}, kRed}}}, 200)).count({30, 190}));
    // The same line with height 158 has both ends below the last row and leaves no pixel.
    EXPECT_TRUE(painted(paint({{mv::Shape::Line{{10, 170}, {30, 190}, kRed}}}, 158)).empty());
}

TEST(DrawShapes, RunsAndCurves) {
    // A run is x, y and length. {-2, 5, 4} covers columns -2 to 1 and keeps 0 and 1; {318, 6, 5}
    // keeps 318 and 319. Lengths 0 and -3 draw nothing.
    const mv::Shape runs{mv::Shape::Runs{{{-2, 5, 4}, {318, 6, 5}, {10, 180, 2}, {10, 7, 0}, {10, 8, -3}}, kRed}};
    EXPECT_EQ(painted(paint({runs}, 200)),
              (std::set<std::pair<int, int>>{{0, 5}, {1, 5}, {318, 6}, {319, 6}, {10, 180}, {11, 180}}));
    // Row 180 is now beyond the height, which leaves two pixels from each of the first two runs.
    EXPECT_EQ(painted(paint({runs}, 158)).size(), 4u);
    const mv::Shape curve{mv::Shape::Curve{{mv::Point16{10, 10}, mv::Point16{20, 0}, mv::Point16{30, 20}, mv::Point16{40, 10}},
                                           kRed}};
    const auto drawn = painted(paint({curve}));
    EXPECT_TRUE(drawn.count({10, 10}));
    // The ends lie 30 columns apart, so more than 25 distinct pixels rule out a curve drawn as
    // just its four points.
    EXPECT_GT(drawn.size(), 25u);
}

TEST(DrawShapes, Texts) {
    struct Case {
        const char* what;
        mv::Shape::Text text;
        // Where to read the text back. It differs from the text's own position in the negative x
        // case alone, which looks at column 7 instead of -1.
        std::int32_t read_x, read_y;
        std::string want;
    };
    // The height stays at 158 here, yet the text at y 195 is expected: texts are not held to the
    // rows of the view.
    const Case kCases[] = {
        {"a text", {{'A', 'B'}, 10, 20}, 10, 20, "AB"},
        {"byte 10 skipped without a gap", {{'A', 10, 'B'}, 10, 20}, 10, 20, "AB"},
        {"below the view", {{'C'}, 10, 195}, 10, 195, "C"},
        {"a pen past 315", {{'A'}, 316, 20}, 316, 20, ""},
        {"a negative x", {{'A'}, -1, 20}, 7, 20, ""},
    };
    for (const Case& c : kCases) {
        const Screen s = paint({{c.text}});
        EXPECT_EQ(fx::read_text(s, c.read_x, c.read_y, 15), c.want) << c.what;
    }
    EXPECT_TRUE(painted(paint({{mv::Shape::Text{{}, 10, 20}}})).empty());
    EXPECT_TRUE(painted(paint({{mv::Shape::Text{{'A'}, 10, -1}}})).empty());
}

TEST(DrawShapes, TexturedFaces) {
    // A texel is an index into this list: 1 gives red 10 (0x0A0000) and 2 gives green 20
    // (0x001400).
    const std::vector<mv::Rgb> palette = {{0, 0, 0}, {10, 0, 0}, {0, 20, 0}};
    // Without coordinates a triangle's corners take texels (0, 0), (63, 0) and (0, 63):
    // its left part shows texel 1, its right part texel 2.
    const mv::Textured triangle{{{10, 10}, {73, 10}, {10, 73}}, palette, 5};
    const Screen s = paint({{mv::Shape::TexturedFace{triangle}}});
    EXPECT_EQ(at(s, 12, 12), 0x0A0000u);
    // 63 pixels carry 63 texel steps, so column 60 is about texel 50, in the right half, while
    // column 12 is about texel 2, in the left.
    EXPECT_EQ(at(s, 60, 12), 0x001400u);
    EXPECT_EQ(at(s, 12, 60), 0x0A0000u);

    // Given coordinates, the quad maps as told: here flipped left to right.
    const mv::Shape mapped{mv::Shape::MappedFace{{{{10, 10}, {74, 10}, {74, 74}, {10, 74}}, palette, 5},
                                                 {{63, 0}, {0, 0}, {0, 63}, {63, 63}}}};
    const Screen m = paint({mapped});
    // The coordinates fall from 63 to 0 across 64 pixels, so column 12 takes a texel near 61 and
    // column 70 one near 3.
    EXPECT_EQ(at(m, 12, 12), 0x001400u);
    EXPECT_EQ(at(m, 70, 12), 0x0A0000u);

    // Transparent texels show the frame; a texel past the palette is black; a missing
    // texture draws nothing.
    const Screen clear = paint({{mv::Shape::TexturedFace{triangle}}}, 158, viewer(true));
    EXPECT_EQ(at(clear, 12, 12), kBlank);
    EXPECT_EQ(at(clear, 60, 12), 0x001400u);
    // The six entries are indices 0 to 5, and the texels of texture 6 are 7. The entries are
    // white, so an index clamped or wrapped into the list would show as white instead of black.
    const mv::Textured ramp{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, std::vector<mv::Rgb>(6, {255, 255, 255}), 6};
    EXPECT_EQ(at(paint({{mv::Shape::ThrusterFlame{ramp}}}), 20, 20), 0u);
    mv::Textured missing = ramp;
    missing.code = 7;
    EXPECT_TRUE(painted(paint({{mv::Shape::TexturedFace{missing}}})).empty());
    // Back to a texture that exists, so that the two points left after the pops are the sole
    // reason for drawing nothing.
    missing.code = 5;
    missing.points.pop_back();
    missing.points.pop_back();
    EXPECT_TRUE(painted(paint({{mv::Shape::TexturedFace{missing}}})).empty());
}

TEST(DrawShapes, LaterShapesPaintOverEarlier) {
    const Screen s = paint({{mv::Shape::Pixel{{5, 5}, kRed}}, {mv::Shape::Pixel{{5, 5}, {0, 0, 9}}}});
    // Blue 9 is the word 0x000009, from the second shape: the vector's order is the painting
    // order.
    EXPECT_EQ(at(s, 5, 5), 9u);
}

}  // namespace
}  // namespace orvane::screen
