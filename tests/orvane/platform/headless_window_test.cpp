#include "orvane/platform/headless_window.hpp"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

TEST(HeadlessWindow, ScriptedInputOneStatePerUpdate) {
    HeadlessWindow window(4, 2);
    InputState first, second;
    first.keys_down = {input::WindowKey::A};
    second.left = true;
    window.script(first);
    window.script(second);
    EXPECT_EQ(window.input(), InputState{});
    // A buffer with a stride wider than its rows: the window keeps it packed.
    const std::vector<std::uint32_t> pixels = {1, 2, 3, 4, 99, 5, 6, 7, 8};
    ASSERT_TRUE(window.update(pixels, 4, 2, 5).ok());
    EXPECT_EQ(window.input(), first);
    EXPECT_EQ(window.shown(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(window.update(pixels, 4, 2, 5).ok());
    EXPECT_EQ(window.input(), second);
    ASSERT_TRUE(window.update(pixels, 4, 2, 5).ok());
    EXPECT_EQ(window.input(), InputState{});
    EXPECT_EQ(window.updates(), 3u);
    EXPECT_FALSE(window.update(pixels, 4, 2, 3).ok());  // stride narrower than a row
}

}  // namespace
}  // namespace orvane::platform
