/*
 * Scripts flights by appending key frames, pointer frames and idle frames to a recording, so each
 * step has to leave the game ready for the next one and a changed count shifts all that follows.
 * Flights that click a port take its row from `path_worlds`, which finds it beforehand by starting
 * a game of its own and making a jump in it. Most flights extend the recording of `lifted_off`;
 * the others build on `player_takeoff` or on the first-minutes stages.
 */
#include "support/app/player_paths.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/settings/config.hpp"
#include "orvane/temp_folder.hpp"
#include "support/app/first_minutes.hpp"
#include "support/app/pad_climb.hpp"
#include "support/app/run_state.hpp"
#include "support/app/whole_game.hpp"
#include "support/exe/synthetic_world.hpp"

#include <algorithm>
#include <cmath>

namespace orv_test::app {

namespace {

using orvane::input::WindowKey;
namespace navigation = orvane::navigation;

// The row of body `index` on the places list, which lists the ports in body order.
std::size_t place_row(const navigation::Navigator& nav, std::size_t index) {
    // Counts the ports before `index`, so rows start at 0 and the body itself is left out: for
    // planet, starport, planet, station, index 3 gives row 1. `index` must not exceed the number
    // of bodies.
    return static_cast<std::size_t>(std::count_if(nav.bodies.begin(), nav.bodies.begin() + static_cast<std::ptrdiff_t>(index),
                                                  [](const navigation::Body& b) {
                                                      return b.kind == navigation::Kind::Station ||
                                                             b.kind == navigation::Kind::Starport;
                                                  }));
}

// The marker of the port on `row` clicked on the places list.
void click_place(session::RecordingBuilder& builder, std::size_t row) {
    // The press and the release are two frames at the same point, and three idle frames separate N
    // from the press.
    const auto [x, y] = place_point(row);
    builder.keys({WindowKey::N}, kPathStep).idle(3, kPathStep).pointer(x, y, true, kPathStep).pointer(x, y, false, kPathStep);
}

// The start port's marker clicked on the places list.
void click_start_port(session::RecordingBuilder& builder, const PathWorlds& worlds) {
    click_place(builder, worlds.start_row);
}

// L, the set speed raised and the nose up, and the climb, then `frames` frames. The paths
// launched without the Launch Request and owe its fine: this second launch evades it, and
// the police come for the wanted ship (at 1x in range some 500 frames after L).
void lift_off_again(session::RecordingBuilder& builder, std::size_t frames) {
    builder.keys({WindowKey::L}, kPathStep).idle(5, kPathStep);
    climb_off_pad(builder).idle(frames, kPathStep);
}

}  // namespace

// Gives nothing as soon as one step fails, so a caller never gets a half-filled result. The order
// matters: the rows and indexes of the start system are read before the jump, those of the
// neighbour after it.
std::optional<PathWorlds> path_worlds() {
    // Declared before the loop state, so it is destroyed after it and the folder outlives the game
    // that was made in it.
    const orvane::testing_support::TempFolder folder;
    Loop loop = loop_state(folder.path());
    if (!loop.state) return std::nullopt;
    orvane::RunState& state = *loop.state;
    if (!orvane::restart_new_game(state, 0).ok() || !state.navigator || !state.navigator->docked) return std::nullopt;
    navigation::Navigator& nav = *state.navigator;
    PathWorlds w;
    w.start_port = *nav.docked;
    w.start_row = place_row(nav, w.start_port);
    if (!nav.bodies[w.start_port].parent) return std::nullopt;
    w.start_world = *nav.bodies[w.start_port].parent;
    // The planet's port: of the starports on the other planets, the one lying farthest
    // below the start pad's horizon, so that a straight course to it runs into the start
    // world.
    const auto from_start = [&](const navigation::Body& b, std::size_t i) {
        // Positions are taken relative to the start world, and each coordinate becomes a double
        // before the subtraction, so the squares and sums below are floating point too.
        return static_cast<double>(b.position[i]) - static_cast<double>(nav.bodies[w.start_world].position[i]);
    };
    const navigation::Body& pad = nav.bodies[w.start_port];
    std::optional<double> lowest;
    for (std::size_t k = 0; k < nav.bodies.size(); ++k) {
        const navigation::Body& b = nav.bodies[k];
        // Passes over stations, ports without a parent, ports on the start world itself and ports
        // whose parent is not a planet.
        if (b.kind != navigation::Kind::Starport || !b.parent || *b.parent == w.start_world ||
            nav.bodies[*b.parent].kind != navigation::Kind::Planet)
            continue;
        double along = 0, up = 0, there = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            along += from_start(pad, i) * from_start(b, i);
            up += from_start(pad, i) * from_start(pad, i);
            there += from_start(b, i) * from_start(b, i);
        }
        // This is the cosine of the angle at the start world between the pad and the port: 1 is
        // straight above the pad, -1 straight below. A pad at (1, 0, 0) and a port at (-3, 4, 0)
        // give along -3, up 1 and there 25, so -3 / 5 = -0.6.
        const double elevation = along / std::sqrt(up * there);
        // The first candidate is taken whatever its value; after that only a strictly lower one
        // replaces it, so on a tie the earlier body stays.
        if (lowest && elevation >= *lowest) continue;
        lowest = elevation;
        w.planet_port = k;
        w.planet = *b.parent;
    }
    // Without this check a system with no such port would leave `planet_port` at 0, which is also
    // a valid body index.
    if (!lowest) return std::nullopt;
    w.planet_row = place_row(nav, w.planet_port);
    const auto entry = std::find_if(nav.entries.begin(), nav.entries.end(),
                                    [](const navigation::Entry& e) { return e.code == exe::kNeighbour; });
    const orv_content::CacheLookup lookup(*state.cache);
    // The end check comes first because the jump takes the entry's position in the list, which is
    // meaningful only for an entry that was found.
    if (entry == nav.entries.end() || !nav.jump(lookup, static_cast<std::size_t>(entry - nav.entries.begin())).ok())
        return std::nullopt;
    w.neighbour_bodies = nav.bodies.size();
    // Takes the first starport in body order; a station is not accepted here, although `place_row`
    // counts it.
    const auto port = std::find_if(nav.bodies.begin(), nav.bodies.end(), [](const navigation::Body& b) {
        return b.kind == navigation::Kind::Starport;
    });
    if (port == nav.bodies.end()) return std::nullopt;
    w.neighbour_row = place_row(nav, static_cast<std::size_t>(port - nav.bodies.begin()));
    return w;
}

