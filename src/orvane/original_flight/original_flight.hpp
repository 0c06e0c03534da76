// The player ship's flight state under the DOS game's flight rules: the ship
// (orv_core::player::Player) with the pad frames of a surface take-off, the autopilot's
// guidance words, two emulated keyboards, the real-time clock that turns frame times into
// game-clock units, the time-acceleration rate, and the landing-gear and contact words.
// It is not saved as such: it is built from the player's record at a new game, at every
// load and whenever the main loop rebuilds it, and written back into the record after
// every step, with the DOS words the record's floating-point fields cannot carry kept in
// the record's resume words.
//
// The operations live in three files: construction.cpp (from the record, the write-back,
// the absolute position and the pad conversion), stepping.cpp (the frame's keys, free
// flight, the surface-frame step, the autopilot hooks and direct placement) and pads.cpp
// (the pad take-off, pinning to a landed body, the landed and landing steps, settling on a
// pad).
//
// Between the record and the DOS words: record position = position word / 9,700; record
// velocity = velocity word x 97.0703125 / 9,700; record axis = orientation word x 2^-31.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/player/keyboard.hpp"
#include "orv_core/player/player.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orv_core/world/autopilot.hpp"
#include "orv_core/world/collision.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/physics.hpp"
#include "orvane/original_flight/resume_state.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace orv_core::objects {
struct ModelInfo;
}
namespace orv_core::surface {
struct Context;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}
namespace orv_content {
class VerifiedCache;
}
namespace orvane::input {
struct OriginalKeyState;
}

namespace orvane::original_flight {

using orv_core::physics::Matrix;
using orv_core::physics::Triple16;
using orv_core::physics::Triple32;
using orv_core::physics::Triple64;
using FloatMatrix = std::array<std::array<double, 3>, 3>;

// Game-clock units per 20 ms at acceleration steps 0..4.
inline constexpr std::array<std::uint32_t, 5> kTimeRates{994, 9942, 99420, 994200, 9942000};
// A frame steps the flight by whole granules of game-clock and real time (see `time_carry`).
inline constexpr std::uint32_t kTimeGranule = 128;
inline constexpr std::uint32_t kRealGranule = 256;

// DOS flight-mode codes set here and by the main loop.
inline constexpr std::uint8_t kModeNormal = 0;
inline constexpr std::uint8_t kModeAutopilot = 2;
inline constexpr std::uint8_t kModeSettled = 46;  // the autopilot settled the ship on a pad

inline constexpr std::uint16_t kGearDown = 65535;

// PadWords, PadCache and Guidance, which the record's resume words carry too, are in
// resume_state.hpp.

// A body's frame entry and its absolute position.
struct FramedBody {
    orv_core::frames::Body entry;
    Triple64 position{};
};

// The ship's position along a body's axes and its rows in the body's axes.
struct BodyPose {
    std::array<double, 3> position{};
    FloatMatrix rows{};
    friend bool operator==(const BodyPose&, const BodyPose&) = default;
};

struct Atmosphere {
    bool entered = false;
    std::uint32_t speed_word = 0;
    friend bool operator==(const Atmosphere&, const Atmosphere&) = default;
};

struct OriginalFlight {
    std::optional<PadCache> pad_cache;                   // only while a pad take-off runs
    std::optional<orv_core::frames::Bodies> pad_bodies;  // 1 the ship, 2 the landing body, 3 a separate port
    orv_core::player::Player player;
    std::optional<Guidance> guidance;                    // while present the autopilot flies
    bool atmosphere_hit = false;                         // the last surface-frame step met an atmosphere
    std::uint32_t atmosphere_speed = 0;                  // `speed_word` at that moment
    orv_core::keyboard::Keyboard keys;                   // the DOS scan codes held
    orv_core::keyboard::Keyboard steering_keys;          // the six steering flags as codes 0..5
    std::uint64_t clock_us = 0;                          // real time summed from the frame times
    // The game-clock time not yet stepped by, in twentieths of a unit. A frame steps by
    // whole granules of its time (128 game-clock units, 256 real ones) and carries the
    // rest to the next: the DOS engine's position step drops the time's low 7 bits and
    // reverse thrust grows by the real time's bits above 8, so a frame shorter than the
    // DOS machine's 20 ms tick would otherwise lose motion every frame (a tenth of it at
    // 20 ms, about half at 5 ms) and reverse thrust would never build. A departure from
    // the DOS engine, which stepped whole ticks.
    std::uint32_t time_carry = 0;
    std::uint32_t real_carry = 0;
    std::int64_t collision_radius = 0;
    std::uint32_t time_rate = kTimeRates[0];             // game-clock units per 20 ms
    std::uint32_t speed_word = 0;                        // length of the velocity words
    std::uint32_t thruster_class = 0;                    // 0..2 from the lateral thrust maximum
    std::int16_t forward_thrust_max = 0;
    std::uint16_t gear_word = 0;                         // 0 retracted .. 65535 fully down
    bool gear_down = false;

