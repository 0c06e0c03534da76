// The presenter puts each finished frame in the window: it takes the screen's 320x200 RGB
// frame (already looked up in the palette), composes the window image for the window's
// current size into one output image, kept from frame to frame, and hands it to the
// window, which paces the caller to 60 frames a second.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/viewport.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane::display {

class Presenter {
public:
    Presenter() = default;

    // `frame` is the 320x200 frame, 64,000 words row by row. True after a frame was shown;
    // false for a window of zero width or height (nothing shown, nothing stored); "Window
    // update: {}" when the window refuses the image, the stored sizes and viewport then
    // being those of this frame. A frame of any other size is refused before anything is
    // composed or shown: "Cannot present a frame of {} words: the window shows 320x200
    // frames of 64,000 words."
    orv_core::Result<bool> present(GameWindow& window, std::span<const std::uint32_t> frame,
                                   const DisplaySettings& settings);

    // Called after each frame shown, with the window that shows it. Developer evidence
    // (the window pictures of capture/window_shots) hangs here; none by default.
    using Shown = std::function<void(GameWindow& window)>;
    void on_shown(Shown shown) { shown_ = std::move(shown); }

    // The window size and viewport of the last present; the viewport is absent before the
    // first one and after forget_viewport.
    std::size_t window_width() const { return window_width_; }
    std::size_t window_height() const { return window_height_; }
    const std::optional<Viewport>& last_viewport() const { return viewport_; }
    const std::vector<std::uint32_t>& output() const { return output_; }

    // After the window was opened anew the remembered viewport no longer describes it; the
    // next present works it out afresh.
    void forget_viewport() { viewport_.reset(); }

private:
    std::vector<std::uint32_t> output_;
    std::size_t window_width_ = 0;
    std::size_t window_height_ = 0;
    std::optional<Viewport> viewport_;
    Shown shown_;
};

}  // namespace orvane::display
