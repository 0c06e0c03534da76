// The game's main function: the start-up sequence and, later, the frame loop.
#pragma once

#include "orv_core/base/result.hpp"

namespace orvane {

// Parses the command line first and returns its error text unchanged; then runs the start-up
// steps in order. Returns an error text (a full sentence) when start-up or the run fails; it
// never ends the process itself.
orv_core::Result<void> run();

}  // namespace orvane
