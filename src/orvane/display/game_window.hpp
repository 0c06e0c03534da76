// The game's window: the size asked for from the display settings, the opening of the
// window (windowed, or full screen as a borderless window in the screen's top-left corner),
// and the window object that the presenter draws into and the input session reads.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/platform/window.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::display {

// The title of the game's window.
inline constexpr std::string_view kWindowTitle = "ORVANE 0.9 - Depth-order helpers, experimental flight";

// The main loop opens the window anew whenever the request changes.
struct WindowRequest {
    std::size_t width = 0;
    std::size_t height = 0;
    bool fullscreen = false;
    bool operator==(const WindowRequest&) const = default;
};

// 320·s by 240·s ("dos-4:3") or 200·s ("wide"), the scale s taken as 1 when 0 and as 6
// above 6.
WindowRequest window_request(const DisplaySettings& settings, bool fullscreen);

// The open window; closed when destroyed.
class GameWindow {
public:
    explicit GameWindow(std::unique_ptr<platform::Window> window) : window_(std::move(window)) {}

    std::size_t width() const { return window_->width(); }
    std::size_t height() const { return window_->height(); }
    bool is_open() const { return window_->is_open(); }
    const platform::InputState& input() const { return window_->input(); }
    void set_cursor_visibility(bool visible) { window_->set_cursor_visible(visible); }

    platform::Window& platform() { return *window_; }
    const platform::Window& platform() const { return *window_; }

private:
    std::unique_ptr<platform::Window> window_;
};

// Opens the window on the X11 display: "Cannot open game window: {}" when that fails.
orv_core::Result<GameWindow> open_window(const std::string& title, const WindowRequest& request);

// The same with any window maker (the headless window in tests): the options for the
// request are passed in, and a full-screen window is moved to (0, 0).
using WindowMaker = orv_core::Result<std::unique_ptr<platform::Window>> (*)(const std::string& title,
                                                                           std::size_t width, std::size_t height,
                                                                           const platform::WindowOptions& options);
orv_core::Result<GameWindow> open_window(const std::string& title, const WindowRequest& request, WindowMaker make);

}  // namespace orvane::display
