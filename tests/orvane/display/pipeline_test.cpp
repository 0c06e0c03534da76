#include "orvane/display/filters.hpp"
#include "orvane/display/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::display {
namespace {

// A frame whose neighbouring pixels all differ, with top bytes set so that their loss shows.
std::vector<std::uint32_t> busy_frame(std::size_t w = 320, std::size_t h = 200) {
    std::vector<std::uint32_t> frame(w * h);
    std::uint32_t state = 0x1234567;
    for (auto& p : frame) {
        state = state * 1103515245u + 12345u;
        p = state ^ (state >> 13);
    }
    return frame;
}

// Nearest sampling, drawn as letters: the source's pixels are the words 'a', 'b', ... (top
// byte set, which nearest sampling keeps) and '.' is a destination word left untouched.
struct NearestCase {
    const char* what;
    std::size_t sw, sh;        // the source, lettered row by row
    std::size_t stride, size;  // the destination
    Viewport v;
    std::vector<std::string> want;  // the destination, one text a row of `stride` words
};

std::uint32_t letter_word(char c) { return c == '.' ? 0xDEADBEEF : 0xA5000000u | static_cast<std::uint8_t>(c); }

TEST(Blit, NearestPicksTheSourcePixelBelowTheScaledPosition) {
    const NearestCase kCases[] = {
        // Columns i·3/7: 0 0 0 1 1 2 2; rows j·2/5: 0 0 0 1 1.
        {"3x2 stretched to 7x5", 3, 2, 9, 63, {1, 1, 7, 5},
         {".........", ".aaabbcc.", ".aaabbcc.", ".aaabbcc.", ".dddeeff.", ".dddeeff.", "........."}},
        // Columns i·5/2: 0 2; rows j·3/2: 0 1.
        {"5x3 shrunk to 2x2", 5, 3, 2, 4, {0, 0, 2, 2}, {"ac", "fh"}},
        // The second row would end at word 14 of 13: it is skipped whole, not cut.
        {"a row past the destination", 3, 2, 5, 13, {1, 1, 3, 2}, {".....", ".abc.", "..."}},
        {"a row whose start overflows", 1, 1, 2, 4, {0, SIZE_MAX, 1, 1}, {"..", ".."}},
        {"an empty viewport", 1, 1, 2, 4, {0, 0, 0, 1}, {"..", ".."}},
    };
    for (const NearestCase& c : kCases) {
        std::vector<std::uint32_t> src(c.sw * c.sh);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = letter_word(static_cast<char>('a' + i));
        std::vector<std::uint32_t> out(c.size, letter_word('.'));
        blit(src, c.sw, c.sh, out, c.stride, c.v, false);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i % c.stride == 0) got.emplace_back();
            got.back() += out[i] == 0xDEADBEEF ? '.' : static_cast<char>(out[i] & 0xFF);
        }
        EXPECT_EQ(got, c.want) << c.what;
        if (c.v.width > 0 && c.v.y == 1) {
            EXPECT_EQ(out[c.stride + 1], 0xA5000061u) << c.what;  // the top byte is kept
        }
    }
}

