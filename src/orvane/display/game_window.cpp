/*
 * Turns the display settings into a window size and opens a window of that size through a maker
 * function, X11 unless the caller passes another; the result is a GameWindow that owns the window,
 * or an error text.
 */
#include "orvane/display/game_window.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/platform/x11_window.hpp"

#include <algorithm>

namespace orvane::display {
namespace {

orv_core::Result<std::unique_ptr<platform::Window>> make_x11(const std::string& title, std::size_t width,
                                                             std::size_t height,
                                                             const platform::WindowOptions& options) {
    ORV_TRY(auto window, platform::X11Window::open(title, width, height, options));
    return std::unique_ptr<platform::Window>(std::move(window));
}

}  // namespace

WindowRequest window_request(const DisplaySettings& settings, bool fullscreen) {
    const std::size_t s = std::clamp<std::uint32_t>(settings.scale, 1, 6);
    // The 200-line frame gets 240 rows unless wide, since 320 by 240 is 4:3: scale 4 gives 1280 by
    // 960, or 1280 by 800 when wide.
    const std::size_t rows = settings.aspect == PixelAspect::Wide ? 200 : 240;
    // Full screen leaves the size as the scale gives it and only travels along as a flag.
    return {320 * s, rows * s, fullscreen};
}

orv_core::Result<GameWindow> open_window(const std::string& title, const WindowRequest& request, WindowMaker make) {
    auto window = make(title, request.width, request.height, platform::window_options(request.fullscreen));
    if (!window) return orv_core::Error{orv_core::format("Cannot open game window: {}", window.error().text)};
    // Full screen is this window in the screen's top-left corner; the screen's own size is
    // not consulted.
    if (request.fullscreen) (*window)->move_to(0, 0);
    // A maker that succeeds must hand over a non-null window, because GameWindow's methods
    // dereference it directly.
    return GameWindow(std::move(*window));
}

orv_core::Result<GameWindow> open_window(const std::string& title, const WindowRequest& request) {
    return open_window(title, request, make_x11);
}

}  // namespace orvane::display
