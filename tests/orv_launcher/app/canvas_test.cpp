/*
 * Checks the geometry that places a 1536 by 1024 canvas in a launcher window: the zoom that fits
 * it, the origin that centres it and the strips left over around it. Zoom changes pass through a
 * small dead band. The functions are called on plain numbers, so no window is opened.
 */
#include "orv_launcher/app/canvas.hpp"

#include <gtest/gtest.h>

namespace orv_launcher {
namespace {

TEST(LauncherCanvas, FitsTheWindowBoundedBelowAt03) {
    struct Case {
        float width, height, zoom;
    };
    const Case cases[] = {
        {1536, 1024, 1.0f}, {1152, 768, 0.75f}, {768, 512, 0.5f},
        {3072, 1024, 1.0f}, {300, 200, 0.3f},   {1920, 640, 0.625f},
    };
    // The tighter side decides: 1920x640 gives 1.25 by width and 0.625 by height, so 0.625.
    // 300x200 would give about 0.195 and is held at 0.3.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(fit_zoom(c.width, c.height), c.zoom) << c.width << "x" << c.height;
}

TEST(LauncherCanvas, CentredWithEqualMargins) {
    // 3072 x 1024 at zoom 1: 768 points empty on either side.
    const ImVec2 origin = canvas_origin({{0, 0}, {3072, 1024}});
    EXPECT_FLOAT_EQ(origin.x, 768);
    EXPECT_FLOAT_EQ(origin.y, 0);
    EXPECT_FLOAT_EQ(3072 - (origin.x + kCanvasWidth), 768);
}

TEST(LauncherCanvas, MarginsAreThePanelOutsideTheCanvas) {
    auto area = [](const std::vector<draw::Rect>& rects) {
        float sum = 0;
        for (const draw::Rect& r : rects) sum += r.width() * r.height();
        return sum;
    };
    EXPECT_TRUE(canvas_margins({{0, 0}, {1536, 1024}}).empty());
    const auto wide = canvas_margins({{0, 0}, {3072, 1024}});
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_FLOAT_EQ(wide[0].max.x, 768);
    EXPECT_FLOAT_EQ(wide[1].min.x, 768 + kCanvasWidth);
    EXPECT_FLOAT_EQ(area(wide), 1536 * 1024);
    EXPECT_FLOAT_EQ(area(canvas_margins({{0, 0}, {1536, 1224}})), 1536 * 200);
    // A panel smaller than the canvas (the zoom held at 0.3): nothing left to fill.
    EXPECT_TRUE(canvas_margins({{0, 0}, {1000, 600}}).empty());
}

TEST(LauncherCanvas, SmallZoomMovesAreIgnored) {
    // A step of 0.0005 gives no value, while 0.002 in either direction yields the new zoom.
    EXPECT_FALSE(zoom_change(0.75f, 0.7505f));
    EXPECT_FALSE(zoom_change(0.75f, 0.75f));
    ASSERT_TRUE(zoom_change(0.75f, 0.752f));
    EXPECT_FLOAT_EQ(*zoom_change(0.75f, 0.752f), 0.752f);
    EXPECT_TRUE(zoom_change(0.75f, 0.748f));
}

}  // namespace
}  // namespace orv_launcher