// Linear sampling, worked by hand from the 16.16 rule: a position (2d + 1)·(s·65536) / (2n)
// - 32768, clamped; each channel rounded across, then down, each step on its own.
TEST(Blit, LinearBlendsEachChannelInTwoRoundedSteps) {
    struct Case {
        const char* what;
        std::size_t sw, sh;
        std::vector<std::uint32_t> src;
        std::size_t vw, vh;
        std::vector<std::uint32_t> want;  // the viewport, row by row
    };
    const Case kCases[] = {
        // Positions 0 (clamped), 0.25, 0.75, 1 (clamped): 255·0.25 = 63.75 + 0.5 rounds to 64.
        {"two pixels stretched to four", 2, 1, {0x000000, 0xFF0000}, 4, 1, {0x000000, 0x400000, 0xBF0000, 0xFF0000}},
        // Green, blue and red in three corners, black in the fourth; the top bytes are dropped.
        // Across: 255, 191, 64, 0 (and mirrored); down: the same weights, each rounded again
        // (191·0.75 = 143.25 + 0.5 → 143; 64·0.75 = 48 + 0.5 → 48).
        {"2x2 stretched to 4x4", 2, 2, {0xAB00FF00, 0xCD0000FF, 0xEFFF0000, 0x12000000}, 4, 4,
         {0x00FF00, 0x00BF40, 0x0040BF, 0x0000FF,
          0x40BF00, 0x308F30, 0x10308F, 0x0000BF,
          0xBF4000, 0x8F3010, 0x301030, 0x000040,
          0xFF0000, 0xBF0000, 0x400000, 0x000000}},
        // Positions 0.5 and 2.5: (0 + 100 + 1) / 2 = 50.5 → 50, (200 + 255 + 1) / 2 = 228.
        {"four pixels shrunk to two", 4, 1, {0x000000, 0x640000, 0xC80000, 0xFF0000}, 2, 1, {0x320000, 0xE40000}},
        // Down a column of 0, 200, 100 at positions 0, 0.25, 0.75, 1.25, 1.75, 2: falling
        // values round toward the lower one (200 - 100·0.25 = 175, 200 - 100·0.75 = 125).
        {"three rows stretched to six", 1, 3, {0x000000, 0xC80000, 0x640000}, 1, 6,
         {0x000000, 0x320000, 0x960000, 0xAF0000, 0x7D0000, 0x640000}},
    };
    for (const Case& c : kCases) {
        std::vector<std::uint32_t> out(c.vw * c.vh, 0xDEADBEEF);
        blit(c.src, c.sw, c.sh, out, c.vw, {0, 0, c.vw, c.vh}, true);
        EXPECT_EQ(out, c.want) << c.what;
    }

    // Rows wide enough for the vector form of the blend: one column of red 200, 100 and green
    // 0, 255 stretched to 40x4 gives every row one word, at 0, 0.25, 0.75 and 1 down.
    const std::vector<std::uint32_t> column = {0xC80000, 0x64FF00};
    std::vector<std::uint32_t> out(40 * 4);
    blit(column, 1, 2, out, 40, {0, 0, 40, 4}, true);
    const std::uint32_t kRows[] = {0xC80000, 0xAF4000, 0x7DBF00, 0x64FF00};
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], kRows[i / 40]) << i;
}

TEST(Blit, LinearAtTheFrameSizeKeepsTheColours) {
    const auto src = busy_frame();
    std::vector<std::uint32_t> out(320 * 200);
    blit(src, 320, 200, out, 320, {0, 0, 320, 200}, true);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], src[i] & 0xFFFFFF) << i;
}

