#include "orvane/display/presenter.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/display/pipeline.hpp"

namespace orvane::display {

orv_core::Result<bool> Presenter::present(GameWindow& window, std::span<const std::uint32_t> frame,
                                          const DisplaySettings& settings) {
    const std::size_t w = window.width(), h = window.height();
    if (w == 0 || h == 0) return false;
    compose(frame, settings, w, h, output_);
    window_width_ = w;
    window_height_ = h;
    viewport_ = viewport(settings, w, h);
    auto shown = window.platform().update(output_, w, h, w);
    if (!shown) return orv_core::Error{orv_core::format("Window update: {}", shown.error().text)};
    return true;
}

}  // namespace orvane::display
