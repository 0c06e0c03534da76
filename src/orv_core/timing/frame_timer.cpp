/*
 * Each call adds the new time to `carry`, takes whole milliseconds from the sum and derives the
 * ticks and both unit counts from that one number.
 */
#include "orv_core/timing/frame_timer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv_core {

FrameStep FrameTimer::advance(std::uint32_t rate, double seconds) {
    const double received = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : 0.0;
    const double v = received + carry;
    // The 1e-9 lets 19.9999999999 count as 20.
    const double taken = std::min(std::floor(v + 1e-9), static_cast<double>(kMaxStepMs));
    // When 19.9999999999 was taken as 20 the difference is slightly negative; the clamp keeps the
    // carry at zero.
    carry = std::max(v - taken, 0.0);
    const auto ms = static_cast<std::uint32_t>(std::max(taken, 0.0));

    elapsed += ms;
    std::uint32_t ticks = 0;
    while (elapsed >= tick_base + 20) {
        ++ticks;
        tick_base += 20;
    }

    // The remainder is dropped on each call: 1 ms gives 49 units, 20 ms gives 994.
    const auto units = static_cast<std::uint32_t>(std::uint64_t{ms} * kNormalRate / 20);
    const std::uint64_t product = std::uint64_t{ms} * rate;
    std::uint32_t accelerated = std::numeric_limits<std::uint32_t>::max();
    if (product <= kMaxAcceleratedProduct) {
        accelerated = static_cast<std::uint32_t>(product / 20);
        game_clock += units;  // unsigned: wraps at 2^32
        accelerated_clock += accelerated;
    }
    return {.ms = ms, .units = units, .accelerated = accelerated, .ticks = ticks};
}

}  // namespace orv_core