TEST(Compose, ClearsToBlackAndFillsTheViewport) {
    const std::vector<std::uint32_t> white(64000, 0xFFFFFF);
    std::vector<std::uint32_t> out;
    DisplaySettings fill;
    fill.fit = FitMode::FillWindow;
    compose(white, fill, 1366, 768, out);  // fills 1024 columns
    compose(white, DisplaySettings{}, 1366, 768, out);  // 960x720 at (203, 24): the bars must be black again
    ASSERT_EQ(out.size(), 1366u * 768);
    const Viewport v{203, 24, 960, 720};
    for (std::size_t y = 0; y < 768; ++y)
        for (std::size_t x = 0; x < 1366; ++x) {
            const bool inside = x >= v.x && x < v.x + v.width && y >= v.y && y < v.y + v.height;
            ASSERT_EQ(out[y * 1366 + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(Compose, AFrameNotOf320x200OrAnEmptyWindowStaysBlack) {
    std::vector<std::uint32_t> out(5, 9);
    // One word short, and the 640x480 output frame: neither is read as a 320x200 frame.
    for (const std::size_t words : {std::size_t{63999}, std::size_t{640 * 480}}) {
        compose(std::vector<std::uint32_t>(words, 0xFFFFFF), DisplaySettings{}, 640, 480, out);
        EXPECT_EQ(out, std::vector<std::uint32_t>(640 * 480, 0)) << words;
    }
    compose(std::vector<std::uint32_t>(64000, 0xFFFFFF), DisplaySettings{}, 0, 480, out);
    EXPECT_TRUE(out.empty());
}

TEST(Compose, XbrzLooksLikeNearestInEveryWindow) {
    const auto frame = busy_frame();
    DisplaySettings nearest, xbrz;
    xbrz.filter = Filter::Xbrz2x;
    for (auto [w, h] : {std::pair<std::size_t, std::size_t>{1920, 1440}, {1366, 768}, {333, 211}, {640, 400},
                        {200, 100}, {1, 1}, {1000, 3000}}) {
        for (FitMode fit : {FitMode::PixelPerfect, FitMode::FillWindow}) {
            nearest.fit = xbrz.fit = fit;
            std::vector<std::uint32_t> a, b;
            compose(frame, nearest, w, h, a);
            compose(frame, xbrz, w, h, b);
            EXPECT_TRUE(a == b) << w << "x" << h << " " << fit_name(fit);
        }
    }
}

TEST(Compose, ScanlinesFollowTheWindowRowsAcrossBars) {
    // 320x243: the 320x240 picture takes rows 1..240, so its first row is darkened, its
    // last one not, and the bar rows 0, 241 and 242 stay black.
    const std::vector<std::uint32_t> white(64000, 0xFFFFFF);
    DisplaySettings settings;
    settings.scanlines = true;
    settings.scanline_intensity = 0.5f;
    std::vector<std::uint32_t> out;
    compose(white, settings, 320, 243, out);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1 * 320 + 100], 0x7F7F7Fu);
    EXPECT_EQ(out[2 * 320 + 100], 0xFFFFFFu);
    EXPECT_EQ(out[239 * 320 + 100], 0x7F7F7Fu);
    EXPECT_EQ(out[240 * 320 + 100], 0xFFFFFFu);
    EXPECT_EQ(out[241 * 320 + 100], 0u);
    EXPECT_EQ(out[242 * 320 + 100], 0u);
    // Off, or at intensity 0, the picture is untouched.
    for (auto [on, intensity] : {std::pair{false, 0.5f}, {true, 0.0f}}) {
        settings.scanlines = on;
        settings.scanline_intensity = intensity;
        compose(white, settings, 320, 243, out);
        EXPECT_EQ(out[1 * 320 + 100], 0xFFFFFFu);
    }
}

TEST(Compose, EachFilterThroughTheViewport) {
    // A 320x200 frame, black but for one white pixel at (10, 20), shown 640x480 at scale 2.
    std::vector<std::uint32_t> frame(64000, 0);
    frame[20 * 320 + 10] = 0xFFFFFF;
    struct Case { Filter filter; std::size_t x, y; std::uint32_t want; };
    // The pixel covers columns 20..21 and rows 48..50 (row r shows frame row r·200/480).
    constexpr Case kCases[] = {
        {Filter::Nearest, 20, 48, 0xFFFFFF}, {Filter::Nearest, 21, 50, 0xFFFFFF},
        {Filter::Nearest, 22, 48, 0}, {Filter::Nearest, 20, 51, 0}, {Filter::Nearest, 19, 47, 0},
        {Filter::Xbrz2x, 20, 48, 0xFFFFFF}, {Filter::Xbrz2x, 21, 50, 0xFFFFFF}, {Filter::Xbrz2x, 22, 48, 0},
        {Filter::Scale2x, 20, 48, 0xFFFFFF}, {Filter::Scale2x, 21, 50, 0xFFFFFF}, {Filter::Scale2x, 22, 48, 0},
        // Linear: column 20 samples 9.75 (255·0.75 → 191 across), row 49 samples 20.125
        // (191·0.875 → 167 down); column 21 samples 10.25, the mirror image.
        {Filter::Linear, 20, 49, 0xA7A7A7}, {Filter::Linear, 21, 49, 0xA7A7A7}, {Filter::Linear, 18, 49, 0},
    };
    for (const Case& c : kCases) {
        DisplaySettings settings;
        settings.filter = c.filter;
        std::vector<std::uint32_t> out;
        compose(frame, settings, 640, 480, out);
        EXPECT_EQ(out[c.y * 640 + c.x], c.want) << filter_name(c.filter) << " at " << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace orvane::display

namespace orvane::filters {
namespace {

constexpr std::uint32_t A = 0xAA0000, B = 0x00BB00;

struct Pixel { std::size_t x, y; std::uint32_t colour; };

std::vector<std::uint32_t> frame_with(std::initializer_list<Pixel> pixels, std::uint32_t background = 0) {
    std::vector<std::uint32_t> frame(64000, background);
    for (const Pixel& p : pixels) frame[p.y * 320 + p.x] = p.colour;
    return frame;
}

TEST(Scale2x, FlatFrameStaysFlat) {
    const auto out = scale2x::scale2x(frame_with({}, 0x123456));
    ASSERT_EQ(out.size(), 256000u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return p == 0x123456; }));
}

TEST(Scale2x, RoundsTheStepsOfADiagonal) {
    // A line from (0, 0) down to (3, 3): each step gains a pixel on either side.
    const auto out = scale2x::scale2x(frame_with({{0, 0, A}, {1, 1, A}, {2, 2, A}, {3, 3, A}}));
    struct Case { std::size_t x, y; std::uint32_t want; };
    constexpr Case kCases[] = {
        {2, 2, A}, {3, 2, A}, {2, 3, A}, {3, 3, A},  // the pixel (1, 1): B = H, so all four stay
        {4, 3, A}, {5, 3, 0}, {4, 2, 0}, {5, 2, 0},  // (2, 1): D = H fills its bottom-left
        {3, 4, A}, {2, 4, 0}, {2, 5, 0}, {3, 5, 0},  // (1, 2): B = F fills its top-right
        {6, 6, A}, {7, 7, A},
    };
    for (const Case& c : kCases) EXPECT_EQ(out[c.y * 640 + c.x], c.want) << c.x << "," << c.y;
}

TEST(Scale2x, NeighboursBeyondTheEdgeAreThePixelItself) {
    // (0, 0) sees itself above and to the left; A to its right and below fills its
    // bottom-right quarter only.
    auto out = scale2x::scale2x(frame_with({{1, 0, A}, {0, 1, A}}));
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(out[640], 0u);
    EXPECT_EQ(out[641], A);
    // The same in the bottom-right corner (319, 199).
    out = scale2x::scale2x(frame_with({{318, 199, B}, {319, 198, B}}));
    EXPECT_EQ(out[398 * 640 + 638], B);
    EXPECT_EQ(out[398 * 640 + 639], 0u);
    EXPECT_EQ(out[399 * 640 + 638], 0u);
    EXPECT_EQ(out[399 * 640 + 639], 0u);
}

TEST(Scale2x, ComparesWholeWords) {
    // Colours that differ only in the top byte are different colours to the filter.
    const auto out = scale2x::scale2x(frame_with({{1, 0, 0x01000000}, {0, 1, 0x01000000}}));
    EXPECT_EQ(out[641], 0x01000000u);
}

TEST(Xbrz2x, DoublesEveryPixel) {
    const auto out = xbrz::xbrz_2x(frame_with({{5, 7, A}, {6, 7, B}, {319, 199, B}}));
    ASSERT_EQ(out.size(), 256000u);
    for (auto [x, y, want] : {Pixel{10, 14, A}, {11, 14, A}, {10, 15, A}, {11, 15, A}, {12, 14, B}, {13, 15, B},
                              {9, 14, 0}, {10, 13, 0}, {10, 16, 0}, {638, 398, B}, {639, 399, B}})
        EXPECT_EQ(out[y * 640 + x], want) << x << "," << y;
}

TEST(Scanlines, DarkensOddRowsByTruncation) {
    struct Case { float intensity; std::uint32_t in, odd; };
    constexpr Case kCases[] = {
        {0.5f, 0xFFFFFFFF, 0xFF7F7F7F},  // top byte kept
        {0.5f, 0x00C80100, 0x00640000},  // 200 → 100, 1 → 0
        {0.25f, 0x00FF0000, 0x00BF0000},  // 255·0.75 = 191.25
        {1.0f, 0xAB123456, 0xAB000000},
        {2.0f, 0x00FFFFFF, 0x00000000},  // the factor is clamped at 0
        {0.0f, 0x00FFFFFF, 0x00FFFFFF},
        {-1.0f, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Case& c : kCases) {
        std::vector<std::uint32_t> image(3 * 5, c.in);
        scanlines::apply_scanlines(image, 3, 5, c.intensity);
        for (std::size_t y = 0; y < 5; ++y)
            EXPECT_EQ(image[y * 3 + 2], y % 2 == 1 ? c.odd : c.in) << c.intensity << " row " << y;
    }
}

TEST(Scanlines, HalfTheRowsRoundedDown) {
    for (std::size_t h : {1u, 2u, 7u, 8u}) {
        std::vector<std::uint32_t> image(4 * h, 0xFFFFFF);
        scanlines::apply_scanlines(image, 4, h, 1.0f);
        EXPECT_EQ(static_cast<std::size_t>(std::count(image.begin(), image.end(), 0u)), 4 * (h / 2)) << h;
        EXPECT_EQ(image.back() == 0, h % 2 == 0) << h;
    }
    std::vector<std::uint32_t> empty;
    scanlines::apply_scanlines(empty, 0, 10, 1.0f);
}

}  // namespace
}  // namespace orvane::filters
