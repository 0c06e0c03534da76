// Full screen (Alt+Enter), the Escape chain that pauses the game and opens the preference
// pages, and a frame with those pages open: their keys and clicks, the save, load, delete
// and new-game choices, their drawing and presentation.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

// The first stretch of the dispatch. Gives Frame when Alt+Enter toggled full screen or the
// pages are open (they drew and presented the frame), Quit when the player quit, else
// Continue.
orv_core::Result<End> pause_chain(RunState& state, const Context& ctx, const FrameKeys& keys);

}  // namespace orvane::keys
