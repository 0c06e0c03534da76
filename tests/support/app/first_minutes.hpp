// The README's "first minutes" as recordings of input, key by key as the README writes
// them, in the classic scheme on the synthetic installation: from the default start (a new
// commander on a starport's pad in Gateway) and from start type 3 (docked at an orbital
// station). The first-minutes test plays them and reads each step's outcome; the restore
// check walks them with the other program recordings.
#pragma once

#include "support/app/whole_game.hpp"

#include <string>
#include <vector>

namespace orv_test::app {

// One way through the first minutes: the stages that play the README's keys from one
// start, each named after its step ("intro", "buy", "launch", "climb", "galaxy view",
// "jump", "dock", "sell"; a start that skips the jump has none of its three stages), whether
// the station lies far enough for time to run at 10000x on the way, and whether the
// commander starts with a clean record (start type 3's owes fines from the start).
struct FirstMinutes {
    std::string name;
    std::vector<Stage> stages;
    bool far = true;
    bool clean_start = true;
};

FirstMinutes first_minutes_from_the_pad();
FirstMinutes first_minutes_from_a_station();

}  // namespace orv_test::app
