// The game window on an X11 display, through Xlib: frames are uploaded through shared
// memory (MIT-SHM) when the display offers it and with plain image requests otherwise,
// the pointer is shown or hidden with Xcursor, and the keyboard's auto-repeat is told
// apart from real presses (detectable auto-repeat, or the paired release and press that
// servers without it send).
#pragma once

#include "orvane/platform/pacer.hpp"
#include "orvane/platform/window.hpp"

#include <memory>
#include <string>

namespace orvane::platform {

class X11Window final : public Window {
public:
    // Connects to the display named by DISPLAY and maps the window. The error names what
    // failed ("cannot connect to the X display :0").
    static orv_core::Result<std::unique_ptr<X11Window>> open(const std::string& title, std::size_t width,
                                                             std::size_t height, const WindowOptions& options,
                                                             Clock& clock = steady_clock());
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    std::size_t width() const override;
    std::size_t height() const override;
    orv_core::Result<void> update(std::span<const std::uint32_t> pixels, std::size_t width, std::size_t height,
                                  std::size_t stride) override;
    // XGetImage of the whole window on this window's connection.
    orv_core::Result<std::vector<std::uint32_t>> read_back() const override;
    void set_cursor_visible(bool visible) override;
    void move_to(int x, int y) override;
    bool is_open() const override;
    const InputState& input() const override;

    // The X11 window id, for tools that look at the window from another connection.
    unsigned long native_id() const;
    // Whether frames go through shared memory.
    bool uses_shared_memory() const;

    struct State;

private:
    explicit X11Window(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace orvane::platform
