// Developer evidence of what the player sees: the window's own pixels, read back from the
// window system, beside the screen's 640x480 output frame of the same moment (the picture
// the screenshot key saves). The environment variable ORV_WINDOW_SHOTS lists counts of
// input frames ("0,25,140"); the first frame shown after the session has handed out that
// many input frames (intro, play, pages and pickers alike) is written into the `shots`
// folder of the data root as "window-{:06}.png" (the window's size) and "screen-{:06}.ppm".
// A test composes the frame the output was expanded from at the window's size and holds it
// against the window's picture.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/display/game_window.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kWindowShotsVariable = "ORV_WINDOW_SHOTS";

// The names of the two pictures taken after `frames` input frames.
std::string window_picture_name(std::uint64_t frames);
std::string screen_picture_name(std::uint64_t frames);

class WindowShots {
public:
    // The counts of a comma-separated list of whole numbers; nothing for an absent or empty
    // list. Refused: "ORV_WINDOW_SHOTS: {} is not a frame count".
    static orv_core::Result<std::optional<WindowShots>> from_list(std::optional<std::string_view> list,
                                                                  std::filesystem::path folder);

    // After a frame was shown, `frames` input frames having been handed out: the first time
    // a listed count is seen, its two pictures are written (the folder made first). A
    // picture that cannot be read or written gets one line on `log` ("Window picture not
    // written: {}") and the game goes on.
    void shown(std::uint64_t frames, const display::GameWindow& window, std::span<const std::uint32_t> output,
               std::ostream& log);

    // The counts still waiting for their pictures.
    const std::set<std::uint64_t>& pending() const { return pending_; }

private:
    WindowShots(std::set<std::uint64_t> counts, std::filesystem::path folder)
        : pending_(std::move(counts)), folder_(std::move(folder)) {}

    std::set<std::uint64_t> pending_;
    std::filesystem::path folder_;
};

}  // namespace orvane
