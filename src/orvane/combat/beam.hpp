// The world line of a laser beam from a gun mount: where the muzzle is, which way the
// beam runs, and the words its model is drawn with. The player's beam comes from the
// player's ship and the view's mount (`beam`); the flight view makes one for each shot of
// a non-player ship, in the shot's own colour.
//
// Views and mounts are numbered as the view modes: 0 front, 1 rear, 2 top turret, 3 bottom
// turret, 4 external, 5 missile, 6 combat. The turret word holds the turret's azimuth in
// its low half and its elevation in its high half (16-bit turns).
#pragma once

#include "orv_core/ships/ship_stats.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::flight {
struct Flight;
}

namespace orvane::combat {

using Axes = std::array<std::array<double, 3>, 3>;  // rows: right, up, forward

struct Beam {
    std::array<double, 3> origin{};                  // the muzzle, in the player record's position units
    Axes axes{};                                     // right, up, forward of the mount; the beam runs forward
    std::uint8_t mount = 0;                          // 0..3: front, rear, top turret, bottom turret
    std::uint16_t beam_word = 0xFFFF;                // drawn as the beam model's global 37
    std::uint8_t beam_flag = 0;                      // 0 while shown; the main loop sets 2 when its time is up
    bool own_colour = false;                         // draw in `colour` rather than the mount's laser code
    std::uint8_t colour = 0;                         // the beam's own colour code

    bool operator==(const Beam&) const = default;
};

// The axes of the view's mount: the ship's for the front and the views without a mount of
// their own; the ship's turned by the turret word for the turrets. The rear mount negates
// only the forward row, where the rear camera also turns the right row round: the DOS
// engine builds the rear beam this way, and it is kept so the beam model draws as it did.
Axes mount_axes(const flight::Flight& flight, std::uint8_t view, std::uint32_t turret);

// The player's beam from the view's mount: the muzzle at the ship's position moved along
// the ship's forward and up rows by the statistics' gun-mount word of that mount (none
// without statistics).
Beam beam(const flight::Flight& flight, const std::optional<orv_core::ships::ShipStats>& stats, std::uint8_t view,
          std::uint32_t turret);

}  // namespace orvane::combat
