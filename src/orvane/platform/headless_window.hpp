// A window without a screen, for tests and for developer runs that never show anything:
// it keeps the last buffer it was given and reports input from a script, one state per
// update.
#pragma once

#include "orvane/platform/pacer.hpp"
#include "orvane/platform/window.hpp"

#include <deque>
#include <vector>

namespace orvane::platform {

class HeadlessWindow final : public Window {
public:
    // Without a clock, updates do not wait.
    HeadlessWindow(std::size_t width, std::size_t height, Clock* clock = nullptr);

    std::size_t width() const override { return width_; }
    std::size_t height() const override { return height_; }
    orv_core::Result<void> update(std::span<const std::uint32_t> pixels, std::size_t width, std::size_t height,
                                  std::size_t stride) override;
    // The last buffer shown, when it had the window's size.
    orv_core::Result<std::vector<std::uint32_t>> read_back() const override;
    void set_cursor_visible(bool visible) override { cursor_visible_ = visible; }
    void move_to(int x, int y) override { position_ = {x, y}; }
    bool is_open() const override { return open_; }
    const InputState& input() const override { return input_; }

    // The input reported from now on, until the next update.
    void set_input(InputState state) { input_ = std::move(state); }
    // States reported after the coming updates, one per update; once they are used up an
    // update reports no input at all.
    void script(InputState state) { script_.push_back(std::move(state)); }

    void resize(std::size_t width, std::size_t height) { width_ = width, height_ = height; }
    void close() { open_ = false; }
    // The next update fails with this text and shows nothing.
    void fail_next_update(std::string text) { failure_ = std::move(text); }

    // The last buffer shown, packed (stride = its width), and its size.
    const std::vector<std::uint32_t>& shown() const { return shown_; }
    std::size_t shown_width() const { return shown_width_; }
    std::size_t shown_height() const { return shown_height_; }
    std::size_t updates() const { return updates_; }
    bool cursor_visible() const { return cursor_visible_; }
    std::pair<int, int> position() const { return position_; }

private:
    std::size_t width_, height_;
    std::optional<Pacer> pacer_;
    InputState input_;
    std::deque<InputState> script_;
    std::vector<std::uint32_t> shown_;
    std::size_t shown_width_ = 0, shown_height_ = 0, updates_ = 0;
    std::optional<std::string> failure_;
    std::pair<int, int> position_{0, 0};
    bool cursor_visible_ = true;
    bool open_ = true;
};

}  // namespace orvane::platform
