/*
 * Drives FrameTimer::advance with steps in seconds and checks the whole milliseconds, clock units
 * and 20 ms ticks it returns, together with the clocks it keeps between calls. Time below a
 * millisecond, or beyond what one call can take, waits in carry for later calls. The expected
 * numbers therefore depend on the order of the calls on one timer.
 */
#include "orv_core/timing/frame_timer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orv_core {
namespace {

TEST(FrameTimer, CarriesTheFractionAndCountsTicksAcrossCalls) {
    FrameTimer timer;
    // One millisecond is about 49.7 units at the normal rate, rounded down in each call: 19 ms
    // give 944 and 1 ms gives 49. The tick comes when the total reaches 20 ms.
    EXPECT_EQ(timer.advance(kNormalRate, 0.019), (FrameStep{.ms = 19, .units = 944, .accelerated = 944, .ticks = 0}));
    EXPECT_EQ(timer.advance(kNormalRate, 0.001), (FrameStep{.ms = 1, .units = 49, .accelerated = 49, .ticks = 1}));
    EXPECT_EQ(timer.game_clock, 993u);
    EXPECT_EQ(timer.tick_base, 20u);
}

TEST(FrameTimer, SixtiethsOfASecondCarryTheirFractions) {
    FrameTimer timer;
    std::vector<std::uint32_t> ms;
    std::uint32_t ticks = 0;
    for (int i = 0; i < 6; ++i) {
        const FrameStep step = timer.advance(kNormalRate, 1.0 / 60.0);
        ms.push_back(step.ms);
        ticks += step.ticks;
    }
    // A sixtieth is 16.67 ms: the first call hands out 16 and carries 0.67, so the second reaches
    // 17.33 and hands out 17.
    EXPECT_EQ(ms, (std::vector<std::uint32_t>{16, 17, 17, 16, 17, 17}));
    EXPECT_EQ(timer.elapsed, 100u);
    EXPECT_EQ(ticks, 5u);
}

TEST(FrameTimer, AHairBelowAWholeMillisecondCountsAsIt) {
    FrameTimer timer;
    // This is 19.9999999999 ms. Plain truncation would give 19 ms and delay the tick to a later
    // call.
    const FrameStep step = timer.advance(kNormalRate, 0.0199999999999);
    EXPECT_EQ(step.ms, 20u);
    EXPECT_EQ(step.ticks, 1u);
}

TEST(FrameTimer, NonNumbersAndNegativeStepsCountAsNothing) {
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), -1.0}) {
        FrameTimer timer;
        EXPECT_EQ(timer.advance(kNormalRate, seconds), FrameStep{}) << seconds;
        EXPECT_EQ(timer.carry, 0.0) << seconds;
    }
    // A negative step is not taken from what is carried.
    FrameTimer timer;
    // Half a millisecond is now carried. It must survive the negative step, so that the next half
    // completes 1 ms.
    timer.advance(kNormalRate, 0.0005);
    timer.advance(kNormalRate, -1.0);
    EXPECT_EQ(timer.advance(kNormalRate, 0.0005).ms, 1u);
}

TEST(FrameTimer, AHugeStepIsSpreadOverLaterCalls) {
    FrameTimer timer;
    // One call takes 4,320,892 of the 5,000,000 ms and carries the other 679,108. An empty step
    // then hands those out, and the ticks add up to 250,000, one for every 20 ms.
    EXPECT_EQ(timer.advance(kNormalRate, 5000.0),
              (FrameStep{.ms = 4'320'892, .units = 214'748'332, .accelerated = 214'748'332, .ticks = 216'044}));
    EXPECT_EQ(timer.carry, 679'108.0);
    const FrameStep rest = timer.advance(kNormalRate, 0.0);
    EXPECT_EQ(rest.ms, 679'108u);
    EXPECT_EQ(rest.ticks, 33'956u);
    EXPECT_EQ(timer.elapsed, 5'000'000u);
    EXPECT_EQ(timer.carry, 0.0);
}

TEST(FrameTimer, AnAcceleratedProductTooLargeSaturatesAndLeavesTheClocks) {
    FrameTimer fits;
    // The accelerated amount is rate x ms / 20: 9,942,000 x 8,640 / 20 = 4,294,944,000, just
    // within 32 bits.
    const FrameStep step = fits.advance(9'942'000, 8.640);
    EXPECT_EQ(step.accelerated, 4'294'944'000u);
    EXPECT_EQ(fits.accelerated_clock, 4'294'944'000u);
    EXPECT_EQ(fits.game_clock, step.units);

    FrameTimer over;
    // One more millisecond gives 4,295,441,100, beyond 32 bits. The step reports the largest
    // 32-bit value and neither clock moves, but elapsed time and ticks go on.
    const FrameStep saturated = over.advance(9'942'000, 8.641);
    EXPECT_EQ(saturated.ms, 8'641u);
    EXPECT_EQ(saturated.accelerated, 4'294'967'295u);
    EXPECT_EQ(saturated.ticks, 432u);
    EXPECT_EQ(over.game_clock, 0u);
    EXPECT_EQ(over.accelerated_clock, 0u);
    EXPECT_EQ(over.elapsed, 8'641u);
}

TEST(FrameTimer, TicksDoNotDependOnHowTheTimeWasSplit) {
    FrameTimer split;
    std::uint32_t ticks = 0;
    // No single step reaches 20 ms, so ticks have to be counted from the total.
    for (int i = 0; i < 100; ++i) ticks += split.advance(kNormalRate, 0.001).ticks;
    EXPECT_EQ(ticks, 5u);
    FrameTimer whole;
    EXPECT_EQ(whole.advance(kNormalRate, 0.1).ticks, 5u);
}

TEST(FrameTimer, ClocksWrapAtThirtyTwoBits) {
    FrameTimer timer;
    // 0xFFFFFFF0 is 16 below 2^32, so adding 49 units wraps to 33.
    timer.game_clock = 0xFFFF'FFF0;
    timer.accelerated_clock = 0xFFFF'FFF0;
    timer.advance(kNormalRate, 0.001);  // 49 units
    EXPECT_EQ(timer.game_clock, 33u);
    EXPECT_EQ(timer.accelerated_clock, 33u);
}

}  // namespace
}  // namespace orv_core
