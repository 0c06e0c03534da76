// The frame timer: turns the real time between two frames into the game's own measures
// (whole milliseconds, 20 ms game ticks, game-clock units at the normal rate of 994 a tick
// and at the rate time acceleration selects). It never reads a clock: it only adds up what
// it is given, so a replayed input recording advances it identically.
#pragma once

#include <cstdint>

namespace orv_core {

// One call's result.
struct FrameStep {
    std::uint32_t ms = 0;           // whole milliseconds taken
    std::uint32_t units = 0;        // game-clock units at the normal rate
    std::uint32_t accelerated = 0;  // game-clock units at the given rate
    std::uint32_t ticks = 0;        // whole 20 ms ticks completed
    bool operator==(const FrameStep&) const = default;
};

// Game-clock units per 20 ms tick at 1x.
inline constexpr std::uint32_t kNormalRate = 994;
// The largest millisecond count taken in one call: its product with 994 fits in 32 bits.
inline constexpr std::uint32_t kMaxStepMs = 4'320'892;
// The largest product ms x rate whose quotient by 20 still fits in 32 bits.
inline constexpr std::uint64_t kMaxAcceleratedProduct = 85'899'345'919;

struct FrameTimer {
    std::uint32_t game_clock = 0;         // normal-rate units of every accounted call, wrapping
    std::uint32_t accelerated_clock = 0;  // accelerated units of every accounted call, wrapping
    std::uint64_t elapsed = 0;            // whole milliseconds taken
    std::uint64_t tick_base = 0;          // where the last counted tick ended; a multiple of 20
    double carry = 0;                     // milliseconds received but not yet taken, never negative

    // Takes `seconds` (NaN, infinite and negative count as 0) plus the carry, at most
    // kMaxStepMs whole milliseconds of it, the rest carried to later calls. A product
    // ms x rate above kMaxAcceleratedProduct saturates the accelerated units and leaves
    // both clocks as they were; elapsed and the ticks advance all the same.
    FrameStep advance(std::uint32_t rate, double seconds);

    bool operator==(const FrameTimer&) const = default;
};

}  // namespace orv_core
