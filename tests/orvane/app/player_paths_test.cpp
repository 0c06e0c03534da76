// Paths a player takes through the game, each played from a recording on the synthetic
// installation and checked on its replay states: by the game's test variant
// (ORV_TRACE_REPLAY_STATE), or in this process through the game's own frame, where the
// worlds' places can be read too. A new commander lifts off Gateway's starport pad, flies
// clear, and then
//   - lets the autopilot land the ship at that starport again (at 10,000x, or at 1x) and
//     lifts off once more with L;
//   - lets the autopilot fly to the planet's port at 10,000x: with its detour around worlds
//     it lands there; without it, its straight course to the port behind the start world
//     runs into that world, a 200 s frame carries the ship deep inside it, and the ship is
//     destroyed;
//   - opens the galaxy map and moves its cursor with the arrow keys, which leave the ship as
//     it flies;
//   - jumps to Talvenor, a system of many bodies, clicks a place of its places list (the
//     autopilot takes it), saves with F5 and loads with Shift+F5: the game goes on from the
//     loaded save exactly as it went on from the saved moment; and so it does after a save
//     low over the start world with the autopilot engaged.
// And from the pad, frame by frame at 1x:
//   - the take-off with no key after L (as README's first minutes fly it) or with Enter
//     held a while ends clear of the port, and the ship still flies two minutes later;
//   - the lift-off line the game shows on the pad, followed in both key schemes in frames
//     of 20 and 16 ms, ends clear of the port;
//   - README's first minutes, played at a person's pace (holds half as long to half as long
//     again as they say, keys 0.2 to 2 s after the screen changed, frames of 16 and 20 ms),
//     dock at Talvenor's station with the hull whole (with 0 pressed again when the
//     station's bays are full);
//   - a ship left alone over the start world settles on its ground with the gear down, and
//     bounces off it with the gear up;
//   - the HUD's speeds read the speed flown and the speed set, in frames of 5, 16 and
//     20 ms.
#include "program_runs.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/end_of_frame.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/screen/screen.hpp"
#include "support/app/played_game.hpp"
#include "support/app/player_paths.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/app/whole_game.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation_cache.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
using input::WindowKey;
using orv_test::session::RecordingBuilder;
using testing_support::replay_states;
using testing_support::state_field;
using testing_support::state_list;

// A recording played by the test variant on a fresh synthetic installation: its replay
// states, one a frame after the intro.
std::vector<std::string> play(const RecordingBuilder& builder, const std::string& name) {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path recording = folder.root() / (name + ".rec");
    builder.write(recording);
    const testing_support::Outcome run = testing_support::run_program(
        {"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
        {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 3000);
    return replay_states(run.err);
}

// A recording played in this process by the game's own start-up and frame (`play_frame`)
// on a fresh synthetic installation, as the test variant plays it; `each` reads the loop
// state after every frame. The number of frames played.
std::size_t play_here(const RecordingBuilder& builder, const std::string& name,
                      const std::function<void(const RunState&)>& each) {
    const orv_test::install::SyntheticInstallation installation(exe::synthetic_exe(exe::Release::Floppy));
    const fs::path file = installation.folder.root() / (name + ".rec");
    builder.write(file);
    auto cache = orv_test::app::game_cache(installation);
    EXPECT_TRUE(cache.ok()) << cache.error().text;
    if (!cache) return 0;
    auto opts = orv_test::app::replay_options(installation.folder.root(), file, {"--game", installation.game().string()});
    EXPECT_TRUE(opts.ok()) << opts.error().text;
    if (!opts) return 0;
    auto state = orv_test::app::replay_state(*cache, *opts);
    EXPECT_TRUE(state.ok()) << state.error().text;
    if (!state) return 0;
    RunState& s = **state;
    orv_test::app::StillClock clock;
    auto started = start_game(*opts, s, clock);
    EXPECT_TRUE(started.ok() && *started) << (started.ok() ? "the intro ended the run" : started.error().text);
    if (!started.ok() || !*started) return 0;
    std::size_t frames = 0;
    for (bool goes_on = true; goes_on && !s.session.should_exit(); ++frames) {
        clock.at += std::chrono::milliseconds(20);
        auto played = play_frame(*opts, s, clock);
        EXPECT_TRUE(played.ok()) << name << " frame " << s.frame_counter << ": " << played.error().text;
        if (!played.ok()) break;
        goes_on = *played;
        each(s);
    }
    return frames;
}

// The first state from `from` on whose `key` reads `value`; the end when none does.
std::size_t first_with(const std::vector<std::string>& states, std::size_t from, const std::string& key,
                       const std::string& value) {
    while (from < states.size() && state_field(states[from], key) != value) ++from;
    return from;
}

// The directions of the three "axes" rows of a state line, each row scaled to length 1:
// the DOS flight lets the lengths of its fixed-point axes drift (by about 1e-8 a frame)
// while their directions stay.
std::vector<double> axes(const std::string& line) {
    std::vector<double> out;
    const std::size_t at = line.find("\"axes\":");
    if (at == std::string::npos) return out;
    std::string rows = line.substr(at + 7, line.find("]]", at) - at - 7);
    std::replace_if(rows.begin(), rows.end(), [](char c) { return c == '[' || c == ']' || c == ','; }, ' ');
    std::istringstream in(rows);
    for (double w = 0; in >> w;) out.push_back(w);
    if (out.size() != 9) return {};
    for (std::size_t r = 0; r < 9; r += 3) {
        const double length = std::hypot(out[r], out[r + 1], out[r + 2]);
        for (std::size_t i = r; i < r + 3; ++i) out[i] /= length;
    }
    return out;
}

// How far two orientations lie apart: the largest difference of their directions' words;
// a turn moves them by thousandths a frame.
double turned(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != 9 || b.size() != 9) return 1;
    double most = 0;
    for (std::size_t i = 0; i < 9; ++i) most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}
constexpr double kHeld = 1e-6;

// The three words of a "x,y,z" list.
std::vector<double> words(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, ',');) out.push_back(std::stod(word));
    return out;
}

// How far the ship stands from the pad of the "port" field, the starport it began on.
double from_port(const std::string& line) {
    const std::size_t at = line.find("\"port\":[");
    if (at == std::string::npos) return -1;
    const std::size_t from = line.find('[', at + 8);
    const std::vector<double> pad = words(line.substr(from + 1, line.find(']', from) - from - 1));
    const std::vector<double> ship = words(state_list(line, "position"));
    if (pad.size() != 3 || ship.size() != 3) return -1;
    return std::hypot(pad[0] - ship[0], pad[1] - ship[1], pad[2] - ship[2]);
}

// The line's state without its frame number.
std::string state_text(const std::string& line) { return line.substr(line.find("\"state\":")); }

