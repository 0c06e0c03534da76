/*
 * Works out how much time a frame gives the simulation, the audio and the game clock, and carries
 * the mouse and the death sequence from one frame to the next. The real time measured here is
 * limited first, then replaced by a fixed or recorded step where a capture or replay needs one. No
 * state is kept in this code: whatever lasts between frames belongs to the caller and is changed
 * through references.
 */
#include "orvane/frame/loop_head.hpp"

#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/death/death.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::frame {

// Index 2 reads 99'420; index 9 is held to 4 and reads 9'942'000 instead of running off the table.
std::uint32_t rate_of(std::uint64_t time_accel) { return kRates[std::min<std::uint64_t>(time_accel, 4)]; }

Timing measure(platform::Clock& clock, std::chrono::nanoseconds last_instant) {
    const std::chrono::nanoseconds now = clock.now();
    // An instant earlier than the last one counts as no time, so a step is never negative.
    const double seconds = std::max(std::chrono::duration<double>(now - last_instant).count(), 0.0);
    // After a stall of 0.3 s the simulation gets 0.1 s and the audio 0.3 s; after 2 s they get 0.1
    // s and 0.5 s. `instant` is the real time, so what was cut off is not made up later.
    return {.instant = now, .frame = std::min(seconds, kMaxFrameSeconds), .audio = std::min(seconds, kMaxAudioSeconds)};
}

double simulation_step(const Options& opts, double input_dt) {
    // Tested first, so the planet capture's longer step wins if several capture options are set.
    if (opts.capture_planet) return 0.1;
    if (opts.capture_gameover || opts.capture_start) return 0.02;
    return input_dt;
}

double audio_seconds(const Options& opts, bool replay, double audio_time, double step) {
    if (opts.capture_gameover || opts.capture_planet || opts.capture_start || replay) return step;
    return audio_time;
}

RateChoice choose_rate(std::uint64_t& time_accel, bool held_to_normal) {
    if (!held_to_normal) return {.rate = rate_of(time_accel), .reset = false};
    const bool reset = time_accel != 0;
    // The caller's own index is cleared, so time stays at 1x after the hold ends until it is
    // raised again. `reset` is therefore true only in a frame that found a raised index.
    time_accel = 0;
    return {.rate = kRates[0], .reset = reset};
}

std::int32_t round_pixel(float value) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    // The limits are compared as doubles because a float cannot hold 2,147,483,647 exactly.
    return static_cast<std::int32_t>(std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

bool update_mouse(Mouse& mouse, const session::Frame& frame, bool flight_live, bool modern_scheme,
                  bool player_in_flight) {
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    if (frame.mouse) position = std::pair{round_pixel(frame.mouse->first), round_pixel(frame.mouse->second)};
    std::array<std::int32_t, 2> motion{};
    // A motion given by the frame takes precedence over the change of position. With neither a
    // motion nor two positions to compare, the movement is zero.
    if (frame.motion) {
        motion = {frame.motion->first, frame.motion->second};
    } else if (position && mouse.previous) {
        // Wrapping differences: two saturated positions never overflow.
        motion = {static_cast<std::int32_t>(static_cast<std::uint32_t>(position->first) -
                                            static_cast<std::uint32_t>(mouse.previous->first)),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(position->second) -
                                            static_cast<std::uint32_t>(mouse.previous->second))};
    }
    // A frame without a pointer keeps the old position, so the next known one yields the movement
    // across the whole gap.
    if (position) mouse.previous = position;
    mouse.motion = motion;

    const bool look = frame.right && flight_live && !modern_scheme;
    if (look && !mouse.look) {
        mouse.look_offsets = {};  // the first frame of mouse look takes no motion
    } else if (look) {
        // Offsets add up while the look lasts: movements of 3 and then 4 after its first frame
        // give 7. The sum is unsigned so that it wraps, where signed overflow would be undefined.
        for (std::size_t i = 0; i < 2; ++i)
            mouse.look_offsets[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(mouse.look_offsets[i]) +
                                                              static_cast<std::uint32_t>(motion[i]));
    } else {
        mouse.look_offsets = {};
    }
    mouse.look = look;

    // Mouse look can run while the player is not in flight; only both together count as flying,
    // and only a change of that is reported.
    const bool flying = look && player_in_flight;
    const bool changed = flying != mouse.flying;
    mouse.flying = flying;
    return changed;
}

void forget_mouse(Mouse& mouse) {
    // `flying` is deliberately not cleared here: the next `update_mouse` compares against it and
    // can still report that the cursor must change.
    mouse.previous.reset();
    mouse.look = false;
    mouse.look_offsets = {};
    mouse.motion = {};
}

void count_down_death(flight::Flight& player, std::uint16_t& camera_yaw, double step) {
    if (player.death) death::count_down(*player.death, camera_yaw, step);
}

bool death_finished(const flight::Flight& player) {
    return player.death && player.death->phase == death::DeathPhase::GameOver;
}

std::string state_trace_line(double t, const flight::Flight& player, const navigation::Navigator* navigator,
                             std::string_view status_line) {
    namespace debug = orv_core::debug;
    const auto modes = flight::mode_names();
    const auto mode = static_cast<std::size_t>(player.mode);
    // These defaults are what the line prints without a navigator.
    std::optional<std::string> docked;
    std::optional<unsigned> landed;
    bool sequence = false;
    std::size_t dust = 0;
    std::optional<std::int32_t> altitude;
    std::string locked = "None";
    if (navigator) {
        const navigation::Navigator& nav = *navigator;
        // A docked index beyond the bodies prints as None rather than reading outside the list.
        if (nav.docked && *nav.docked < nav.bodies.size()) docked = nav.bodies[*nav.docked].name;
        if (nav.landed) landed = nav.landed->state;
        sequence = nav.sequence.has_value();
        dust = nav.dust.particles.size();
        altitude = nav.altitude;
        locked = orv_core::format("Some(({}, {}))", debug::of(nav.locked), debug::of(nav.ship_lock));
    }
    return orv_core::format("trace state t={:.1} mode={} dead={} ship={} drive={}/{} hull={}/{} docked={} landed={} "
                            "sequence={} dust={} alt={} locked={} log={:?}\n",
                            t, mode < modes.size() ? modes[mode] : "?", player.death.has_value(), player.ship,
                            player.loadout.drive, player.combat.drive, player.hull[0], player.hull[1],
                            debug::of(docked), debug::of(landed), sequence, dust, debug::of(altitude), locked,
                            status_line);
}

}  // namespace orvane::frame
