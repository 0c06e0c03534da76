// Input recordings for the tests, built frame by frame and written in the input session's
// text form (the header, the "# args: " and "# config: " lines, then one `Frame::line` a
// frame), so that a replaying session hands the frames back. Wheel movements are never
// recorded: a frame given with a wheel replays without it.
#pragma once

#include "orvane/input/window_key.hpp"
#include "orvane/session/frame.hpp"

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::session {

// A sixtieth of a second, exact at the six decimals a frame line keeps.
inline constexpr double kFrameSeconds = 0.016667;

class RecordingBuilder {
public:
    // Frames of a window of that size, with the preferences text `config` (lines split at
    // line feeds) and the program arguments `args` in the header.
    explicit RecordingBuilder(std::size_t width = 640, std::size_t height = 480, std::string_view args = "",
                              std::string_view config = "");

    // One frame of `dt` seconds in which `keys` went down: each is held and pressed, with and
    // without key repeat.
    RecordingBuilder& keys(std::initializer_list<orvane::input::WindowKey> keys, double dt = kFrameSeconds);
    // One frame in which `keys` fired again by key repeat only: held, in the repeat list.
    RecordingBuilder& repeat(std::initializer_list<orvane::input::WindowKey> keys, double dt = kFrameSeconds);
    // `keys` held down for `count` frames: pressed in the first, by key repeat in the others.
    RecordingBuilder& hold(std::initializer_list<orvane::input::WindowKey> keys, std::size_t count,
                           double dt = kFrameSeconds);
    // `count` frames of `dt` seconds with nothing pressed and no pointer.
    RecordingBuilder& idle(std::size_t count = 1, double dt = kFrameSeconds);
    // One frame with the pointer at window pixel (x, y) and the left button down or up.
    RecordingBuilder& pointer(float x, float y, bool left, double dt = kFrameSeconds);
    // Any frame as given; its size is the builder's unless the frame names one.
    RecordingBuilder& frame(orvane::session::Frame frame);

    const std::vector<orvane::session::Frame>& frames() const { return frames_; }
    // The frames as a replay reads them back from their recorded lines (a line that does
    // not read back fails the calling test).
    std::vector<orvane::session::Frame> replayed() const;
    // The whole recording file's text.
    std::string text() const;
    // Writes the text to `path`, making its folder.
    void write(const std::filesystem::path& path) const;

private:
    orvane::session::Frame blank(double dt) const;

    std::size_t width_, height_;
    std::string args_, config_;
    std::vector<orvane::session::Frame> frames_;
};

}  // namespace orv_test::session