// The autopilot, engaged on the start port by a click on its marker in the places list (N)
// and with time at 10,000x, sets the ship down on the port's pad; it stands there, carried
// with the port, until L lifts it off again (stage 36, lifted 38), and the take-off runs to
// its end, the ship in flight and unharmed.
TEST(PlayerPaths, StarportLiftOffAfterTheAutopilotLandsThere) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    const std::vector<std::string> states = play(orv_test::app::starport_lift_off(*w), "starport-lift-off");
    ASSERT_GT(states.size(), 900u);
    const std::string port = std::to_string(w->start_port);
    const std::string hull = state_field(states.front(), "hull");

    // Off the pad and clear of it, then set down there again.
    const std::size_t away = first_with(states, first_with(states, 0, "takeoff", "36"), "takeoff", "null");
    ASSERT_LT(away, states.size()) << "the first take-off never ended";
    EXPECT_EQ(state_field(states[away], "dock"), "null");
    const std::size_t landed = first_with(states, away, "dock", port);
    ASSERT_LT(landed, states.size()) << "the autopilot never landed: " << states.back();
    const std::size_t relaunch = first_with(states, landed, "takeoff", "36");
    ASSERT_LT(relaunch, states.size()) << "L began no take-off after the landing";
    ASSERT_GT(relaunch, landed + 40);
    const double seat = from_port(states[landed + 1]);
    EXPECT_LT(seat, 100'000) << "more than 100 m from the pad";
    for (std::size_t k = landed + 1; k < relaunch; ++k) {
        ASSERT_EQ(state_field(states[k], "dock"), port) << k;
        ASSERT_EQ(state_field(states[k], "on_pad"), "true") << k;
        ASSERT_NEAR(from_port(states[k]), seat, 1000) << "the landed ship moved off its seat: " << states[k];
    }

    // The second take-off: lifted, then ended, the ship in flight, unharmed.
    const std::size_t lifted = first_with(states, relaunch, "takeoff", "38");
    ASSERT_LT(lifted, states.size()) << "the ship never lifted";
    const std::size_t done = first_with(states, lifted, "takeoff", "null");
    ASSERT_LT(done, states.size()) << "the take-off never ended: " << states.back();
    EXPECT_EQ(state_field(states[done], "dock"), "null");
    EXPECT_EQ(state_field(states[done], "on_pad"), "false");
    EXPECT_GT(from_port(states[done]), 2 * seat) << "not clear of the pad";
    // Unharmed through the take-off. The launch owed its fine and this one evades it: the
    // police come for the wanted ship and their fire reaches it some 450 frames after L.
    for (std::size_t k = landed; k <= done; ++k) ASSERT_EQ(state_field(states[k], "hull"), hull) << k;
}

// What a frame played here leaves: its replay state line, and the height of the ship's
// centre above each world's ground (the sphere halfway between its two radii, where its
// terrain lies) beyond the ship's own second radius, each world by its index in the
// system's bodies; none in the frames without the DOS flight.
struct Frame {
    std::string line;
    std::vector<std::pair<std::size_t, double>> heights;
    double ship_radius = 0;
    std::optional<std::size_t> landed;  // the body the navigator has the ship landed on
    std::string status;                 // the status line
    double speed = 0;                   // the ship's speed, record units a second
    double rate = 0;                    // game seconds a second of the window's frames
};

std::vector<Frame> frames_here(const RecordingBuilder& builder, const std::string& name) {
    std::vector<Frame> out;
    play_here(builder, name, [&](const RunState& s) {
        Frame f;
        const frame::ReplayWorld world{.navigator = s.navigator ? &*s.navigator : nullptr,
                                       .original = s.original ? &*s.original : nullptr,
                                       .berth = s.start_berth};
        if (auto line = frame::replay_state_line(s.frame_counter, s.player, s.view.view, world)) f.line = std::move(*line);
        if (s.navigator && s.navigator->landed) f.landed = s.navigator->landed->index;
        f.status = s.status_line;
        f.speed = std::hypot(s.player.velocity[0], s.player.velocity[1], s.player.velocity[2]);
        // The time rate counts game-clock units (49,700 a second) per 20 ms.
        if (s.original) f.rate = s.original->time_rate * 50.0 / 49'700.0;
        if (s.navigator && s.original) {
            const navigation::Triple64 ship = ship_position(&*s.original, s.player);
            f.ship_radius = static_cast<double>(s.original->collision_radius);
            for (std::size_t k = 0; k < s.navigator->bodies.size(); ++k) {
                const navigation::Body& b = s.navigator->bodies[k];
                if (b.kind != navigation::Kind::Planet && b.kind != navigation::Kind::Moon) continue;
                const double d = std::hypot(static_cast<double>(ship[0] - b.position[0]),
                                            static_cast<double>(ship[1] - b.position[1]),
                                            static_cast<double>(ship[2] - b.position[2]));
                const double ground = (static_cast<double>(b.radius) + static_cast<double>(b.second_radius)) / 2;
                f.heights.emplace_back(k, d - ground - static_cast<double>(s.original->collision_radius));
            }
        }
        out.push_back(std::move(f));
    });
    return out;
}

// The frames' replay state lines.
std::vector<std::string> lines_of(const std::vector<Frame>& frames) {
    std::vector<std::string> out;
    for (const Frame& f : frames) out.push_back(f.line);
    return out;
}

// The first state of a take-off (stage 36) and the first after it with the ship lifted
// (38); the end for either that never comes.
std::pair<std::size_t, std::size_t> takeoff_marks(const std::vector<std::string>& states) {
    const std::size_t begun = first_with(states, 0, "takeoff", "36");
    return {begun, first_with(states, begun, "takeoff", "38")};
}

// The height of the frame's ship above world `world`; none when the frame has none.
std::optional<double> height_above(const Frame& f, std::size_t world) {
    for (const auto& [k, h] : f.heights)
        if (k == world) return h;
    return std::nullopt;
}

// Whether the ship, near `world`'s ground before the frame `after` (one of the paths' frames
// of kPathStep), stands far over it after that frame, farther than its own speed carried it:
// a touch that throws the ship off a world. The heights are in DOS position units, 9,700 to
// a record unit; the faster of the ship's speeds before and after the frame bounds the way
// it flew in the frame's game time, at the rate the frame ends with (at 10,000x a frame
// runs some 200 s, and the autopilot's climb away from a world at a kilometre a second
// carries the ship 200 km in it).
bool thrown_off(const Frame& before, const Frame& after, std::size_t world) {
    constexpr double kNear = 10'000'000, kThrown = 1'000'000'000, kUnitsPerRecordUnit = 9'700;
    const std::optional<double> from = height_above(before, world);
    const std::optional<double> to = height_above(after, world);
    if (!from || !to || *from >= kNear || *to < kThrown) return false;
    const double flown =
        std::max(before.speed, after.speed) * orv_test::app::kPathStep * after.rate * kUnitsPerRecordUnit;
    return *to - *from > 1.25 * flown + kNear;
}

// The lowest height of the frame's ship above any world; none without the DOS flight.
std::optional<double> lowest(const Frame& f) {
    std::optional<double> out;
    for (const auto& [k, h] : f.heights) out = std::min(out.value_or(h), h);
    return out;
}

