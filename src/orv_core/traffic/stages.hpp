// The stage machine of a ship passing a starport's lift: aligning with the lift, the lift
// door, into the lift, turning round, the inner door and the bay when docking, and the same
// backwards when launching. Stage codes are even; each countdown stage runs down in
// game-clock units and reports its countdown while it does.
#pragma once

#include <cstdint>

namespace orv_core::traffic {

struct Stages {
    std::uint32_t reported = 0;        // 1 when the last step reported a countdown
    std::uint8_t report_stage = 0;     // the stage whose countdown was reported
    std::int32_t report_countdown = 0; // clamped at 0 except in stage 34
    std::int32_t countdown = 0;        // the current stage's countdown
    std::uint8_t stage = 0;            // the current stage code

    // Advances by `units` of the game clock. `skip` shortens the lift (the alignment goes
    // straight to the bay, a launch straight out); `hold` keeps the end stages 54 and 56
    // while it is non-zero. Returns whether the stage changed.
    bool step(std::int32_t units, bool skip, std::uint16_t hold);

    bool operator==(const Stages&) const = default;
};

}  // namespace orv_core::traffic
