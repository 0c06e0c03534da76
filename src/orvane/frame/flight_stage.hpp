// The player's flight step of a playing frame, after the key dispatch and before the rest
// of the world moves: it picks the flight model (the DOS engine's rules through
// `original_flight::OriginalFlight`, or the developer's prototype model in `flight::Flight`),
// feeds it the held keys, picks which of the DOS engine's step routines applies (landed,
// pad take-off, free flight, station, starport or planet approach) and turns what the step
// reports into docking, landings, take-offs, collision damage, texts, messages and sounds.
// Also here: the launch completion, which the world order runs later in the frame when the
// record has just left a station or a pad.
//
// Everything it reads and writes is the loop state's; its own lasting words are in
// `FlightStageState`, kept in the loop state. The navigator is optional: without one only
// free flight runs.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/collision.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/app/options.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/session/frame.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct RunState;
}
namespace orvane::input {
struct OriginalKeyState;
}
namespace orvane::navigation {
struct Navigator;
class Library;
}  // namespace orvane::navigation

namespace orvane::frame {

// The ship's pose on the body it is landed on, in that body's frame.
struct LandedPose {
    std::size_t body = 0;
    original_flight::BodyPose pose;
    friend bool operator==(const LandedPose&, const LandedPose&) = default;
};

// What the flight stage keeps between frames; a restart makes it anew.
struct FlightStageState {
    double prototype_time = 0;                      // unspent seconds of the prototype model
    std::optional<std::size_t> launch_port;         // just launched from this station: touching it is no docking
    std::optional<std::size_t> last_station;        // the station whose spin last carried the ship
    std::optional<original_flight::FloatMatrix> last_rotation;  // that station's rotation then
    std::optional<LandedPose> landed_pose;
    double trace_timer = 0;                         // seconds since the last trace line
    bool capture_locked = false;                    // --capture-planet has engaged its starport
    // --capture began during a pad take-off: set once as the frame loop begins, when the
    // navigator then holds a take-off record; the capture's automation lifts the ship off.
    bool capture_takeoff = false;
    // Another game in place: its ship is on no pose, left no port and turns with no
    // station, and the prototype's unspent time goes; the trace timer and the captures'
    // marks stay with the run.
    void forget_game() {
        prototype_time = 0;
        launch_port.reset();
        last_station.reset();
        last_rotation.reset();
        landed_pose.reset();
    }
    friend bool operator==(const FlightStageState&, const FlightStageState&) = default;
};

// What the stage is given besides the loop state.
struct FlightContext {
    const Options& opts;
    const session::Frame& frame;  // held keys and the pointer
    double step = 0;              // the simulation step, seconds
};

// What a DOS step routine reports, as the main loop reads it: the contact distance (-1
// none), the status byte (bit 7 a collision contact, bit 5 inside the launch port), the
// bay byte of a contact and three bytes only the trace shows.
struct StepOutcome {
    std::int32_t distance = -1;
    std::uint8_t status = 0;
    std::uint8_t bay = 0;
    std::array<std::uint8_t, 3> extra{};
    friend bool operator==(const StepOutcome&, const StepOutcome&) = default;
};
StepOutcome outcome_of(const orv_core::collision::Sweep& sweep);

// After a station or starport approach: a bay contact. After a planet or moon approach: a
// touchdown. A collision (bit 7) is neither.
inline bool bay_contact(std::uint8_t status) { return (status & 0xE0) == 0x60; }
inline bool touchdown(std::uint8_t status) { return (status & 0xC0) == 0x40; }

// The body the ship approaches this frame and what its step routine needs of it: the
// landing-body record of the body (for a starport, of the body it stands on) with that
// body's position, the approached body's index, the ship model's record, and for a
// starport its own landing-body record and position.
struct Approach {
    orv_core::frames::Body surface{};
    original_flight::Triple64 position{};
    std::size_t index = 0;
    orv_core::objects::ModelInfo ship_model{};
    std::optional<original_flight::FramedBody> starport;
};

// The approach of the ship at `ship` (absolute) with model record `ship_model` (none: no
// approach). `every_body` is the `autopilot_collisions` enhancement: the nearest body in
// reach of all; without it starports first, then stations, then planets and moons.
std::optional<Approach> approach_context(const navigation::Navigator& navigator, const navigation::Library& models,
                                         const original_flight::Triple64& ship,
                                         const std::optional<orv_core::objects::ModelInfo>& ship_model,
                                         bool every_body);

// Which approach routine ran.
enum class Routine : std::uint8_t { Station, Starport, Surface };

// What a step's status means for the main loop: a bay contact at a station or starport,
// or a touchdown on a planet or moon.
enum class ContactKind : std::uint8_t { Bay, Touchdown };
struct Contact {
    ContactKind kind = ContactKind::Bay;
    std::size_t body = 0;
    std::uint8_t bay = 0;
    friend bool operator==(const Contact&, const Contact&) = default;
};

// The contact of an approach to `body`. While the launch-port guard names this station
// there is none, and the guard stays only while the ship is inside the port (bit 5).
std::optional<Contact> contact_of(Routine routine, std::size_t body, const StepOutcome& outcome,
                                  std::optional<std::size_t>& launch_port);

// A bay contact asks the navigator: allowed at a station starts the docking sequence (1x,
// sound 19, a message), at a starport lands on its pad; refused, the warning. A touchdown
// on a planet or moon lands there. The record is written back after a landing.
void act_on_contact(RunState& state, navigation::Navigator& navigator, original_flight::OriginalFlight& flight,
                    const Contact& contact);

// A collision contact (status bit 7) damages the ship by the step's total against the
// hull's mass word (25 without statistics): hull hit, sound 12; shields only, 13; no
// partner, nothing. Nothing during a death sequence.
void contact_damage(RunState& state, const orv_core::collision::Sweep& sweep);

// The developer captures' hand on the DOS keyboard state. --capture-start, from frame 80
// on and while neither taking off nor landed, holds the speed-up control. --capture begun
// during a pad take-off holds speed-up while the ship is slower than 500 (speed word x
// 97.0703125 / 1000), and no pitch: off an upright pad the set speed alone carries the
// ship out of the port's airspace, while the pitch-up control held from the lift-off on
// turns the nose over and keeps the ship in the airspace.
void capture_automation(const RunState& state, const Options& opts, const original_flight::OriginalFlight& flight,
                        input::OriginalKeyState& keys);

// The developer trace's timer: adds the step and is due at 0.1 s or more, or every frame
// with `every_frame` (ORV_TRACE_ALL); a due timer restarts at 0.
bool trace_due(double& timer, double step, bool every_frame);

// The developer trace line of one DOS-rules step, written to standard error while
// ORV_TRACE is set: the input time, the DOS keyboard's thrust flags, control bits and
// pointer flag, the mode byte, the pad take-off, the gear, set speed, thrust and velocity
// words, the step's contact (distance, status), the frame body, the body the step scanned
// against, the nearest world in km, the autopilot's target, the station the ship has just
// left (the launch-port guard), the nearest station in metres and the absolute position.
std::string flight_trace_line(const RunState& state, const original_flight::OriginalFlight& flight,
                              const input::OriginalKeyState& keys, const std::optional<StepOutcome>& outcome,
                              std::optional<std::size_t> scanned);

// The player's flight step of one frame over the loop state. An error ends the game with
// its text.
orv_core::Result<void> flight_stage(RunState& state, const FlightContext& ctx);

// The launch completion: the record was docked at the previous frame and is in flight now
// (the caller tests that). Builds the flight state at the station's port or on the pad
// and sets the status line. An error ends the game with its text.
orv_core::Result<void> complete_launch(RunState& state, const FlightContext& ctx);

}  // namespace orvane::frame