// A take-off that ended at state `done` (the end when it never did): the ship in flight,
// off the pad, clear of the ground.
void expect_ended_clear(const std::vector<std::string>& states, const std::vector<Frame>& frames, std::size_t done) {
    ASSERT_LT(done, states.size()) << "the take-off never ended: " << states.back();
    EXPECT_EQ(state_field(states[done], "dock"), "null");
    EXPECT_EQ(state_field(states[done], "on_pad"), "false");
    const std::optional<double> clear = lowest(frames[done]);
    ASSERT_TRUE(clear.has_value());
    EXPECT_GT(*clear, 0) << "the take-off ended in the ground";
}

// From state `begun` on: the hull, the cash and the legal record as they were, the game
// going on for at least `frames_at_least` frames, and the ship over the ground at the end.
void expect_whole_and_flying(const std::vector<std::string>& states, const std::vector<Frame>& frames,
                             std::size_t begun, std::size_t frames_at_least) {
    for (const char* field : {"hull", "credits", "fines", "offences"})
        for (std::size_t k = begun; k < states.size(); ++k)
            ASSERT_EQ(state_field(states[k], field), state_field(states[begun], field)) << field << " at " << k;
    ASSERT_GE(states.size(), frames_at_least) << "the game ended: " << states.back();
    const std::optional<double> last = lowest(frames.back());
    ASSERT_TRUE(last.has_value());
    EXPECT_GT(*last, 0) << "in the ground at the end";
}

// Frames of the autopilot's flight back to the start port at 1x, and after it on the pad.
constexpr std::size_t kOneXFrames = 16500;

// From the start pad: lift off, climb, click the start port on the places list and leave
// time at 1x. The autopilot brings the ship back down until the probe under its hull
// meets the pad's deck, which lands it, the hull whole, and the take-off that L begins
// there ends with the ship in flight, clear of the ground.
// Measured: the final leg, aimed at the pad's point, closes slowly (a 45 s time constant)
// and brings the probe onto the deck, the ship's centre some 10 m over the pad, at about
// frame 16,150.
// Some 17,000 frames at 1x: the suite runs in the Release build's program suites alone
// (tests/CMakeLists.txt).
TEST(PlayerPathsAtOneX, AutopilotLandsAtOneXOnTheStartPadAndLiftsOffClear) {
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    const std::vector<Frame> frames = frames_here(orv_test::app::autopilot_at_one_x(*w, kOneXFrames), "autopilot-one-x");
    std::vector<std::string> states;
    for (const Frame& f : frames) states.push_back(f.line);
    ASSERT_GT(states.size(), kOneXFrames);
    const std::string port = std::to_string(w->start_port);
    const std::string hull = state_field(states.front(), "hull");
    for (std::size_t k = 0; k < states.size(); ++k) ASSERT_EQ(state_field(states[k], "hull"), hull) << k;

    const std::size_t away = first_with(states, first_with(states, 0, "takeoff", "38"), "takeoff", "null");
    ASSERT_LT(away, states.size()) << "the first take-off never ended";
    const std::size_t landed = first_with(states, away, "dock", port);
    ASSERT_LT(landed, states.size()) << "the autopilot never landed at 1x: " << states.back();
    EXPECT_EQ(state_field(states[landed + 1], "on_pad"), "true");
    const std::size_t lifted = first_with(states, first_with(states, landed, "takeoff", "36"), "takeoff", "38");
    ASSERT_LT(lifted, states.size()) << "L lifted no ship off the pad";
    expect_ended_clear(states, frames, first_with(states, lifted, "takeoff", "null"));
}

