// The world line of a laser beam from a gun mount: where the muzzle is, which way the
// beam runs, and the words its model is drawn with. The player's beam comes from the
// player's ship and the view's mount; the flight view makes one for each shot of a
// non-player ship, in the shot's own colour.
#pragma once

#include <array>
#include <cstdint>

namespace orvane::combat {

struct Beam {
    std::array<double, 3> origin{};                  // the muzzle, in the player record's position units
    std::array<std::array<double, 3>, 3> axes{};     // right, up, forward of the mount; the beam runs forward
    std::uint8_t mount = 0;                          // 0..3: front, rear, top turret, bottom turret
    std::uint16_t beam_word = 0xFFFF;                // drawn as the beam model's global 37
    std::uint8_t beam_flag = 0;                      // 0 while shown; the main loop sets 2 when its time is up
    bool own_colour = false;                         // draw in `colour` rather than the mount's laser code
    std::uint8_t colour = 0;                         // the beam's own colour code

    bool operator==(const Beam&) const = default;
};

}  // namespace orvane::combat