    // The world tick's words of the DOS flight record, not saved and not otherwise read:
    // what the two three-word slots mean is not known, so the world tick only performs
    // what the DOS engine does to them. An arrival resets `arrival_slot` to (0, 0, 29,111)
    // and clears `approach_slot`; a mission-script ship closing in on the player copies
    // `arrival_slot` into `approach_slot`, or clears it when `speed_word` is below 40,000.
    // `pad_counter` counts the frames parked on a starport seat, wrapping at 256.
    std::array<std::uint16_t, 3> arrival_slot{};
    std::array<std::uint16_t, 3> approach_slot{};
    std::uint8_t pad_counter = 0;

    // The main loop's words of the DOS flight record that only the player's flight step
    // reads or writes (frame/flight_stage), not saved. `cockpit_view` is set each frame
    // while the flight view shows no map overlay and no status page. A set
    // `disengage_request` makes the next flight step let go of the autopilot (and ends a
    // pad take-off the autopilot had taken over); the step clears it. `guidance_counter`
    // restarts at 0 whenever the autopilot's words are taken from the ship's own motion;
    // the DOS engine keeps it in the record and nothing here steers by it.
    bool cockpit_view = false;
    bool disengage_request = false;
    std::uint32_t guidance_counter = 0;

    // --- a new commander (new_commander.cpp) ---

    // The record and flight state of a new game's commander at the navigator's start: its
    // start record (`new_game`), port (`docked`) and the port's bodies, the start table's
    // row, the ship's model and statistics from the cache. Docked at a station start
    // (place byte 42), else standing on the port's pad with its take-off begun. Refused,
    // first failure first: "No source new-game record.", "New commander has no starting
    // port.", "Starting port is missing.", "Missing model records.", "Missing ship
    // statistics.", "Missing new-game model.", "Missing new-game ship statistics.", the
    // start table's "Unsupported source start type {}.", "Invalid starting cash.".
    static orv_core::Result<std::pair<flight::Flight, OriginalFlight>> new_commander(const orv_content::VerifiedCache& cache,
                                                        const navigation::Navigator& navigator);

    // --- construction and write-back (construction.cpp) ---

