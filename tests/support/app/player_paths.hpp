// Paths a player takes, as recordings of input on the synthetic installation: a new
// commander lifts off Gateway's starport pad and flies clear, and then lets the autopilot
// land at that starport (at 10,000x or at 1x) and lifts off again; or lets it fly to the
// planet's port at 10,000x, straight or round the start world; or opens the galaxy map and
// moves its cursor with the arrow keys; or jumps to Talvenor, clicks a place of its places
// list, saves with F5 and loads with Shift+F5. The player-path tests play them and read
// their replay states; the restore check walks some of them with the other program
// recordings.
#pragma once

#include "orvane/input/window_key.hpp"
#include "support/session/recording.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv_test::app {

inline constexpr double kPathStep = 0.02;

// What the paths need to know of the synthetic installation's worlds: the start port and
// its row on Gateway's places list and the world it stands on; the port on another planet
// that lies farthest below the start pad's horizon, its row and its planet; Talvenor's
// bodies and the row of a port there.
struct PathWorlds {
    std::size_t start_port = 0, start_row = 0, start_world = 0;
    std::size_t planet_port = 0, planet_row = 0, planet = 0;
    std::size_t neighbour_bodies = 0, neighbour_row = 0;
};
std::optional<PathWorlds> path_worlds();

// The start of every path: Space at the intro chooses the default start (on Gateway's
// starport pad); L lifts off, the set speed raised (Enter in the classic scheme, W in the
// modern one) and the nose up, and the ship climbs clear of the port. The recording
// carries its preferences when they differ from the defaults: the modern scheme, or the
// autopilot's detour around worlds switched on.
session::RecordingBuilder lifted_off(bool modern = false, bool waypoints = false);

// A take-off from the default start: the services opened (F4), the Launch Request (1), the
// services closed (F1) and L; then, when `enter_frames` is not 0, Enter held that many
// frames from `enter_after` frames after L; then `frames` frames with no key. README's
// first minutes press no flight key after L (`enter_frames` 0).
// With `nose_up` the nose-up key is held with the set speed's, as the lift-off line on the
// screen says (classic Enter and Z, or with `modern` W and Up, the modern scheme then
// chosen in the recording's preferences). The frames last `step` seconds.
session::RecordingBuilder player_takeoff(std::size_t enter_after, std::size_t enter_frames, std::size_t frames,
                                         bool nose_up = false, bool modern = false, double step = kPathStep);

// A ship left to settle on the ground: the take-off above with Enter held 1 s from 0.5 s
// after L, `flight_frames` frames of flight, right Shift held `brake_frames` frames (the set
// speed brought to 0), U when `gear_up`, 7 (time at 10x) and `wait_frames` frames with no
// key; then 6 (1x), L and `after_frames` frames.
struct SettlePath {
    std::size_t flight_frames = 0, brake_frames = 0, wait_frames = 0, after_frames = 0;
    bool gear_up = false;
};
session::RecordingBuilder settle_on_the_ground(const SettlePath& path);

// After the lift-off, the start port's marker clicked on the places list, time at 10,000x
// until the autopilot has set the ship down there; then L, the set speed raised and the
// climb.
session::RecordingBuilder starport_lift_off(const PathWorlds& worlds);

// After the lift-off, the start port's marker clicked on the places list, time left at 1x
// for `frames` frames, in which the autopilot sets the ship down there; then L, the set
// speed raised and the climb.
session::RecordingBuilder autopilot_at_one_x(const PathWorlds& worlds, std::size_t frames);

// After the lift-off, the marker of the planet's port clicked on the places list and time
// at 10,000x for `frames` frames: the autopilot's straight course from the start world.
session::RecordingBuilder planet_port_at_top_rate(const PathWorlds& worlds, std::size_t frames);

// How a flight to the planet's port begins after the lift-off: at once, with the
// autopilot's detour around worlds switched on; or, with the detour off, after a climb
// clear of the start world: the climb before a jump with `kClearClimb` frames at 10,000x.
struct PlanetCourse {
    bool waypoints = false;
    bool climb = false;
};
inline constexpr std::size_t kClearClimb = 400;
// After the lift-off (and the climb), the marker of the planet's port clicked on the
// places list and time at 10,000x for `frames` frames, in which the autopilot lands there.
session::RecordingBuilder planet_port_landing(const PathWorlds& worlds, const PlanetCourse& course, std::size_t frames);

// A held arrow of the galaxy-cursor path: its key, the frames' length and their number.
struct CursorMove {
    orvane::input::WindowKey key;
    double dt;
    std::size_t frames;
};
std::vector<CursorMove> cursor_moves();
// The frames of the path's end that follow the lift-off: G, the moves, G and a turn with
// the arrows.
std::size_t galaxy_cursor_tail();
// The frames the galaxy-cursor path climbs on after the lift-off, until the take-off from
// the upright pad has ended (about 30 frames after the lift-off's own climb).
inline constexpr std::size_t kGalaxyCursorClimb = 100;
// In the modern scheme: after the lift-off and that climb G opens the galaxy map, the arrows are held as
// `cursor_moves` says, each followed by two idle frames; G closes the map and Left and Up
// are held for 20 frames.
session::RecordingBuilder galaxy_cursor();

// The README's first minutes from the default start, which end docked at Talvenor's
// station; then, in frames of `step` seconds, F4 (the services), 1 (the Launch Request),
// the lift out, Enter held a second (the set speed raised) and `frames` frames with no key.
inline constexpr std::size_t kStationLiftFrames = 760;  // of 20 ms
session::RecordingBuilder talvenor_station_launch(double step, std::size_t frames);

// The frames between F5 and Shift+F5, and after the load, on the save-and-load path.
inline constexpr std::size_t kSaveLoadBetween = 25, kSaveLoadAfter = 5;
// After the lift-off and the climb before a jump, the start port's marker clicked on the
// places list; G, the cursor moved onto Talvenor, H; F5, the frames between, Shift+F5 and the frames after.
session::RecordingBuilder three_body_save_load(const PathWorlds& worlds);

}  // namespace orv_test::app
