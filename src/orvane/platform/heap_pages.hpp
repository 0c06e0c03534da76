// The heap on transparent huge pages, and a margin of it made ready ahead of use.
#pragma once

#include <cstddef>

namespace orvane::platform {

// How far past the allocator's top of used memory the heap is kept ready: more than one
// frame takes at once (a load's first reading of a save takes some 3 MB).
inline constexpr std::size_t kHeapMarginBytes = 4u << 20;

// Makes the heap grow at once by a long stretch (64 MiB) and asks the system to back it with
// 2 MiB pages where it can. Call once, first thing in the process, before other threads.
void back_heap_with_huge_pages();

// Makes the heap ready (its pages given by the system, their contents unchanged) from its
// start up to kHeapMarginBytes past the allocator's top of used memory, within the stretch
// on huge pages. A fresh huge page met in the middle of a frame costs that frame from a few
// hundred microseconds to several milliseconds (the system clears 2 MiB, and a virtual
// machine may give them page by page); met here, between frames, it costs no frame its
// goal. Does nothing where no stretch was advised or the system cannot populate (Linux
// before 5.14); cheap when the margin is already there.
void keep_heap_margin();

// keep_heap_margin() on a thread of its own (started at the first call), so that the
// playing thread never waits for it: called once a frame, it runs while the frame's pacing
// sleeps. Returns at once.
void keep_heap_margin_aside();

}  // namespace orvane::platform