session::RecordingBuilder lifted_off(bool modern, bool waypoints) {
    orvane::settings::Config config = orvane::settings::Config::defaults();
    config.modern = modern;
    config.enhancements.autopilot_waypoint = waypoints;
    session::RecordingBuilder builder(640, 480, "", modern || waypoints ? config.to_config() : "");
    builder.idle(5, kPathStep).keys({WindowKey::Space}, kPathStep).idle(30, kPathStep).keys({WindowKey::L}, kPathStep);
    builder.idle(5, kPathStep);
    // The climb gets the same `modern` flag as the preferences, so that the keys it holds belong
    // to the scheme the game is playing with.
    climb_off_pad(builder, modern).idle(300, kPathStep);
    return builder;
}

session::RecordingBuilder player_takeoff(std::size_t enter_after, std::size_t enter_frames, std::size_t frames,
                                         bool nose_up, bool modern, double step) {
    orvane::settings::Config config = orvane::settings::Config::defaults();
    config.modern = modern;
    session::RecordingBuilder builder(640, 480, "", modern ? config.to_config() : "");
    builder.idle(5, step).keys({WindowKey::Space}, step).idle(30, step);
    builder.keys({WindowKey::F4}, step).idle(3, step).keys({WindowKey::Key1}, step).idle(10, step);
    builder.keys({WindowKey::F1}, step).idle(10, step);
    builder.keys({WindowKey::L}, step);
    // With `enter_frames` 0 the wait of `enter_after` frames is dropped as well: (25, 0, 100)
    // leaves 100 idle frames after L, not 125.
    if (enter_frames != 0) {
        builder.idle(enter_after, step);
        if (nose_up)
            builder.hold({pad_speed_key(modern), pad_nose_up_key(modern)}, enter_frames, step);
        else
            builder.hold({pad_speed_key(modern)}, enter_frames, step);
    }
    builder.idle(frames, step);
    return builder;
}

session::RecordingBuilder settle_on_the_ground(const SettlePath& path) {
    session::RecordingBuilder builder = player_takeoff(25, 50, path.flight_frames);
    builder.hold({WindowKey::RightShift}, path.brake_frames, kPathStep).idle(5, kPathStep);
    if (path.gear_up) builder.keys({WindowKey::U}, kPathStep).idle(5, kPathStep);
    // The wait is counted in recorded frames, so 100 of them are 2 s of play but about 20 s of
    // flight at 10x. Key 6 then restores 1x before L, and `after_frames` pass at normal speed.
    builder.keys({WindowKey::Key7}, kPathStep).idle(path.wait_frames, kPathStep);
    builder.keys({WindowKey::Key6}, kPathStep).idle(5, kPathStep);
    builder.keys({WindowKey::L}, kPathStep).idle(path.after_frames, kPathStep);
    return builder;
}

session::RecordingBuilder starport_lift_off(const PathWorlds& worlds) {
    session::RecordingBuilder builder = lifted_off();
    click_start_port(builder, worlds);
    // The 60 frames are 1.2 s of play, at most 12,000 s of flight at 10,000x. The landing has to
    // fit in them, because L follows at once.
    builder.idle(3, kPathStep).keys({WindowKey::Key0}, kPathStep).idle(60, kPathStep);
    lift_off_again(builder, 500);
    return builder;
}