// From the default start: the Launch Request (1), F1 and L. With no key after L, as
// README's first minutes fly it, the lift-off thrust carries the ship off its pad and past
// 200 m over the ground within 15 s (the take-off stage turns 38 with the set speed still
// 0); with Enter alone held 1 s, from 0.5 s or from 2 s after L, it flies out of the port.
// Every take-off ends clear, the ship never back on the pad; then, 120 s with no key near
// the start world, the hull stays whole, the record clean and the cash as it was.
TEST(PlayerPathsAtOneX, TakeoffAsAPlayerFliesIt) {
    constexpr std::size_t kLiftWithin = 750;  // 15 s
    constexpr std::size_t kAfter = 6000;      // 120 s
    struct Row {
        const char* label;
        std::size_t enter_after, enter_frames;
    };
    const Row rows[] = {
        {"no key after L", 0, 0},
        {"Enter held 1 s from 0.5 s after L", 25, 50},
        {"Enter held 1 s from 2 s after L", 100, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::vector<Frame> frames = frames_here(
            orv_test::app::player_takeoff(row.enter_after, row.enter_frames, kAfter + 1500), "player-takeoff");
        const std::vector<std::string> states = lines_of(frames);
        const auto [begun, lifted] = takeoff_marks(states);
        ASSERT_LT(lifted, states.size()) << (begun < states.size() ? "the ship never lifted" : "L began no take-off");
        if (row.enter_frames == 0) {
            EXPECT_LE(lifted - begun, kLiftWithin) << "not 200 m up within 15 s";
            EXPECT_EQ(state_field(states[lifted], "set_speed"), "0");
            EXPECT_GT(std::stoll(state_field(states[lifted], "altitude")), 200'000);
        }
        const std::size_t done = first_with(states, lifted, "takeoff", "null");
        expect_ended_clear(states, frames, done);
        for (std::size_t k = lifted; k < done; ++k) ASSERT_NE(state_field(states[k], "takeoff"), "36") << "back on the pad at " << k;
        expect_whole_and_flying(states, frames, begun, done + kAfter);
    }
}

// The lift-off line the game shows on the pad ("raise the set speed (W or Enter) and pitch
// up (Up or Z)"), followed as written: L, then from 0.5 s after it the set speed's key and
// the nose-up key held together (classic Enter and Z, modern W and Up), in frames of 20 ms
// and of 16 ms (some 60 a second). Held half a second or a second the nose comes up and the
// ship climbs out of the port; in frames of 20 ms, held 6 s it loops right over and climbs
// out on the far side, and held 3 s the loop ends with the nose some 70 degrees down: the
// ship dives back onto the pad and lifts off again, clear about 13 s after L. That is the
// DOS engine's turn (the rate keeps turning the ship for about a second after the key is
// let go, whatever the ship), kept as it is; how long holds end depends on the frames and
// on when the hold begins. Every take-off here ends clear with the hull whole and the
// record clean, and a minute later the ship still flies.
TEST(PlayerPathsAtOneX, TheLiftOffLineFollowedClearsThePort) {
    struct Row {
        double seconds;
        bool modern;
        bool back_on_the_pad;
        double dt;
    };
    const Row rows[] = {{1, false, false, 0.02},   {3, false, true, 0.02},    {6, false, false, 0.02},
                        {1, true, false, 0.02},    {3, true, true, 0.02},     {6, true, false, 0.02},
                        {0.5, false, false, 0.016}, {1, false, false, 0.016}, {0.5, true, false, 0.016},
                        {1, true, false, 0.016}};
    for (const Row& row : rows) {
        const std::string label = orv_core::format("{}, held {} s, frames of {} s", row.modern ? "modern" : "classic",
                                                   row.seconds, row.dt);
        SCOPED_TRACE(label);
        const auto frames_of = [&](double seconds) { return static_cast<std::size_t>(std::lround(seconds / row.dt)); };
        const std::size_t after = frames_of(60);
        const std::vector<Frame> frames =
            frames_here(orv_test::app::player_takeoff(frames_of(0.5), frames_of(row.seconds), after + frames_of(20), true,
                                                      row.modern, row.dt),
                        "lift-off-line");
        const std::vector<std::string> states = lines_of(frames);
        const auto [begun, lifted] = takeoff_marks(states);
        ASSERT_LT(lifted, states.size()) << (begun < states.size() ? "the ship never lifted" : "L began no take-off");
        const std::size_t done = first_with(states, lifted, "takeoff", "null");
        expect_ended_clear(states, frames, done);
        EXPECT_LT(done - begun, frames_of(15)) << "not clear within 15 s of L";
        const auto back = std::find_if(states.begin() + static_cast<std::ptrdiff_t>(lifted),
                                       states.begin() + static_cast<std::ptrdiff_t>(done),
                                       [](const std::string& line) { return state_field(line, "takeoff") == "36"; });
        EXPECT_EQ(back != states.begin() + static_cast<std::ptrdiff_t>(done), row.back_on_the_pad);
        expect_whole_and_flying(states, frames, begun, done + after);
    }
}

// A ship left alone after the take-off (Enter held 1 s, a minute of flight, the set speed
// brought to 0 with right Shift, time at 10x) sinks and meets the start world's bare
// ground away from the port. With the gear down (as it is since the pad) it settles there:
// landed on the world, the hull whole, the record clean; L lifts it off again and a minute
// later it still flies clear of the ground. With the gear raised first (U) every touch
// bounces it and costs hull, and it never lands.
TEST(PlayerPathsAtOneX, SettlesOnTheGroundWithTheGearDown) {
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    constexpr std::size_t kFlight = 2925, kBrake = 150, kWait = 2500, kAfter = 3000;
    for (const bool gear_up : {false, true}) {
        SCOPED_TRACE(gear_up ? "gear up" : "gear down");
        const orv_test::app::SettlePath path{
            .flight_frames = kFlight, .brake_frames = kBrake, .wait_frames = kWait, .after_frames = kAfter, .gear_up = gear_up};
        const std::vector<Frame> frames = frames_here(orv_test::app::settle_on_the_ground(path), "settle");
        const std::vector<std::string> states = lines_of(frames);
        const std::size_t begun = first_with(states, 0, "takeoff", "36");
        ASSERT_LT(begun, states.size()) << "L began no take-off";
        const std::size_t clear = first_with(states, begun, "takeoff", "null");
        ASSERT_LT(clear, states.size());
        // The wait at 10x, from the frame 7 is pressed; L is pressed again after it.
        std::size_t wait = clear;
        while (wait < frames.size() && frames[wait].status != "Time acceleration 10X.") ++wait;
        ASSERT_LT(wait, states.size()) << "time never went to 10x";
        EXPECT_EQ(state_field(states[wait], "set_speed"), "0");
        const std::string hull = state_field(states[begun], "hull");
        if (gear_up) {
            // Bounced from touch to touch, each costing hull, until the ship is lost.
            const auto landed = std::find_if(frames.begin() + static_cast<std::ptrdiff_t>(clear), frames.end(),
                                             [](const Frame& f) { return f.landed.has_value(); });
            EXPECT_EQ(landed, frames.end()) << "landed with the gear up";
            EXPECT_NE(state_field(states.back(), "hull"), hull) << "the touches cost no hull";
            continue;
        }
        ASSERT_GT(states.size(), wait + kWait + kAfter) << "the game ended: " << states.back();
        const std::size_t relaunch = first_with(states, wait, "takeoff", "36");
        ASSERT_LT(relaunch, states.size()) << "L began no take-off from the ground";
        const auto landed_at = std::find_if(frames.begin() + static_cast<std::ptrdiff_t>(clear),
                                            frames.begin() + static_cast<std::ptrdiff_t>(relaunch),
                                            [](const Frame& f) { return f.landed.has_value(); });
        ASSERT_NE(landed_at, frames.begin() + static_cast<std::ptrdiff_t>(relaunch)) << "never settled: " << states[relaunch - 1];
        const std::size_t landed = static_cast<std::size_t>(landed_at - frames.begin());
        EXPECT_EQ(*frames[landed].landed, w->start_world) << "landed on another body";
        EXPECT_EQ(state_field(states[relaunch - 1], "source_mode"), "52");
        for (std::size_t k = landed; k < relaunch; ++k) ASSERT_TRUE(frames[k].landed.has_value()) << "left the ground at " << k;
        // It stands: the world turns it along, its height over the ground stays.
        EXPECT_NEAR(lowest(frames[landed + 50]).value_or(-1), lowest(frames[relaunch - 1]).value_or(1), 1.0)
            << "the landed ship moved";
        expect_whole_and_flying(states, frames, begun, states.size());
        // L: off the surface, clear, and flying a minute on.
        const std::size_t off = first_with(states, relaunch, "takeoff", "null");
        ASSERT_LT(off + 2000, states.size()) << "never clear of the surface again";
        EXPECT_EQ(frames[off].status, "Clear of the surface: free flight.");
        for (std::size_t k = off; k < frames.size(); ++k) {
            ASSERT_FALSE(frames[k].landed.has_value()) << "down again at " << k;
            ASSERT_GT(lowest(frames[k]).value_or(-1), 0) << "in the ground at " << k;
        }
    }
}

// A person playing README's first minutes from the default start, reacting to what the
// screen shows: every key `delay` seconds after the change it waits for, the holds the
// README gives held `pace` times as long as it says (Enter "about a second", Z "about
// half a second"), in frames of `dt` seconds. After L no flight key until "Clear of the
// surface: free flight."; Z held, Enter held; 0 once "Alt:" has risen 100 m, 6 once it
// has left the HUD (over 60,000 m); G, the cursor moved onto Talvenor, H; N, a click on
// the 7th place's marker (a station) and 0, and 0 again whenever the station turns the
// ship away for its full bays. Played until docked, or for 240 s after a 0.
struct PersonsPace {
    double dt = 0.02, pace = 1, delay = 0.2;
};

struct PacedPlay {
    bool docked = false;
    std::string system, status;
    std::uint16_t hull_lost = 0;  // the most hull missing in any frame
    bool clean = true;            // no offence and no fine in any frame
    int hull_whole = 0;
    int turned_away = 0;  // the times the station's full bays sent the person back to 0
};

PacedPlay play_first_minutes(const PersonsPace& pace) {
    PacedPlay out;
    orv_test::app::PlayedGame g(0);
    EXPECT_TRUE(g.ready());
    if (!g.ready()) return out;
    g.frame_length = std::chrono::microseconds(std::lround(pace.dt * 1e6));
    RunState& s = g.state();
    const auto frames = [&](double seconds) { return static_cast<std::size_t>(std::lround(seconds / pace.dt)); };
    out.hull_whole = s.player.hull[1];
    bool alive = true;
    const auto watch = [&] {
        out.hull_lost = std::max<std::uint16_t>(out.hull_lost, static_cast<std::uint16_t>(s.player.hull[1] - s.player.hull[0]));
        if (s.navigator)
            for (std::size_t k = 0; k < s.navigator->legal.fines.size(); ++k)
                if (s.navigator->legal.fines[k] != 0 || s.navigator->legal.records[k] != 0) out.clean = false;
    };
    const auto press = [&](std::vector<WindowKey> keys, std::optional<std::pair<std::int32_t, std::int32_t>> click = {}) {
        alive = alive && g.play(std::move(keys), {}, click);
        watch();
    };
    const auto wait = [&](double seconds) {
        for (std::size_t k = 0; alive && k < frames(seconds); ++k) press({});
    };
    const auto hold = [&](WindowKey key, double seconds) {
        for (std::size_t k = 0; alive && k < frames(seconds); ++k) {
            alive = g.play(k == 0 ? std::vector{key} : std::vector<WindowKey>{}, k == 0 ? std::vector<WindowKey>{} : std::vector{key});
            watch();
        }
    };
    // Frames until `seen` holds (at most `limit` seconds); then the person's delay.
    const auto until = [&](const std::function<bool()>& seen, double limit) {
        for (std::size_t k = 0; alive && !seen() && k < frames(limit); ++k) press({});
        wait(pace.delay);
    };
    const auto after = [&](std::vector<WindowKey> keys) {
        press(std::move(keys));
        wait(pace.delay);
    };
    wait(pace.delay);
    // Buy one unit of the first good; the Launch Request; L.
    for (const WindowKey key : {WindowKey::F4, WindowKey::Key4, WindowKey::Down, WindowKey::Up, WindowKey::B,
                                WindowKey::Backspace, WindowKey::Key1, WindowKey::F1})
        after({key});
    press({WindowKey::L});
    until([&] { return s.status_line == "Clear of the surface: free flight."; }, 30);
    // The climb.
    hold(WindowKey::Z, 0.5 * pace.pace);
    wait(pace.delay);
    hold(WindowKey::Enter, 1.0 * pace.pace);
    const std::int32_t let_go = s.navigator ? s.navigator->altitude : 0;
    until([&] { return s.navigator && s.navigator->altitude > let_go + 100'000; }, 120);
    press({WindowKey::Key0});
    until([&] { return s.navigator && s.navigator->altitude > 60'000'000; }, 60);
    after({WindowKey::Key6});
    // The jump.
    after({WindowKey::G});
    hold(WindowKey::Left, 0.18);
    hold(WindowKey::Up, 0.22);
    wait(pace.delay);
    after({WindowKey::H});
    // The autopilot to a station.
    after({WindowKey::N});
    std::optional<std::pair<std::int32_t, std::int32_t>> marker;
    for (std::int32_t y = 0; y < 200 && !marker; ++y)
        for (std::int32_t x = 0; x < 320 && !marker; ++x)
            if (screen::Screen::place_row(x, y) == 6 && screen::Screen::place_row(x - 2, y - 2) == 6 &&
                screen::Screen::place_row(x + 2, y + 2) == 6)
                marker = std::pair{x, y};
    press({}, marker);
    wait(pace.delay);
    press({WindowKey::Key0});
    // A station with every bay taken answers "CLEARANCE DENIED." ("All bays full"), and the
    // message brings time back to 1x; the person presses 0 again, and the autopilot asks
    // again as it comes back to the station, until a bay is free.
    const auto docked = [&] { return s.navigator && s.navigator->docked.has_value(); };
    const auto turned_away = [&] {
        return s.original && s.original->time_rate == original_flight::kTimeRates[0] &&
               std::ranges::any_of(s.screen.messages.entries,
                                   [](const auto& m) { return m.text.find("All bays full") != std::string::npos; });
    };
    while (alive && !docked() && out.turned_away < 10) {
        until([&] { return docked() || turned_away(); }, 240);
        if (docked() || !turned_away()) break;
        ++out.turned_away;
        press({WindowKey::Key0});
    }
    out.docked = s.navigator && s.navigator->docked.has_value();
    if (s.navigator && s.navigator->system_index < s.navigator->entries.size())
        out.system = s.navigator->entries[s.navigator->system_index].name;
    out.status = s.status_line;
    return out;
}

// README's first minutes at a person's pace: each hold half as long, as long and half as
// long again as it says, each key 0.2, 1 or 2 s after the screen changed, in frames of 16
// and 20 ms. Every play docks at Talvenor's station with the hull whole and the record
// clean. Measured: in none of these plays does the autopilot come to the station while all
// its bays are taken, so none is turned away ("CLEARANCE DENIED.", "All bays full"); a
// play that were would press 0 again until docked, and the checks above still hold it.
TEST(PlayerPathsAtOneX, FirstMinutesAtAPersonsPace) {
    struct Row {
        double pace, delay;
    };
    constexpr Row kRows[] = {{0.5, 0.2}, {1.0, 1.0}, {1.5, 2.0}, {0.5, 2.0}};
    for (const double dt : {0.016, 0.02}) {
        for (const Row& row : kRows) {
            SCOPED_TRACE(orv_core::format("holds x{}, keys {} s late, frames of {} s", row.pace, row.delay, dt));
            const PacedPlay play = play_first_minutes({.dt = dt, .pace = row.pace, .delay = row.delay});
            EXPECT_TRUE(play.docked) << play.status;
            EXPECT_EQ(play.system, exe::kNeighbourName);
            EXPECT_EQ(play.hull_lost, 0u) << "of " << play.hull_whole;
            EXPECT_TRUE(play.clean);
            EXPECT_EQ(play.turned_away, 0) << "times turned away";
        }
    }
}

// The HUD's speed lines, read from the frame as drawn: the number of a "Set:" or "Act:"
// line in km/h (km/s lines are a thousand times more); none when no such line was drawn.
std::optional<double> hud_speed(const std::vector<screen::Screen::DrawnText>& drawn, std::string_view label) {
    for (const screen::Screen::DrawnText& t : drawn) {
        const std::string text(t.bytes.begin(), t.bytes.end());
        if (!text.starts_with(label)) continue;
        const std::size_t unit = text.find(" km");
        if (unit == std::string::npos || unit + 3 >= text.size()) return std::nullopt;
        const double value = std::stod(text.substr(label.size(), unit - label.size()));
        return text[unit + 3] == '|' ? value * 3'600 : value;
    }
    return std::nullopt;
}

// The speeds the HUD shows against the ship's flight, in frames of 5, 16 and 20 ms: rising
// off the pad on the lift-off thrust with the set speed 0, flying at a set speed reached,
// under the autopilot, and in reverse. "Act:" reads the speed the ship flies, measured as
// its change of position over the half second around the frame (against the body whose
// frame it flies in; off the pad, its height over the centre of the world it rises from),
// less the 2.1% by which the DOS game's own readout (3.42 km/h for ten velocity words of
// 3.49 km/h) reads under it;
// "Set:" reads the speed the player set, with its sign, and is left out while the
// autopilot flies. And the undercarriage warning comes at 100,000 velocity words, not at
// 99,000.
TEST(PlayerPathsAtOneX, HudShowsTheSpeedsAPlayerFlies) {
    constexpr double kReadout = 3.42 / (97.0703125 * 3.6 / 100);  // the DOS readout's part of the speed
    enum class Flight { LiftOff, SetSpeed, Autopilot, Reverse };
    struct Row {
        const char* label;
        Flight flight;
        std::int32_t set_speed;
        bool set_shown;
    };
    const Row rows[] = {{"rising on the lift-off thrust", Flight::LiftOff, 0, true},
                        {"at a set speed reached", Flight::SetSpeed, 2'000, true},
                        {"under the autopilot", Flight::Autopilot, 0, false},
                        {"in reverse", Flight::Reverse, -300, true}};
    for (const double dt : {0.005, 0.016, 0.02}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + ", frames of " + std::to_string(dt) + " s");
            orv_test::app::PlayedGame g(0);
            ASSERT_TRUE(g.ready());
            g.frame_length = std::chrono::microseconds(static_cast<std::int64_t>(dt * 1e6));
            RunState& s = g.state();
            const auto frames = [&](double seconds) { return static_cast<std::size_t>(std::lround(seconds / dt)); };
            // Off the pad the ship rises straight up from the turning world: its speed is
            // the change of its distance from the world's centre. Elsewhere it flies free.
            std::optional<std::size_t> moon;
            if (row.flight == Flight::LiftOff) {
                ASSERT_TRUE(s.navigator->docked.has_value());
                moon = s.navigator->bodies[*s.navigator->docked].parent;
                ASSERT_TRUE(moon.has_value());
                // The Launch Request on the services page, then L.
                g.idle(10);
                g.play({WindowKey::F4});
                g.idle(3);
                g.play({WindowKey::Key1});
                g.idle(10);
                g.play({WindowKey::F1});
                g.idle(10);
                g.play({WindowKey::L});
                ASSERT_TRUE(s.navigator->takeoff.has_value()) << s.status_line;
                g.idle(frames(1.5));  // the lift-off thrust has the ship rising
                ASSERT_TRUE(s.navigator->takeoff.has_value());
            } else {
                g.to_free_flight();
                g.idle(2);
                if (row.flight == Flight::Autopilot) {
                    const auto port = std::find_if(s.navigator->bodies.begin(), s.navigator->bodies.end(), [](const navigation::Body& b) {
                        return b.kind == navigation::Kind::Starport;
                    });
                    ASSERT_NE(port, s.navigator->bodies.end());
                    s.navigator->target = static_cast<std::size_t>(port - s.navigator->bodies.begin());
                } else {
                    s.original->player.set_speed = row.set_speed;
                }
                g.idle(frames(8));
            }
            // Half a second of flight, its texts read in the frame after the middle.
            ASSERT_TRUE(s.original.has_value());
            const std::size_t half = frames(0.25);
            const auto from_moon = [&] {
                const navigation::Triple64 at = ship_position(&*s.original, s.player);
                const navigation::Triple64 centre = s.navigator->bodies[*moon].position;
                return std::hypot(static_cast<double>(at[0] - centre[0]), static_cast<double>(at[1] - centre[1]),
                                  static_cast<double>(at[2] - centre[2]));
            };
            // In free flight the ship's own way is its change of position against the body
            // whose frame the navigator has it in: that body is carried round the star, and
            // the ship with it.
            const std::optional<std::size_t> frame_body = s.navigator->frame;
            const auto against_frame = [&] {
                navigation::Triple64 at = ship_position(&*s.original, s.player);
                if (frame_body)
                    for (std::size_t k = 0; k < 3; ++k) at[k] -= s.navigator->bodies[*frame_body].position[k];
                return at;
            };
            const double height = moon ? from_moon() : 0;
            const navigation::Triple64 from = against_frame();
            g.idle(half);
            std::vector<screen::Screen::DrawnText> drawn;
            s.screen.drawn_texts = &drawn;
            g.play();
            s.screen.drawn_texts = nullptr;
            g.idle(half - 1);
            ASSERT_EQ(s.navigator->frame, frame_body) << "the ship changed frames";
            const navigation::Triple64 to = against_frame();
            const double moved = moon ? from_moon() - height
                                      : std::hypot(static_cast<double>(to[0] - from[0]), static_cast<double>(to[1] - from[1]),
                                                   static_cast<double>(to[2] - from[2]));
            const double flown = moved / (static_cast<double>(2 * half) * dt);  // DOS units a second
            if (row.flight == Flight::LiftOff) {
                ASSERT_TRUE(s.navigator->takeoff.has_value()) << "the take-off is over";
            }
            const double true_kmh = flown / 1'000'000.0 * 3'600.0;
            const std::optional<double> act = hud_speed(drawn, "Act:");
            ASSERT_TRUE(act.has_value()) << "no Act: line";
            ASSERT_GT(true_kmh, 5.0) << "the ship stands";
            EXPECT_NEAR(*act / true_kmh, kReadout, 0.015) << *act << " km/h shown, " << true_kmh << " km/h flown";
            const std::optional<double> set = hud_speed(drawn, "Set:");
            if (!row.set_shown) {
                EXPECT_FALSE(set.has_value()) << "Set: shown under the autopilot";
                continue;
            }
            ASSERT_TRUE(set.has_value()) << "no Set: line";
            EXPECT_NEAR(*set, s.original->player.set_speed * 0.342, 0.1);
            EXPECT_EQ(s.original->player.set_speed, row.set_speed);
            if (row.flight == Flight::Reverse) {
                EXPECT_LT(*set, 0);
            }
        }
    }

    // The warning, in velocity words.
    for (const auto& [words, warned] : {std::pair{99'000.0, false}, std::pair{100'001.0, true}}) {
        orv_test::app::PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        g.to_free_flight();
        g.idle(2);
        s.original->gear_down = true;
        s.original->gear_word = 65535;
        s.original->player.motion.velocity = {0, 0, static_cast<std::int32_t>(words)};
        s.original->player.set_speed = static_cast<std::int32_t>(words);
        s.original->apply(s.player);
        s.status_line.clear();
        g.idle(3);
        const auto texts = [&] {
            std::vector<std::string> out;
            for (const auto& m : s.screen.messages.entries) out.push_back(m.text);
            return out;
        }();
        const bool shown = std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("WARNING: Undercarriage"); });
        EXPECT_EQ(shown, warned) << words << " velocity words";
    }
}

// Frames at 10,000x in which the autopilot flies to the planet's port and lands there.
constexpr std::size_t kPlanetFrames = 1000;

// From the start pad, the detour around worlds off: lift off, click the planet's port on
// the places list and set time to 10,000x, at once or after a climb clear of the start
// world. The port lies behind that world, and the autopilot's course runs into it: at
// 10,000x a frame runs 200 s, and one step carries the ship from outside the world's
// sphere to inside it, where the DOS engine's surface scan, which works from the step's
// start, has not looked. At once, the ship is whole until then and destroyed in that frame
// or the next, for good. After the climb the course only cuts the world's limb: the next
// step begins under the sphere, out of the ship's reach of the ground, scans nothing and
// carries the ship out whole. No frame throws the ship off a world. Measured: at once,
// frame 410 ends 478 km under the sphere and the hull is gone; after the climb, frame 990
// ends 416 km under it and the next 900 km over it.
TEST(PlayerPaths, PlanetPortAtTopRateEndsInTheStartWorld) {
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    struct Row {
        const char* label;
        RecordingBuilder recording;
        bool destroyed;
    };
    const Row rows[] = {
        {"at once", orv_test::app::planet_port_at_top_rate(*w, 300), true},
        {"after a climb", orv_test::app::planet_port_landing(*w, {.waypoints = false, .climb = true}, kPlanetFrames), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::vector<Frame> frames = frames_here(row.recording, "planet-port-top-rate");
        ASSERT_GT(frames.size(), 400u);
        const std::string hull = state_field(frames.front().line, "hull");
        const auto inside = std::find_if(frames.begin(), frames.end(), [](const Frame& f) {
            return std::any_of(f.heights.begin(), f.heights.end(), [&](const auto& h) { return h.second < -f.ship_radius; });
        });
        ASSERT_NE(inside, frames.end()) << "the course met no world";
        const std::size_t end = static_cast<std::size_t>(inside - frames.begin());
        for (const auto& [world, h] : inside->heights) {
            if (h < -inside->ship_radius) {
                EXPECT_EQ(world, w->start_world) << "inside another world";
            }
        }
        const auto destroyed = [&](std::size_t k) { return state_list(frames[k].line, "hull").starts_with("0,"); };
        const std::size_t whole_until = row.destroyed ? end : frames.size();
        for (std::size_t k = 1; k < whole_until; ++k) {
            ASSERT_EQ(state_field(frames[k].line, "hull"), hull) << "frame " << k;
            for (const auto& [world, h] : frames[k].heights)
                ASSERT_FALSE(thrown_off(frames[k - 1], frames[k], world)) << "frame " << k << ": thrown off world " << world;
        }
        if (!row.destroyed) continue;
        // Destroyed in that frame or the next (whose step finds the ship inside), and for good.
        const std::size_t dead = destroyed(end) ? end : end + 1;
        ASSERT_LT(dead, frames.size());
        for (std::size_t k = dead; k < frames.size(); ++k) ASSERT_TRUE(destroyed(k)) << "not destroyed at frame " << k;
    }
}

// From the start pad, with the autopilot's detour around worlds on: lift off, click the
// planet's port on the places list and set time to 10,000x. The autopilot flies round the
// start world, brings the ship to the port's approach point and down onto its pad, on the
// planet's surface, and it stays there to the end: the hull never drops, and no touch of
// a world throws the ship off it.
// Measured: at 10,000x a frame runs 200 s; round the start world the ship keeps 379 km or
// more over its sphere, and then it crosses the 140 million km to the planet at up to
// some 1,950 km/s.
TEST(PlayerPaths, AutopilotLandsOnThePlanetsPort) {
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    const std::string port = std::to_string(w->planet_port);
    constexpr double kNear = 10'000'000;
    const std::vector<Frame> frames = frames_here(
        orv_test::app::planet_port_landing(*w, {.waypoints = true, .climb = false}, kPlanetFrames), "planet-port-landing");
    std::vector<std::string> states;
    for (const Frame& f : frames) states.push_back(f.line);
    ASSERT_GT(states.size(), kPlanetFrames);
    const std::string hull = state_field(states.front(), "hull");
    for (std::size_t k = 1; k < frames.size(); ++k) {
        ASSERT_EQ(state_field(states[k], "hull"), hull) << "frame " << k;
        for (const auto& [world, h] : frames[k].heights)
            ASSERT_FALSE(thrown_off(frames[k - 1], frames[k], world)) << "frame " << k << ": thrown off world " << world;
    }

    const std::size_t away = first_with(states, first_with(states, 0, "takeoff", "38"), "takeoff", "null");
    ASSERT_LT(away, states.size()) << "the take-off never ended";
    const std::size_t landed = first_with(states, away, "dock", port);
    ASSERT_LT(landed, states.size()) << "the autopilot never landed: " << states.back();
    ASSERT_LT(landed + 100, states.size()) << "landed too late to watch it stand";
    // On the port, on the planet's surface, carried with it.
    const std::optional<double> seat = height_above(frames[landed + 1], w->planet);
    ASSERT_TRUE(seat.has_value());
    EXPECT_LT(*seat, kNear) << "not on the planet";
    for (std::size_t k = landed + 1; k < states.size(); ++k) {
        ASSERT_EQ(state_field(states[k], "dock"), port) << "frame " << k;
        ASSERT_EQ(state_field(states[k], "on_pad"), "true") << "frame " << k;
        ASSERT_NEAR(height_above(frames[k], w->planet).value_or(-1), *seat, 100'000) << "frame " << k;
    }
}

// The cursor words a held arrow moves in a frame: trunc(49,152 x the frame's seconds) (a
// quarter with Shift).
std::int64_t words_per_frame(double dt) { return static_cast<std::int64_t>(49152 * dt); }

// In flight (the modern scheme, whose arrows fly the ship), G opens the galaxy map on the
// current system; the arrows held, in frames of 20, 16.7 and 5 ms, move its cursor by the
// frame's share of its speed, and the ship's axes stay as they were; G closes the map, and
// the same arrows turn the ship.
TEST(PlayerPaths, GalaxyCursorMovesWithTheArrowsAndTheShipHoldsItsCourse) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const std::vector<orv_test::app::CursorMove> moves = orv_test::app::cursor_moves();
    const std::vector<std::string> states = play(orv_test::app::galaxy_cursor(), "galaxy-cursor");
    // The map's frames end the recording: G, the moves, G and the turn.
    const std::size_t tail = orv_test::app::galaxy_cursor_tail();
    ASSERT_GT(states.size(), tail);
    const std::size_t opened = states.size() - tail;
    EXPECT_EQ(state_field(states[opened - 1], "galaxy_cursor"), "null");
    EXPECT_EQ(state_field(states[opened - 1], "takeoff"), "null") << "still taking off";
    ASSERT_NE(state_field(states[opened], "galaxy_cursor"), "null") << states[opened];
    const std::vector<double> course = axes(states[opened]);
    const auto cursor = [&](std::size_t k) {
        std::istringstream in(state_list(states[k], "galaxy_cursor"));
        std::int64_t x = 0, y = 0;
        char comma = 0;
        in >> x >> comma >> y;
        return std::pair{x, y};
    };
    std::pair<std::int64_t, std::int64_t> want = cursor(opened + 3);
    std::size_t k = opened + 4;
    for (const orv_test::app::CursorMove& m : moves) {
        for (std::size_t f = 0; f < m.frames; ++f, ++k) {
            const std::int64_t step = words_per_frame(m.dt);
            if (m.key == WindowKey::Left) want.first -= step;
            if (m.key == WindowKey::Right) want.first += step;
            if (m.key == WindowKey::Up) want.second += step;
            if (m.key == WindowKey::Down) want.second -= step;
            ASSERT_EQ(cursor(k), want) << "frame " << f << " of " << m.frames;
            ASSERT_LT(turned(axes(states[k]), course), kHeld) << "the arrows turned the ship: " << states[k];
        }
        k += 2;
        EXPECT_EQ(cursor(k - 1), want);
    }
    EXPECT_NE(want, cursor(opened)) << "the cursor moved";

    // Closed, the map leaves no cursor, and the arrows fly the ship.
    EXPECT_EQ(state_field(states[k], "galaxy_cursor"), "null");
    EXPECT_GT(turned(axes(states.back()), course), 1000 * kHeld);
}

// The README's first minutes end docked at Talvenor's station. From there F4, 1 (the
// Launch Request): the lift carries the ship out, Enter held a second raises the set
// speed, and then a minute passes with no key, in frames of 16 ms and of 20 ms. The
// station orbits outside its world's ground: from the launch on the ship stays in
// Talvenor, its hull whole and its record and cash as they were, and once out of the
// lift it flies clear of every world's ground, docked nowhere.
TEST(PlayerPaths, ALaunchFromTalvenorsStationFliesOn) {
    for (const double step : {0.016, 0.02}) {
        SCOPED_TRACE(step);
        const auto minute = static_cast<std::size_t>(60 / step + 0.5);
        const std::vector<Frame> frames =
            frames_here(orv_test::app::talvenor_station_launch(step, minute), "talvenor-launch");
        const std::vector<std::string> states = lines_of(frames);
        const std::size_t lift = first_with(states, 0, "sequence", "\"launching\"");
        ASSERT_LT(lift, states.size()) << "no launch: " << (states.empty() ? "" : states.back());
        ASSERT_GT(lift, 0u);
        EXPECT_EQ(state_field(states[lift - 1], "system"), "\"Talvenor\"");
        EXPECT_NE(state_field(states[lift - 1], "dock"), "null") << "not docked at the launch";
        const std::size_t out = first_with(states, lift, "sequence", "null");
        ASSERT_LT(out, states.size()) << "the lift never ended";
        ASSERT_GE(states.size() - out, minute) << "the game ended: " << states.back();
        for (std::size_t k = lift; k < states.size(); ++k) {
            for (const char* field : {"hull", "credits", "fines", "offences", "system"})
                ASSERT_EQ(state_field(states[k], field), state_field(states[lift - 1], field)) << field << " at " << k;
            if (k < out) continue;
            ASSERT_EQ(state_field(states[k], "dock"), "null") << k;
            const std::optional<double> clear = lowest(frames[k]);
            ASSERT_TRUE(clear.has_value()) << k;
            ASSERT_GT(*clear, 0) << "in a world's ground at " << k;
        }
    }
}

// A click on the start port's marker in Gateway's places list engages the autopilot on
// it; G, the cursor moved onto Talvenor (a neighbour of many bodies: a star, worlds, a
// station and a starport) and H jump there; F5 saves and, some frames later, Shift+F5 loads
// the save. The frame of the load goes on exactly as the frame of the save did, and so do
// the frames after it, while the frames between moved on.
TEST(PlayerPaths, ThreeBodySaveLoadGivesTheSavedGameBack) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    ASSERT_GE(w->neighbour_bodies, 3u);
    constexpr std::size_t kBetween = orv_test::app::kSaveLoadBetween, kAfter = orv_test::app::kSaveLoadAfter;
    const std::vector<std::string> states = play(orv_test::app::three_body_save_load(*w), "three-body-save-load");
    ASSERT_GT(states.size(), 400u);

    // The autopilot took the ship after the click: the DOS flight's guided mode.
    const std::size_t clicked = first_with(states, first_with(states, 0, "takeoff", "38"), "takeoff", "null");
    EXPECT_LT(first_with(states, clicked, "source_mode", "2"), states.size() - kBetween - 50) << "no autopilot";

    const std::size_t loaded = states.size() - kAfter - 1;
    const std::size_t saved = loaded - kBetween - 1;
    EXPECT_EQ(state_field(states[saved], "system"), orv_core::format("\"{}\"", exe::kNeighbourName));
    EXPECT_EQ(state_field(states[saved], "dock"), "null") << "in flight";
    EXPECT_NE(state_text(states[loaded - 1]), state_text(states[saved])) << "the game moved on after the save";
    for (std::size_t k = 0; k <= kAfter; ++k)
        EXPECT_EQ(state_text(states[loaded + k]), state_text(states[saved + k])) << k << " frames after the load";
}

// The same save and load low over the start world, the autopilot engaged on the start
// port: the game loaded near the ground plays on as the continued one did.
TEST(PlayerPaths, SaveLowOverTheStartMoonLoadsAsTheContinuedGame) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const std::optional<orv_test::app::PathWorlds> w = orv_test::app::path_worlds();
    ASSERT_TRUE(w);
    constexpr std::size_t kBetween = orv_test::app::kSaveLoadBetween, kAfter = orv_test::app::kSaveLoadAfter;
    RecordingBuilder builder = orv_test::app::lifted_off();
    const auto [x, y] = orv_test::app::place_point(w->start_row);
    builder.keys({WindowKey::N}, 0.02).idle(3, 0.02).pointer(x, y, true, 0.02).pointer(x, y, false, 0.02).idle(20, 0.02);
    builder.keys({WindowKey::F5}, 0.02).idle(kBetween, 0.02);
    builder.keys({WindowKey::LeftShift, WindowKey::F5}, 0.02).idle(kAfter, 0.02);
    const std::vector<std::string> states = play(builder, "save-low");
    ASSERT_GT(states.size(), 300u);
    const std::size_t loaded = states.size() - kAfter - 1;
    const std::size_t saved = loaded - kBetween - 1;
    EXPECT_EQ(state_field(states[saved], "dock"), "null") << "in flight";
    EXPECT_NE(state_field(states[saved], "altitude"), "2147483647") << "near the ground: " << states[saved];
    for (std::size_t k = 0; k <= kAfter; ++k)
        EXPECT_EQ(state_text(states[loaded + k]), state_text(states[saved + k])) << k << " frames after the load";
}

}  // namespace
}  // namespace orvane
