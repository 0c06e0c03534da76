// The playing thread's stack, made ready at the start: every page of it that play reaches
// touched once, so that no frame meets one for the first time.
#pragma once

#include <cstddef>

namespace orvane::platform {

// How deep play goes on the stack, with room to spare: a load builds its records and its
// navigator there, some 700 KB below the main loop.
inline constexpr std::size_t kPlayStackBytes = 1536 * 1024;

// Touches kPlayStackBytes of stack below the caller (at most half the stack's limit). A page
// of stack met for the first time costs a page fault, and under some virtual machines one
// takes tens of microseconds: a load's frame met 170 of them. Call on the thread that plays.
void touch_play_stack();

}  // namespace orvane::platform
