// The station commerce that the mission scripts reach from every run of the frame (the
// world tick's pass, the key dispatch's questions and menu rows, the docked screens, the
// jettison): the player's cargo capacity, and one item of equipment fitted or removed by
// the outfitting rules on the player's hull at the current system's tech level. It reads
// the loop state at each call, so it stays right when the navigator or the record changes
// within the frame; without a navigator the capacity reads 0 and every fitting is refused.
#pragma once

#include "orvane/scripts/commerce.hpp"

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// Callables over `state`, which must outlive them.
scripts::Commerce script_commerce(RunState& state);

}  // namespace orvane::frame
