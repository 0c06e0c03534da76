// A full star system for the world benchmarks: 20 bodies (a star, planets, stations and
// starports) and 41 ships (the traffic spawn's limit: traders in transit, ships holding,
// pirates attacking, half of them bound to a station), its traffic already spawned.
#pragma once

#include "orvane/navigation/navigator.hpp"

namespace orv_test::navigation {

// The busy system: body i (named "Sorrel i", object slot 20 + i) is the star for i = 0, a
// station for every 5th, a starport for every 7th, else a planet; ship i (id i + 1) attacks,
// travels or holds by i mod 3, is a pirate for every 4th, and every other one belongs to a
// station. The visit counts as spawned, or the first world tick would replace the ships
// with a spawn of its own.
orvane::navigation::Navigator busy_system();

}  // namespace orv_test::navigation