    // The flight state of a record, with the ship's statistics when there are any (their
    // thrust word and gun mountings). The record's resume words are taken back when the
    // rest of the record still matches them, unless they are a pad take-off's (see
    // `take_pad_resume`). Never fails: numbers saturate, NaN becomes 0.
    static OriginalFlight from_flight(const flight::Flight& record,
                                      const std::optional<orv_core::ships::ShipStats>& stats);
    // Whether the record's resume words match the rest of the record (a pad take-off's
    // but for the position, which `take_pad_resume` checks).
    static bool resumes(const flight::Flight& record);
    // The pad take-off of a record whose resume words carry one, taken back: the resume
    // words whole, the take-off's table made again from the landing body and the port (as
    // `begin_pad_takeoff` makes it) with its moving words and counters from the record.
    // False, and the state unchanged, when the record carries no matching take-off, its
    // table does not fit these bodies or the ship would not stand at the record's position.
    bool take_pad_resume(const flight::Flight& record, const orv_core::frames::Body& landing,
                         const Triple64& landing_position, const orv_core::frames::Body& port,
                         const Triple64& port_position, const orv_core::objects::ModelInfo& ship_model,
                         const std::optional<orv_core::ships::ShipStats>& stats);
    // The six thrust limits (left, right, bottom, top, main, reverse) as the three range
    // words (with the thruster class and forward maximum they give), as `from_flight` makes
    // them from a record's thruster damage.
    void set_thrust_limits(const std::array<std::int16_t, 6>& limits);
    // A copy with the time rate of acceleration step 0..4 (larger steps count as 4).
    OriginalFlight with_time_acceleration(std::uint32_t step) const;
    // Writes the state into the record after a step: `write`, and one more tick.
    void apply(flight::Flight& record) const;
    // Writes the state into the record: position, velocity, axes, angles, thrust, set
    // speed, gear and the resume words (with the autopilot's words and a pad take-off's
    // while they run). A save writes it so between steps.
    void write(flight::Flight& record) const;
    // The ship's position in the system's root frame.
    Triple64 absolute_position() const;
    // Pad words converted into (flag set) or out of (flag clear) entry 2's rotating frame
    // of a copy of `table`.
    static PadWords pad_turn(const orv_core::frames::Bodies& table, const PadWords& words, bool into_rotating);

    // --- the frame's steps and placement (stepping.cpp) ---

    // Reads the frame's keys into the keyboards and the steering words; returns this
    // frame's accelerated time step in game-clock units.
    std::uint32_t prepare(const input::OriginalKeyState& input, double seconds);
    // One free-flight frame.
    orv_core::Result<void> step(const input::OriginalKeyState& input, double seconds);
    // One frame in the rotating frame of a planet or moon (and of a surface starport), with
    // the collision and atmosphere tests.
    orv_core::Result<orv_core::collision::Sweep> step_scan(const input::OriginalKeyState& input,
                                                           const orv_core::frames::Body& body,
                                                           const Triple64& body_position,
                                                           const std::optional<FramedBody>& starport, double seconds,
                                                           const orv_core::objects::ModelInfo& ship_model,
                                                           const orv_core::surface::Context* shapes);
    // Carries the ship round `centre` by the rotation `m`.
    void co_rotate(const Triple64& centre, const FloatMatrix& m);
    // Ends guidance; whether it was active.
    bool clear_guidance();
    void teleport(const Triple64& position);
    void shift(const Triple64& position);
    void place(const Triple64& position, const Matrix& orientation);
    void face(const Triple64& target);
    void align_to(const FloatMatrix& m);
    void docked_rows();
    Atmosphere take_atmosphere();

    // --- pads, landing and take-off (pads.cpp) ---

