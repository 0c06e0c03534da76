// The view modes of the flight view. The cameras themselves come with the player ship;
// the frame composer and the console read only the mode.
#pragma once

#include <cstdint>

namespace orvane::camera {

enum class ViewMode : std::uint8_t {
    Front = 0,
    Rear = 1,
    TopTurret = 2,
    BottomTurret = 3,
    External = 4,
    Missile = 5,
    Combat = 6,
};

}  // namespace orvane::camera
