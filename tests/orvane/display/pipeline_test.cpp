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

// The blit written straight from its definition, one destination pixel at a time.
void reference_blit(const std::vector<std::uint32_t>& src, std::size_t sw, std::size_t sh,
                    std::vector<std::uint32_t>& dst, std::size_t stride, const Viewport& v, bool linear) {
    for (std::size_t j = 0; j < v.height; ++j) {
        const std::size_t start = (v.y + j) * stride + v.x;
        if (start + v.width > dst.size()) continue;
        for (std::size_t i = 0; i < v.width; ++i) {
            if (!linear) {
                dst[start + i] = src[(j * sh / v.height) * sw + i * sw / v.width];
                continue;
            }
            const std::int64_t p = std::clamp<std::int64_t>(
                static_cast<std::int64_t>(2 * j + 1) * static_cast<std::int64_t>(sh * 65536) /
                        static_cast<std::int64_t>(2 * v.height) - 32768,
                0, static_cast<std::int64_t>(sh - 1) * 65536);
            const std::int64_t q = std::clamp<std::int64_t>(
                static_cast<std::int64_t>(2 * i + 1) * static_cast<std::int64_t>(sw * 65536) /
                        static_cast<std::int64_t>(2 * v.width) - 32768,
                0, static_cast<std::int64_t>(sw - 1) * 65536);
            const std::size_t r0 = static_cast<std::size_t>(p / 65536), r1 = std::min(r0 + 1, sh - 1);
            const std::size_t c0 = static_cast<std::size_t>(q / 65536), c1 = std::min(c0 + 1, sw - 1);
            const std::uint32_t fy = static_cast<std::uint32_t>(p % 65536), fx = static_cast<std::uint32_t>(q % 65536);
            std::uint32_t word = 0;
            for (int shift : {16, 8, 0}) {
                const std::uint32_t a = src[r0 * sw + c0] >> shift & 0xFF, b = src[r0 * sw + c1] >> shift & 0xFF;
                const std::uint32_t c = src[r1 * sw + c0] >> shift & 0xFF, d = src[r1 * sw + c1] >> shift & 0xFF;
                const std::uint32_t top = ((a * (65536 - fx) + b * fx + 32768) / 65536) & 0xFF;
                const std::uint32_t bottom = ((c * (65536 - fx) + d * fx + 32768) / 65536) & 0xFF;
                const std::uint32_t value = ((top * (65536 - fy) + bottom * fy + 32768) / 65536) & 0xFF;
                word |= value << shift;
            }
            dst[start + i] = word;
        }
    }
}

TEST(Blit, SameWordsAsTheDirectForm) {
    struct Case { std::size_t sw, sh, stride, rows; Viewport v; };
    constexpr Case kCases[] = {
        {320, 200, 320, 200, {0, 0, 320, 200}},
        {320, 200, 1920, 1440, {0, 0, 1920, 1440}},
        {320, 200, 1366, 768, {203, 24, 960, 720}},
        {320, 200, 1366, 768, {171, 0, 1024, 768}},
        {320, 200, 401, 300, {7, 3, 333, 217}},
        {320, 200, 150, 60, {10, 5, 100, 50}},  // shrinking
        {320, 200, 3, 3, {1, 1, 1, 1}},
        {640, 400, 1920, 1440, {0, 0, 1920, 1440}},
        {640, 400, 700, 500, {13, 17, 641, 401}},
        {1, 1, 50, 50, {2, 2, 40, 40}},
    };
    for (const Case& c : kCases) {
        const auto src = busy_frame(c.sw, c.sh);
        for (bool linear : {false, true}) {
            std::vector<std::uint32_t> want(c.stride * c.rows, 0xDEADBEEF), got = want;
            reference_blit(src, c.sw, c.sh, want, c.stride, c.v, linear);
            blit(src, c.sw, c.sh, got, c.stride, c.v, linear);
            EXPECT_TRUE(got == want) << c.sw << "x" << c.sh << " into " << c.v.width << "x" << c.v.height
                                     << (linear ? " linear" : " nearest");
        }
    }
}

TEST(Blit, RowsBeyondTheDestinationAreSkippedWhole) {
    const auto src = busy_frame();
    // 10 rows of 20 words less one: the viewport's last row (window row 9) would end past it.
    std::vector<std::uint32_t> got(20 * 10 - 1, 7), want = got;
    reference_blit(src, 320, 200, want, 20, {5, 2, 15, 8}, false);
    blit(src, 320, 200, got, 20, {5, 2, 15, 8}, false);
    EXPECT_TRUE(got == want);
    EXPECT_EQ(got[9 * 20 + 5], 7u);
    EXPECT_EQ(got[8 * 20 + 5], src[(6 * 200 / 8) * 320]);
}

TEST(Blit, LinearAtTheFrameSizeKeepsTheColours) {
    const auto src = busy_frame();
    std::vector<std::uint32_t> out(320 * 200);
    blit(src, 320, 200, out, 320, {0, 0, 320, 200}, true);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], src[i] & 0xFFFFFF) << i;
}

TEST(Blit, LinearRoundsEachStep) {
    // Two pixels, 0 and 255 in red, stretched to four: the outer ones clamp to the ends,
    // the inner ones sit a quarter of the way between (255/4 = 63.75 and 191.25).
    const std::vector<std::uint32_t> src = {0x000000, 0xFF0000};
    std::vector<std::uint32_t> out(4);
    blit(src, 2, 1, out, 4, {0, 0, 4, 1}, true);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0x000000, 0x400000, 0xBF0000, 0xFF0000}));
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

TEST(Compose, ShortFrameOrEmptyWindowStaysBlack) {
    std::vector<std::uint32_t> out(5, 9);
    compose(std::vector<std::uint32_t>(63999, 0xFFFFFF), DisplaySettings{}, 640, 480, out);
    EXPECT_EQ(out, std::vector<std::uint32_t>(640 * 480, 0));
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
