#include "orvane/display/presenter.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/display/pipeline.hpp"

namespace orvane::display {

orv_core::Result<bool> Presenter::present(GameWindow& window, std::span<const std::uint32_t> frame,
                                          const DisplaySettings& settings) {
    // Any other size is a caller's mistake (the 640x480 output frame, say): composing its
    // first 64,000 words would show a magnified piece of the wrong picture.
    if (frame.size() != kFrameWords)
        return orv_core::Error{orv_core::format(
            "Cannot present a frame of {} words: the window shows 320x200 frames of 64,000 words.", frame.size())};
    const std::size_t w = window.width(), h = window.height();
    if (w == 0 || h == 0) return false;
    compose(frame, settings, w, h, output_);
    window_width_ = w;
    window_height_ = h;
    viewport_ = viewport(settings, w, h);
    auto shown = window.platform().update(output_, w, h, w);
    if (!shown) return orv_core::Error{orv_core::format("Window update: {}", shown.error().text)};
    if (shown_) shown_(window);
    return true;
}

}  // namespace orvane::display
