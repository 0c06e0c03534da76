/*
 * These tests pin the small steps that open a frame: measuring elapsed time, choosing the time
 * rate, reading the mouse, running down a death and writing the state trace. Time is measured
 * against a clock set by hand, so a stall can be staged without waiting. The measured step feeds
 * the simulation and audio lengths, and the chosen rate is multiplied by the step in the frame
 * timer. Mouse and death state live in objects that the caller keeps between calls, so the order
 * of calls within a test matters.
 */
#include "orvane/frame/loop_head.hpp"

#include "orv_core/timing/frame_timer.hpp"
#include "orvane/death/death.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace orvane::frame {
namespace {

using namespace std::chrono_literals;

class HandClock final : public platform::Clock {
public:
    std::chrono::nanoseconds now() override { return t; }
    // Time only moves forward: sleeping until an instant already past leaves the clock where it
    // is, and a later one is reached at once.
    void sleep_until(std::chrono::nanoseconds instant) override { t = std::max(t, instant); }
    std::chrono::nanoseconds t{};
};

TEST(LoopHead, AStallIsCappedForTheSimulationAndTheAudio) {
    HandClock clock;
    clock.t = 10s;
    // Three seconds have passed since the last frame, beyond both caps, so the simulation gets 0.1
    // s and the audio 0.5 s. The returned instant is still the real 10 s, so the lost time is not
    // made up in the next frame.
    const Timing stalled = measure(clock, 7s);
    EXPECT_EQ(stalled.instant, 10s);
    EXPECT_EQ(stalled.frame, 0.1);
    EXPECT_EQ(stalled.audio, 0.5);
    const Timing normal = measure(clock, 10s - 16ms);
    EXPECT_DOUBLE_EQ(normal.frame, 0.016);
    EXPECT_DOUBLE_EQ(normal.audio, 0.016);

    // The step of a live frame is its measured time; the fixed-step captures use their own.
    const Options live{};
    EXPECT_EQ(simulation_step(live, stalled.frame), 0.1);
    Options planet{};
    planet.capture_planet = "/tmp/planet";
    EXPECT_EQ(simulation_step(planet, 0.016), 0.1);
    Options start{};
    start.capture_start = "/tmp/start";
    EXPECT_EQ(simulation_step(start, 0.016), 0.02);
    EXPECT_EQ(audio_seconds(live, false, stalled.audio, 0.1), 0.5);
    EXPECT_EQ(audio_seconds(live, true, stalled.audio, 0.1), 0.1);  // a replay sounds as recorded
}

TEST(LoopHead, RatesByIndexAndTheHoldToNormalTime) {
    EXPECT_EQ(rate_of(0), 994u);
    EXPECT_EQ(rate_of(3), 994'200u);
    EXPECT_EQ(rate_of(7), 9'942'000u);  // above 4: the largest

    // An index of 7 is kept as it is while normal time is not held, although its rate is that of
    // the largest step. Holding writes 0 back through the reference, and reset is reported only by
    // the call that changed the index.
    std::uint64_t accel = 7;
    EXPECT_EQ(choose_rate(accel, false).rate, 9'942'000u);
    EXPECT_EQ(accel, 7u);
    const RateChoice held = choose_rate(accel, true);
    EXPECT_EQ(held.rate, 994u);
    EXPECT_TRUE(held.reset);
    EXPECT_EQ(accel, 0u);
    EXPECT_FALSE(choose_rate(accel, true).reset);

    // The rate reaches the frame timer: a 0.1 s step at 10,000x.
    orv_core::FrameTimer timer;
    // The rate counts units per 0.02 s, so a 0.1 s step is five of them: 5 x 9,942,000 =
    // 49,710,000.
    EXPECT_EQ(timer.advance(rate_of(7), 0.1).accelerated, 49'710'000u);
}

TEST(LoopHead, MouseLookStartsWithoutMotionAndSumsItAfterwards) {
    Mouse mouse;
    session::Frame frame;
    frame.mouse = std::pair{100.4f, 50.6f};
    EXPECT_FALSE(update_mouse(mouse, frame, true, false, true));
    EXPECT_EQ(mouse.previous, (std::pair{100, 51}));

    // The pointer has moved by (10, -10) since the last update, but the update that starts the
    // look discards this and leaves the offsets at zero. Otherwise the view would jump on the
    // press.
    frame.right = true;
    frame.mouse = std::pair{110.0f, 41.0f};
    EXPECT_TRUE(update_mouse(mouse, frame, true, false, true));  // now flying by the mouse
    EXPECT_TRUE(mouse.look);
    EXPECT_EQ(mouse.look_offsets, (std::array<std::int32_t, 2>{0, 0}));

    frame.mouse = std::pair{113.0f, 40.0f};
    update_mouse(mouse, frame, true, false, true);
    EXPECT_EQ(mouse.look_offsets, (std::array<std::int32_t, 2>{3, -1}));
    // The position is still (113, 40), so only the recorded motion adds to the offsets: 3 + 5 = 8
    // and -1 + 6 = 5.
    frame.motion = std::pair{5, 6};  // a recorded motion wins over the position change
    update_mouse(mouse, frame, true, false, true);
    EXPECT_EQ(mouse.look_offsets, (std::array<std::int32_t, 2>{8, 5}));

    // The modern scheme has no mouse look; leaving it zeroes the offsets and shows the cursor.
    EXPECT_TRUE(update_mouse(mouse, frame, true, true, true));
    EXPECT_FALSE(mouse.look);
    EXPECT_EQ(mouse.look_offsets, (std::array<std::int32_t, 2>{0, 0}));
}

TEST(LoopHead, PointerCoordinatesRoundAndSaturate) {
    // Halves round away from zero on both sides. NaN and values beyond 32 bits need their own
    // results, because converting them to an integer directly is undefined in C++.
    EXPECT_EQ(round_pixel(2.5f), 3);
    EXPECT_EQ(round_pixel(-2.5f), -3);
    EXPECT_EQ(round_pixel(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(round_pixel(1e20f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_pixel(-1e20f), std::numeric_limits<std::int32_t>::min());
}

TEST(LoopHead, TheDeathSequenceTurnsTheExternalCameraIntoTheGameOver) {
    flight::Flight player;
    player.death = death::Death{};
    player.death->remaining = 0.05;
    player.death->reference = death::CameraReference{.position = {1, 2, 3}, .velocity = {10, 0, -10}, .axes = {}};
    // Close enough to the top of 16 bits that the turn wraps: 65,400 + 248 = 65,648, which is
    // stored as 112.
    std::uint16_t yaw = 65'400;
    count_down_death(player, yaw, 0.02);
    EXPECT_EQ(yaw, static_cast<std::uint16_t>(65'400 + 994 / 4));  // 0.02 s is 994 units
    // The camera reference drifts with its velocity: 1 + 10 x 0.02 = 1.2. The countdown still has
    // 0.03 s left here, so the next step of 1 s overruns it and ends the sequence.
    EXPECT_DOUBLE_EQ(player.death->reference->position[0], 1.2);
    EXPECT_FALSE(death_finished(player));
    count_down_death(player, yaw, 1.0);
    EXPECT_EQ(player.death->phase, death::DeathPhase::GameOver);
    EXPECT_TRUE(death_finished(player));
    // No death: nothing turns.
    flight::Flight alive;
    count_down_death(alive, yaw, 0.02);
    EXPECT_FALSE(death_finished(alive));
}

// The state trace names the live world's words, each None without a navigator.
TEST(LoopHead, StateTraceLine) {
    flight::Flight player;
    player.ship = 12;
    player.hull = {300, 400};
    EXPECT_EQ(state_trace_line(2.5, player, nullptr, "Engines on."),
              "trace state t=2.5 mode=Docked dead=false ship=12 drive=0/0 hull=300/400 docked=None landed=None "
              "sequence=false dust=0 alt=None locked=None log=\"Engines on.\"\n");
    navigation::Navigator nav = orv_test::navigation::navigator_of(
        {orv_test::navigation::body({.kind = navigation::Kind::Planet, .name = "Ebrel"}),
         orv_test::navigation::body({.kind = navigation::Kind::Starport, .name = "Dunmar Field"})});
    // These are indices into the navigator's bodies: the trace prints the docked body by name but
    // the locked one by number. The mode comes from the player instead, which is why the first
    // line can say Docked with docked=None.
    nav.docked = 1;
    nav.landed = navigation::Landed{.index = 1, .state = 48};
    nav.altitude = 1'234;
    nav.locked = 0;
    nav.dust.particles.resize(3);
    player.mode = flight::Mode::Flight;
    EXPECT_EQ(state_trace_line(2.5, player, &nav, ""),
              "trace state t=2.5 mode=Flight dead=false ship=12 drive=0/0 hull=300/400 docked=Some(\"Dunmar Field\") "
              "landed=Some(48) sequence=false dust=3 alt=Some(1234) locked=Some((Some(0), None)) log=\"\"\n");
}

}  // namespace
}  // namespace orvane::frame
