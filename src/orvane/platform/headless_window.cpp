/*
 * Stands in for a display by copying each buffer into shown_ without its row gaps, then taking the
 * next scripted input. An update goes through pending failure, size check, copy, wait and input in
 * that order, so a failed one leaves picture, count and script alone. read_back() returns the copy
 * only while its size matches the window's.
 */
#include "orvane/platform/headless_window.hpp"

#include <algorithm>

namespace orvane::platform {

HeadlessWindow::HeadlessWindow(std::size_t width, std::size_t height, Clock* clock) : width_(width), height_(height) {
    if (clock) pacer_.emplace(*clock);
}

orv_core::Result<void> HeadlessWindow::update(std::span<const std::uint32_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t stride) {
    if (failure_) {
        std::string text = std::move(*failure_);
        // A moved-from optional still holds a value, so without the reset later updates would fail
        // too.
        failure_.reset();
        return orv_core::Error{std::move(text)};
    }
    // The last row needs no gap after it: width 4, height 3 and stride 6 need 2 * 6 + 4 = 16
    // pixels.
    if (stride < width || (height > 0 && pixels.size() < (height - 1) * stride + width))
        return orv_core::Error{"the buffer is smaller than its size"};
    shown_.resize(width * height);
    for (std::size_t y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), width,
                    shown_.begin() + static_cast<std::ptrdiff_t>(y * width));
    shown_width_ = width;
    shown_height_ = height;
    ++updates_;
    if (pacer_) pacer_->wait();
    if (script_.empty()) {
        input_ = InputState{};
    } else {
        input_ = std::move(script_.front());
        script_.pop_front();
    }
    return {};
}

orv_core::Result<std::vector<std::uint32_t>> HeadlessWindow::read_back() const {
    if (updates_ == 0 || shown_width_ != width_ || shown_height_ != height_)
        return orv_core::Error{"the window has shown no picture of its size"};
    return shown_;
}

}  // namespace orvane::platform