session::RecordingBuilder autopilot_at_one_x(const PathWorlds& worlds, std::size_t frames) {
    session::RecordingBuilder builder = lifted_off();
    click_start_port(builder, worlds);
    builder.idle(frames, kPathStep);
    lift_off_again(builder, 300);
    return builder;
}

session::RecordingBuilder planet_port_at_top_rate(const PathWorlds& worlds, std::size_t frames) {
    session::RecordingBuilder builder = lifted_off();
    click_place(builder, worlds.planet_row);
    builder.idle(3, kPathStep).keys({WindowKey::Key0}, kPathStep).idle(frames, kPathStep);
    return builder;
}

// With both fields of `course` false this records the same input as `planet_port_at_top_rate`.
session::RecordingBuilder planet_port_landing(const PathWorlds& worlds, const PlanetCourse& course, std::size_t frames) {
    session::RecordingBuilder builder = lifted_off(false, course.waypoints);
    if (course.climb) {
        // The take-off ends first: until then the pad holds the controls.
        builder.idle(70, kPathStep);
        climb_at_top_rate(builder, kClearClimb);
    }
    click_place(builder, worlds.planet_row);
    builder.idle(3, kPathStep).keys({WindowKey::Key0}, kPathStep).idle(frames, kPathStep);
    return builder;
}

// A move lasts its frames times their length: 40 frames of 0.005 s are 0.2 s, less than 12 frames
// of 0.02 s, which are 0.24 s.
std::vector<CursorMove> cursor_moves() {
    return {
        {WindowKey::Left, kPathStep, 12},
        {WindowKey::Up, session::kFrameSeconds, 15},
        {WindowKey::Right, 0.005, 40},
        {WindowKey::Down, kPathStep, 5},
    };
}

std::size_t galaxy_cursor_tail() {
    // Mirrors `galaxy_cursor` from its first G on and must change with it. The fixed part is 31
    // frames; the moves add 72 and their pauses 8, 111 in all. The climb before G is not included.
    std::size_t tail = 1 + 3 + 1 + 3 + 20 + 3;
    for (const CursorMove& m : cursor_moves()) tail += m.frames + 2;
    return tail;
}

session::RecordingBuilder galaxy_cursor() {
    session::RecordingBuilder builder = lifted_off(true);
    builder.idle(kGalaxyCursorClimb, kPathStep).keys({WindowKey::G}, kPathStep).idle(3, kPathStep);
    for (const CursorMove& m : cursor_moves()) builder.hold({m.key}, m.frames, m.dt).idle(2, kPathStep);
    builder.keys({WindowKey::G}, kPathStep).idle(3, kPathStep);
    builder.hold({WindowKey::Left, WindowKey::Up}, 20, kPathStep).idle(3, kPathStep);
    return builder;
}

session::RecordingBuilder talvenor_station_launch(double step, std::size_t frames) {
    session::RecordingBuilder builder = assemble(first_minutes_from_the_pad().stages).builder;
    const auto frames_of = [&](std::size_t at_20ms) {
        // Keeps the duration when the frame length changes, rounded to the nearest frame: 50
        // frames become 200 at a step of 0.005. Only the waits and holds given in 20 ms frames
        // pass through here; `frames` is used as it stands.
        return static_cast<std::size_t>(static_cast<double>(at_20ms) * kPathStep / step + 0.5);
    };
    builder.keys({WindowKey::F4}, step).idle(frames_of(3), step).keys({WindowKey::Key1}, step);
    builder.idle(frames_of(kStationLiftFrames), step).hold({WindowKey::Enter}, frames_of(50), step);
    return builder.idle(frames, step);
}

session::RecordingBuilder three_body_save_load(const PathWorlds& worlds) {
    session::RecordingBuilder builder = lifted_off();
    climb_for_a_jump(builder);
    // The click has to precede the jump, since `start_row` is a row of the start system's list.
    click_start_port(builder, worlds);
    builder.idle(3, kPathStep).keys({WindowKey::G}, kPathStep).idle(5, kPathStep);
    // The cursor is steered by time alone, 0.18 s left and 0.22 s up. Another cursor speed or star
    // position would need other counts, or H would not aim at Talvenor.
    builder.hold({WindowKey::Left}, 9, kPathStep).hold({WindowKey::Up}, 11, kPathStep).idle(5, kPathStep);
    builder.keys({WindowKey::H}, kPathStep).idle(40, kPathStep);
    builder.keys({WindowKey::F5}, kPathStep).idle(kSaveLoadBetween, kPathStep);
    // Shift goes down in the same frame as F5, which makes this the load and not a second save.
    builder.keys({WindowKey::LeftShift, WindowKey::F5}, kPathStep).idle(kSaveLoadAfter, kPathStep);
    return builder;
}

}  // namespace orv_test::app
