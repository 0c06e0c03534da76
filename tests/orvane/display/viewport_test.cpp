/*
 * Checks the arithmetic of the display by tables of cases: the window size asked for from scale
 * and aspect, the centred picture rectangle inside a window, and the way back from a window point
 * to a frame pixel. The three build on the same two shapes, 320x240 for Dos4x3 and 320x200 for
 * Wide, so a change to either moves numbers in every table. Windows with a zero side and points
 * outside the picture must give no value.
 */
#include "orvane/display/game_window.hpp"
#include "orvane/display/viewport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::display {
namespace {

using enum FitMode;
using enum PixelAspect;

// The size is 320x240 or 320x200 times the scale, with the scale held to 1 through 6: 0 gives the
// same size as 1, and 9 the same as 6. The fullscreen flag passes through without changing the
// size.
TEST(WindowRequest, SizeFollowsScaleAndAspect) {
    struct Case { std::uint32_t scale; PixelAspect aspect; std::size_t width, height; };
    constexpr Case kCases[] = {
        {0, Dos4x3, 320, 240}, {0, Wide, 320, 200},
        {1, Dos4x3, 320, 240}, {1, Wide, 320, 200},
        {2, Dos4x3, 640, 480}, {2, Wide, 640, 400},
        {3, Dos4x3, 960, 720}, {3, Wide, 960, 600},
        {4, Dos4x3, 1280, 960}, {4, Wide, 1280, 800},
        {5, Dos4x3, 1600, 1200}, {5, Wide, 1600, 1000},
        {6, Dos4x3, 1920, 1440}, {6, Wide, 1920, 1200},
        {9, Dos4x3, 1920, 1440}, {9, Wide, 1920, 1200},
    };
    for (const Case& c : kCases) {
        DisplaySettings settings;
        settings.scale = c.scale;
        settings.aspect = c.aspect;
        for (bool fullscreen : {false, true})
            EXPECT_EQ(window_request(settings, fullscreen), (WindowRequest{c.width, c.height, fullscreen}))
                << c.scale << " " << aspect_name(c.aspect);
    }
}

// PixelPerfect uses whole multiples while one fits: 1920x1080 allows min(6, 4) = 4, so 1280x960.
// Below 1x it fits the window as FillWindow does: 300x180 gives 240x180. Bars are half the spare
// space rounded down, so 1000x2000 Wide is 625 high with (2000 - 625) / 2 = 687 above.
TEST(Viewport, CentredPictureForEachWindow) {
    struct Case { std::size_t w, h; FitMode fit; PixelAspect aspect; Viewport want; };
    constexpr Case kCases[] = {
        {1920, 1080, PixelPerfect, Dos4x3, {320, 60, 1280, 960}},
        {1920, 1080, PixelPerfect, Wide, {160, 40, 1600, 1000}},
        {1920, 1080, FillWindow, Dos4x3, {240, 0, 1440, 1080}},
        {300, 180, PixelPerfect, Dos4x3, {30, 0, 240, 180}},
        {1366, 768, PixelPerfect, Dos4x3, {203, 24, 960, 720}},
        {1366, 768, FillWindow, Dos4x3, {171, 0, 1024, 768}},
        {1280, 800, PixelPerfect, Wide, {0, 0, 1280, 800}},
        {200, 100, PixelPerfect, Dos4x3, {33, 0, 133, 100}},
        {1920, 1440, PixelPerfect, Dos4x3, {0, 0, 1920, 1440}},
        {1000, 2000, FillWindow, Wide, {0, 687, 1000, 625}},  // taller than wide: bars above and below
        {1, 1, PixelPerfect, Dos4x3, {0, 0, 1, 1}},            // a height that came out 0 is 1
    };
    for (const Case& c : kCases)
        EXPECT_EQ(viewport(c.fit, c.aspect, c.w, c.h), c.want) << c.w << "x" << c.h << " " << fit_name(c.fit) << " "
                                                               << aspect_name(c.aspect);
    EXPECT_EQ(viewport(PixelPerfect, Dos4x3, 0, 480), std::nullopt);
    EXPECT_EQ(viewport(FillWindow, Wide, 640, 0), std::nullopt);
}

// The window point loses its fraction before it is scaled: 64.8 becomes 64, and (64 - 60) * 200 /
// 960 rounds down to row 0. The same step turns -0.5 into 0, which is inside a picture that starts
// at 0, while -1 stays outside.
TEST(LogicalPoint, MapsTheViewportOntoTheFrame) {
    DisplaySettings dos;  // dos-4:3, pixel-perfect: 1920x1080 shows 1280x960 at (320, 60)
    DisplaySettings wide;
    wide.aspect = Wide;   // 1280x800 fills the window
    using Point = std::optional<std::pair<std::int32_t, std::int32_t>>;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case { const DisplaySettings* settings; std::size_t w, h; float x, y; Point want; };
    // Not constexpr, because the cases hold the addresses of two local settings objects.
    const Case kCases[] = {
        {&dos, 1920, 1080, 320, 60, std::pair{0, 0}},          // top-left pixel
        {&dos, 1920, 1080, 1599, 1019, std::pair{319, 199}},   // last column and row
        {&dos, 1920, 1080, 1599.9f, 1019.9f, std::pair{319, 199}},
        {&dos, 1920, 1080, 319, 60, std::nullopt},             // one left of the picture
        {&dos, 1920, 1080, 320, 59, std::nullopt},             // one above it
        {&dos, 1920, 1080, 1600, 500, std::nullopt},           // one right of it
        {&dos, 1920, 1080, 800, 1020, std::nullopt},           // one below it
        {&dos, 1920, 1080, 960, 540, std::pair{160, 100}},     // centre
        {&dos, 1920, 1080, 324, 64.8f, std::pair{1, 0}},       // 200 rows over 240 units: row 0 is 4.8 pixels high
        {&dos, 1920, 1080, kNaN, 500, std::nullopt},           // not-a-number counts as 0
        {&dos, 1920, 1080, 1e30f, 500, std::nullopt},
        {&wide, 1280, 800, -0.5f, -0.9f, std::pair{0, 0}},     // truncation toward zero
        {&wide, 1280, 800, -1, 0, std::nullopt},
        {&wide, 1280, 800, 1279, 799, std::pair{319, 199}},
        {&dos, 0, 1080, 10, 10, std::nullopt},
        {&dos, 1920, 0, 10, 10, std::nullopt},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(logical_point(*c.settings, c.w, c.h, c.x, c.y), c.want) << c.w << "x" << c.h << " at " << c.x << ","
                                                                          << c.y;
}

}  // namespace
}  // namespace orvane::display