    void begin_pad_takeoff(const orv_core::frames::Body& landing, const Triple64& landing_position,
                           const orv_core::frames::Body& port, const Triple64& port_position,
                           const orv_core::objects::ModelInfo& ship_model);
    // One frame of a take-off; "No pad takeoff world to step." without one.
    orv_core::Result<orv_core::collision::Sweep> step_pad(const input::OriginalKeyState& input,
                                                          const orv_core::surface::Context* shapes, double seconds);
    void move_pad_bodies(const Triple64& position, const Matrix& orientation);
    void end_pad_takeoff();
    BodyPose pose_in_body(const Triple64& body_position, const Matrix& body_orientation) const;
    void pin_to_body(const BodyPose& pose, const Triple64& body_position, const Matrix& body_orientation);
    std::uint32_t step_landed(const input::OriginalKeyState& input, std::uint8_t mode, double seconds);
    orv_core::Result<orv_core::collision::Sweep> step_landing(const input::OriginalKeyState& input,
                                                              const orv_core::frames::Body& body,
                                                              const Triple64& body_position, double seconds,
                                                              const orv_core::objects::ModelInfo& ship_model,
                                                              const orv_core::surface::Context* shapes);
    orv_core::Result<orv_core::collision::Sweep> step_starport_landing(
        const input::OriginalKeyState& input, const orv_core::frames::Body& body, const Triple64& body_position,
        const FramedBody& starport, double seconds, const orv_core::objects::ModelInfo& ship_model,
        const orv_core::surface::Context* shapes);
    void settle_autopilot_pad(const Triple64& position, const Matrix& orientation);

private:
    // The ship's pad words in the rotating frame: the cached ones while the motion's linear
    // words still equal the cache's, else a new conversion.
    PadWords rotating_words() const;
    // The resume words' part of a pad take-off (pad bodies and cache present).
    PadResume pad_resume() const;
    // The resume words into the ship and this state (`model` the record's ship, the gun
    // mountings the statistics' when given).
    void take_resume(const ResumeState& r, std::uint32_t ship, const std::optional<orv_core::ships::ShipStats>& stats);
    // Moves the ship to an absolute position: through pad entry 2 while pad bodies exist.
    void move_to(const Triple64& position);
};

// A record's position of a DOS position word (the word / 9,700); `from_flight` turns it
// back into the same word.
double record_position(std::int64_t word);

// The rows of a frame whose forward axis points along `direction`: the side axis is
// reference x forward, normalised, with the reference the up axis (0, 1, 0), or the x axis
// when the direction is within about 8 degrees of vertical; up is forward x side. The
// direction's and the side axis's lengths are floored at `floor`.
FloatMatrix rows_along(const std::array<double, 3>& direction, double floor);

// The autopilot's words toward a point and toward a body stopped at `radius`. The field
// `guidance` of the flight state holds what these return while the autopilot flies, so
// the two queries stand beside the record rather than in it.
Guidance guidance(const OriginalFlight& flight, const Triple64& target, const Triple32& target_velocity,
                  std::int32_t gain);
Guidance body_guidance(const OriginalFlight& flight, const Triple64& target, const Triple32& target_velocity,
                       std::int64_t radius);
// The whole guidance records behind them, with the distance shift the navigator's
// autopilot decides by; `words_of` is what the main loop installs of one.
orv_core::autopilot::Guidance guidance_record(const OriginalFlight& flight, const Triple64& target,
                                              const Triple32& target_velocity, std::int32_t gain);
orv_core::autopilot::Guidance body_guidance_record(const OriginalFlight& flight, const Triple64& target,
                                                   const Triple32& target_velocity, std::int64_t radius);
// The autopilot's words are the guidance's velocity change, thrust and turn.
Guidance words_of(const orv_core::autopilot::Guidance& g);

// The frame table of the ship near a body: the ship (`motion`'s velocity, rows and model,
// at `relative`, with the landing gear's word) in entry 1 inside the body's frame, the
// body in entry 2 at `body_position`, and a separate starport in entry 3 when there is
// one; every entry a frame and collision candidate with a stale cache. Returns the table
// and its last entry.
struct SurfaceTable {
    orv_core::frames::Bodies table;
    std::size_t last = 2;
};
SurfaceTable surface_table(std::int32_t step, const Triple64& relative, const orv_core::physics::Motion& motion,
                           const orv_core::objects::ModelInfo& ship_model, const orv_core::frames::Body& body,
                           const Triple64& body_position, const std::optional<FramedBody>& starport,
                           std::uint16_t gear_word);

// One guided or key step of the ship in slot 1 of `table`, with the collision scan.
orv_core::Result<orv_core::collision::Sweep> tick_guided(orv_core::player::Player& ship,
                                                         const std::optional<Guidance>& guidance, std::uint32_t dt,
                                                         orv_core::frames::Bodies& table,
                                                         const orv_core::surface::Context* shapes);

}  // namespace orvane::original_flight
