/*
 * Checks how a 320x200 frame reaches a window, and how the game window is opened, with
 * HeadlessWindow in place of a display. The presenting tests take a GameWindow and a raw pointer
 * to the headless window inside it: the Presenter draws through the first, and the second resizes
 * the window, makes its next update fail, or reads back what was shown. A Presenter keeps the last
 * size and viewport between calls, so several tests present one good frame and then check what a
 * later call changes. The opening tests pass make_headless to open_window as its window factory.
 */
#include "orv_core/base/format.hpp"
#include "orvane/display/pipeline.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/headless_window.hpp"

#include <gtest/gtest.h>

namespace orvane::display {
namespace {

using platform::HeadlessWindow;

// The window owns the HeadlessWindow that the raw pointer names, so the pointer is good only while
// this GameWindow, or one moved from it, lives.
struct Opened {
    GameWindow window;
    HeadlessWindow* headless;
};

Opened headless(std::size_t w, std::size_t h) {
    auto owned = std::make_unique<HeadlessWindow>(w, h);
    // Taken before the move, since the unique_ptr is empty afterwards. The object itself stays
    // where it is on the heap, so the pointer holds.
    HeadlessWindow* raw = owned.get();
    return {GameWindow(std::move(owned)), raw};
}

std::vector<std::uint32_t> gradient() {
    std::vector<std::uint32_t> frame(64000);
    // The words are all different, the last being 63,999 * 263 = 16,831,737, so a shifted or
    // swapped pixel shows up when images are compared.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 263);
    return frame;
}

TEST(Presenter, ShowsTheComposedImageAndRemembersTheViewport) {
    auto [window, shown] = headless(1366, 768);
    DisplaySettings settings;
    settings.filter = Filter::Linear;
    settings.scanlines = true;
    Presenter presenter;
    EXPECT_EQ(presenter.last_viewport(), std::nullopt);
    const auto frame = gradient();
    auto result = presenter.present(window, frame, settings);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(*result);
    std::vector<std::uint32_t> want;
    compose(frame, settings, 1366, 768, want);
    EXPECT_TRUE(shown->shown() == want);
    EXPECT_EQ(shown->shown_width(), 1366u);
    EXPECT_EQ(presenter.window_width(), 1366u);
    EXPECT_EQ(presenter.window_height(), 768u);
    // Pixel-perfect at 4:3 takes the largest whole multiple of 320x240 that fits: 768 / 240 gives
    // 3, so 960x720, with bars of (1366 - 960) / 2 = 203 and (768 - 720) / 2 = 24.
    EXPECT_EQ(presenter.last_viewport(), (Viewport{203, 24, 960, 720}));

    // After the window is opened anew the caller drops the old viewport; the next present
    // works it out for the new size.
    presenter.forget_viewport();
    EXPECT_EQ(presenter.last_viewport(), std::nullopt);
    shown->resize(640, 480);
    ASSERT_TRUE(presenter.present(window, frame, settings).ok());
    EXPECT_EQ(presenter.last_viewport(), (Viewport{0, 0, 640, 480}));
    EXPECT_EQ(shown->shown().size(), 640u * 480);
}

TEST(Presenter, ZeroSizedWindowShowsNothing) {
    auto [window, shown] = headless(640, 480);
    Presenter presenter;
    ASSERT_TRUE(presenter.present(window, gradient(), DisplaySettings{}).ok());
    for (auto [w, h] : {std::pair<std::size_t, std::size_t>{0, 480}, {640, 0}}) {
        shown->resize(w, h);
        // A window with no area is a success holding false, not an error. The update count, size
        // and viewport checked below must still be those of the 640x480 present.
        auto result = presenter.present(window, gradient(), DisplaySettings{});
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(*result);
    }
    EXPECT_EQ(shown->updates(), 1u);
    EXPECT_EQ(presenter.window_width(), 640u);
    EXPECT_EQ(presenter.last_viewport(), (Viewport{0, 0, 640, 480}));
}

TEST(Presenter, RefusedUpdateIsReported) {
    auto [window, shown] = headless(320, 200);
    shown->fail_next_update("the display went away");
    Presenter presenter;
    auto result = presenter.present(window, gradient(), DisplaySettings{});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "Window update: the display went away");
    EXPECT_EQ(presenter.window_width(), 320u);
    // The size and viewport are stored even though the update failed. A 320x200 window is too low
    // for 320x240, so the picture shrinks to the height: 200 * 4 / 3 = 266 wide, with a bar of
    // (320 - 266) / 2 = 27.
    EXPECT_EQ(presenter.last_viewport(), (Viewport{27, 0, 266, 200}));
}

TEST(Presenter, OnlyA320x200FrameIsPresented) {
    auto [window, shown] = headless(640, 480);
    Presenter presenter;
    std::size_t seen = 0;
    presenter.on_shown([&](GameWindow& w) {
        EXPECT_EQ(&w, &window);
        ++seen;
    });
    ASSERT_TRUE(presenter.present(window, gradient(), DisplaySettings{}).ok());
    EXPECT_EQ(seen, 1u);
    const std::vector<std::uint32_t> before = shown->shown();
    // The screen's 640x480 output frame (the old mistake), a frame one word short, none.
    for (const std::size_t words : {std::size_t{640 * 480}, std::size_t{63999}, std::size_t{0}}) {
        const std::vector<std::uint32_t> wrong(words, 0xFFFFFF);
        // The new size makes a wrongly stored width or viewport differ from the 640x480 values
        // checked after the loop.
        shown->resize(1280, 960);
        auto result = presenter.present(window, wrong, DisplaySettings{});
        ASSERT_FALSE(result.ok()) << words;
        EXPECT_EQ(result.error().text,
                  orv_core::format("Cannot present a frame of {} words: the window shows 320x200 frames of 64,000 words.",
                                   words));
    }
    // Nothing shown, nothing stored, no one told.
    EXPECT_EQ(shown->updates(), 1u);
    EXPECT_TRUE(shown->shown() == before);
    EXPECT_EQ(presenter.window_width(), 640u);
    EXPECT_EQ(presenter.last_viewport(), (Viewport{0, 0, 640, 480}));
    EXPECT_EQ(seen, 1u);
}

orv_core::Result<std::unique_ptr<platform::Window>> make_headless(const std::string&, std::size_t w, std::size_t h,
                                                                  const platform::WindowOptions& options) {
    // The limit lets the 960-wide full-screen request through and refuses the 1280-wide one that
    // the failure test makes.
    if (w > 1000) return orv_core::Error{"too wide"};
    // A full-screen window starts elsewhere so that the move to (0, 0) shows.
    auto window = std::make_unique<HeadlessWindow>(w, h);
    if (!options.resizable && options.borderless && options.no_decoration) window->move_to(50, 60);
    return std::unique_ptr<platform::Window>(std::move(window));
}

TEST(OpenWindow, FullScreenIsABorderlessWindowAtTheOrigin) {
    auto windowed = open_window("t", {640, 480, false}, make_headless);
    ASSERT_TRUE(windowed.ok());
    // The downcast holds because make_headless builds nothing but HeadlessWindow.
    EXPECT_EQ(static_cast<HeadlessWindow&>(windowed->platform()).position(), (std::pair{0, 0}));
    auto full = open_window("t", {960, 720, true}, make_headless);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->width(), 960u);
    EXPECT_EQ(static_cast<HeadlessWindow&>(full->platform()).position(), (std::pair{0, 0}));

    constexpr platform::WindowOptions kWindowed = platform::window_options(false);
    constexpr platform::WindowOptions kFull = platform::window_options(true);
    EXPECT_TRUE(kWindowed.resizable && kWindowed.title && !kWindowed.borderless && !kWindowed.no_decoration);
    EXPECT_TRUE(!kFull.resizable && kFull.borderless && kFull.no_decoration && !kFull.topmost);
}

TEST(OpenWindow, FailureNamesTheWindow) {
    auto result = open_window("t", {1280, 960, false}, make_headless);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "Cannot open game window: too wide");
}

}  // namespace
}  // namespace orvane::display
