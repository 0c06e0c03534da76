#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model_execute.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/render/model_program.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
namespace fx = orv_test::model_viewer;
namespace render = orv_test::render;

TEST(GameOverScene, CameraByCounter) {
    struct Case {
        std::int64_t counter;
        double distance;
        std::uint16_t angle;
    };
    constexpr Case kCases[] = {
        {0, 35'000, 0},
        {35'000, 35'000, 17'500},
        {35'001, 35'001, 17'500},
        {40'000, 40'000, 20'000},
        {131'074, 131'074, 1},              // half the counter, wrapped to 16 bits
        {-2, 35'000, 0xFFFF},               // halved as an unsigned word
        {std::numeric_limits<std::int64_t>::max(), 9.223372036854775807e18, 0xFFFF},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Screen::game_over_camera(c.counter), (Screen::GameOverCamera{c.distance, c.angle})) << c.counter;
}

// Model 172 calls model 173 at the origin: a white triangle at scale 8, 254 units to a
// side before scaling, which covers most of the view from 35,000 units away (the game-over
// scene's scale key 0 would shrink the calling model's own points to nothing).
model_viewer::ModelViewer tombstone_front() {
    fx::TestModel outer = fx::triangle_model(172, 0xFFF, {{{0, 1}, {1, -1}, {-1, -1}}});
    render::ModelAsm program;
    render::program::child(program, 173, 0, 0).end();
    outer.program = program.bytes();
    fx::TestModel inner = fx::triangle_model(173, 0xFFF, {{{0, 127}, {127, -127}, {-127, -127}}});
    inner.scale = 8;
    auto assets = fx::front_assets({outer, inner});
    assets.push_back(fx::descriptors_asset());
    return fx::viewer_of(assets);
}

// The columns of row y that are not black.
int lit(const Screen& s, int y) {
    int n = 0;
    for (int x = 0; x < 320; ++x) n += s.rgb[static_cast<std::size_t>(y * 320 + x)] != 0;
    return n;
}

TEST(GameOverScene, FullScreenModelRecedes) {
    model_viewer::ModelViewer front = tombstone_front();
    // Counters 0 and 131,072 turn the model by the same angle (0 as a 16-bit word).
    Screen near = fixture::coded_screen();
    std::fill(near.rgb.begin(), near.rgb.end(), 0x123456u);
    ASSERT_TRUE(near.draw_game_over(front, 172, 0).ok());
    Screen far = fixture::coded_screen();
    ASSERT_TRUE(far.draw_game_over(front, 172, 131'072).ok());

    EXPECT_EQ(orv_core::model_execute::view_height(), 158);
    // Black around the model, the console rows too.
    EXPECT_EQ(near.rgb[0], 0u);
    EXPECT_EQ(fixture::count(near.rgb, 0u, {0, 158, 319, 199}), 320u * 42u);
    EXPECT_GT(lit(near, 100), lit(far, 100));
    EXPECT_GT(lit(far, 100), 0);
    // The output frame is the expansion of the whole frame.
    for (int r : {0, 240, 479})
        for (int c : {0, 320, 639})
            EXPECT_EQ(near.output[static_cast<std::size_t>(r * 640 + c)],
                      near.rgb[static_cast<std::size_t>(r * 200 / 480 * 320 + c / 2)]);
}

TEST(GameOverScene, RenderErrorIsPassedUp) {
    model_viewer::ModelViewer front = tombstone_front();
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), 0x123456u);
    const auto drawn = s.draw_game_over(front, 400, 0);
    ASSERT_FALSE(drawn.ok());
    EXPECT_FALSE(drawn.error().text.empty());
    EXPECT_EQ(fixture::count(s.rgb, 0u), 64'000u);  // cleared before the model
    EXPECT_EQ(orv_core::model_execute::view_height(), 158);
}

}  // namespace
}  // namespace orvane::screen
