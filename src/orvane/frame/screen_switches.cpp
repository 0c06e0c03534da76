/*
 * Turns the preferences into the colour word and the 0 or 1 bytes the screen reads, overwriting
 * the previous values on each call, so changes need no tracking.
 */
#include "orvane/frame/screen_switches.hpp"

#include <algorithm>

namespace orvane::frame {

// The clamp keeps the index inside the table: with five colours, choice 9 reads entry 4.
std::uint32_t space_colour(std::size_t choice) { return kSpaceColours[std::min(choice, kSpaceColours.size() - 1)]; }

void copy_screen_switches(const settings::Config& config, screen::Screen& screen) {
    const auto flag = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
    screen.background = space_colour(config.space_colour);
    screen.backdrop = flag(config.other[settings::kBackgroundStars]);
    screen.world_flag = flag(config.other[settings::kSpaceDust]);
    screen.camera_flag = flag(config.other[settings::kLockExternalView]);
    screen.laser_sight = flag(config.enhancements.laser_sight);
    screen.velocity_markers = flag(config.enhancements.velocity_markers);
    screen.mission_fixes = flag(config.enhancements.mission_fixes);
}

}  // namespace orvane::frame
