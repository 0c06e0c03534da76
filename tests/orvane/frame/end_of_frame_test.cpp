/*
 * Checks the decisions made at the end of a loop turn: whether a picture or state line is due,
 * whether the loop is over, and whether a requested autosave is written. Captures number frames
 * from 0 while loop_ends takes the count of frames finished, so a loop here passes f to the one
 * and f + 1 to the other. The take-off watch is made once before the loop and updated before
 * loop_ends reads it. Replay lines are checked as text, whole or through the field helper, against
 * a small hand-made world.
 */
#include "orvane/frame/end_of_frame.hpp"

#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvane::frame {
namespace {

TEST(EndOfFrame, TrafficCaptureShotsAndItsEnd) {
    Options opts;
    opts.capture_traffic = "/tmp/traffic";
    std::vector<std::string> names;
    std::uint64_t frames = 0;
    for (std::uint64_t f = 0;; ++f) {
        // The shot is asked for before the end is checked, so frame 79 is still captured although
        // the count then reaches 80 and the loop stops.
        if (auto shot = capture_shot(opts, f)) {
            EXPECT_EQ(shot->folder, "/tmp/traffic");
            names.push_back(shot->name);
        }
        if (loop_ends(opts, f + 1)) {
            frames = f + 1;
            break;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"traffic-00.ppm", "traffic-10.ppm", "traffic-11.ppm", "traffic-20.ppm",
                                               "traffic-21.ppm", "traffic-40.ppm", "traffic-79.ppm"}));
    EXPECT_EQ(frames, 80u);
}

TEST(EndOfFrame, TheFirstCaptureGivenDecidesTheShot) {
    Options opts;
    opts.capture = "/tmp/a";
    opts.capture_planet = "/tmp/b";
    // Both folders are set and frame 100 goes to capture alone. The planet capture has its own
    // frames and file name, seen once capture is reset.
    EXPECT_EQ(capture_shot(opts, 100), (Shot{"/tmp/a", "shot-0100.ppm"}));
    EXPECT_EQ(capture_shot(opts, 15), std::nullopt);
    opts.capture.reset();
    EXPECT_EQ(capture_shot(opts, 10), std::nullopt);
    EXPECT_EQ(capture_shot(opts, 200), (Shot{"/tmp/b", "planet-0200.ppm"}));
    EXPECT_EQ(capture_shot(Options{}, 0), std::nullopt);
}

TEST(EndOfFrame, TheDestructionHookReadsOnlyNumbers) {
    // The huge time rules out that it is merely too early: only the text can be the reason for the
    // refusal.
    EXPECT_FALSE(destroy_due("x", 1e9));
    EXPECT_FALSE(destroy_due(std::nullopt, 1e9));
    EXPECT_FALSE(destroy_due("", 1e9));
    // Digits with something after them are refused as a whole, not read as 5.
    EXPECT_FALSE(destroy_due("5s", 1e9));
    EXPECT_TRUE(destroy_due("0", 0.0));  // the first developer frame
    EXPECT_FALSE(destroy_due("2.5", 2.49));
    EXPECT_TRUE(destroy_due("2.5", 2.5));
}

TEST(EndOfFrame, SmokeRunPassesOnlyWhenItsCountWasReached) {
    Options opts;
    opts.smoke_frames = 5;
    EXPECT_FALSE(loop_ends(opts, 4));
    EXPECT_TRUE(loop_ends(opts, 5));

    std::ostringstream out;
    EXPECT_TRUE(loop_result(opts, 5, out));
    EXPECT_EQ(out.str(), "PASS: native window presented 5 frames using verified cabin artwork.\n");

    // Stopping short is an error with its own text, and no PASS line is written, whether the run
    // was one frame short or showed none at all.
    for (const std::uint64_t short_count : {0u, 4u}) {
        std::ostringstream none;
        const auto result = loop_result(opts, short_count, none);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text, "The smoke run ended after " + std::to_string(short_count) +
                                           " of its 5 frames: the window was closed or the replay ran out first.");
        EXPECT_EQ(none.str(), "");
    }
    std::ostringstream quiet;
    // Without a smoke count there is nothing to reach, so a run of no frames succeeds and prints
    // nothing.
    EXPECT_TRUE(loop_result(Options{}, 0, quiet));
    EXPECT_EQ(quiet.str(), "");
}

TEST(EndOfFrame, ReplayStateWithoutALiveWorld) {
    flight::Flight player;
    player.hull = {12, 40};
    const auto line = replay_state_line(3, player, camera::ViewMode::Rear);
    ASSERT_TRUE(line);
    // Compared byte by byte, so signs of zero, decimals and the final newline count. Values that
    // need a navigator or an original flight are null, but cleared and on_pad are false, and
    // credits, ship and position come from the default flight.
    EXPECT_EQ(*line,
              "REPLAY_STATE {\"frame\":3,\"state\":{\"altitude\":null,\"axes\":[[1.0,0.0,-0.0],[-0.0,1.0,-0.0],[0.0,0.0,"
              "1.0]],\"cleared\":false,\"credits\":1000,\"dock\":null,\"fines\":null,\"galaxy_cursor\":null,"
              "\"gear_down\":null,\"hold\":[],\"hull\":[12,40],\"offences\":null,\"on_pad\":false,\"port\":null,"
              "\"position\":[0,0,-582000],\"sequence\":null,\"set_speed\":null,\"ship\":20,\"source_mode\":null,\"system\":null,"
              "\"takeoff\":null,\"time\":null,\"time_rate\":null,\"velocity\":[0.0,0.0,0.0],\"view\":\"Rear\"}}\n");
}

TEST(EndOfFrame, HullAndShieldsFollowWithoutTheModelFrontNothingChanges) {
    flight::Flight player;
    player.hull = {3, 9};
    refresh_hull_and_shields(player, nullptr);
    EXPECT_EQ(player.hull, (std::array<std::uint16_t, 2>{3, 9}));
}

using orv_test::navigation::body;
using orv_test::navigation::navigator_of;

// The value of `key` in a replay state line, up to the next key.
std::string field(const std::string& line, const std::string& key) {
    // The quotes and the colon are part of the search, so that time does not find time_rate; they
    // are the 3 characters skipped next.
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    const std::size_t from = at + key.size() + 3;
    std::size_t end = from;
    // Depth counts open brackets, so the commas in [0,3,0,1] do not end the value. A closing
    // bracket at depth 0 belongs to the enclosing object and ends its last value, as with view.
    // Quotes are not followed, so a string value must hold no comma or bracket.
    for (int depth = 0; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
    }
    return line.substr(from, end - from);
}

// A starport "Quillan Spur" (0) and a station "Harrowgate" (1) in the system "Vostrane",
// the player docked at the starport.
navigation::Navigator docked_world() {
    navigation::Navigator nav = navigator_of({body({.kind = navigation::Kind::Starport, .name = "Quillan Spur"}),
                                              body({.kind = navigation::Kind::Station, .name = "Harrowgate"})});
    // The next line names entries[0], so one must exist; the replay line reports that name as the
    // system.
    nav.entries.push_back(navigation::Entry{});
    nav.entries[0].name = "Vostrane";
    nav.docked = 0;
    nav.altitude = -77;
    nav.clock = 86'400.5;
    return nav;
}

TEST(EndOfFrame, ReplayStateWithTheLiveWorld) {
    flight::Flight player;
    player.credits = 12'345;
    player.hold = {0, 3, 0, 1};
    navigation::Navigator nav = docked_world();
    // A take-off under way makes on_pad false even though the player is docked at the starport.
    nav.takeoff = 36;
    nav.legal.fines[2] = 5000;
    nav.legal.records[2] = 0b110;
    nav.starport(1).current = navigation::kPlayerBayKey;
    nav.sequence = navigation::Sequence{.station = 1, .stages = {}, .launching = false};
    original_flight::OriginalFlight flight = original_flight::OriginalFlight::from_flight(player, std::nullopt);
    flight.time_rate = original_flight::kTimeRates[4];
    flight.gear_down = true;
    flight.player.set_speed = -250;
    flight.player.mode = 38;
    const auto line = replay_state_line(7, player, camera::ViewMode::Front,
                                        {.navigator = &nav, .original = &flight, .berth = {},
                                         .galaxy_cursor = std::pair{0x17160080u, 0x152A0100u}});
    ASSERT_TRUE(line);
    const struct {
        std::string key, value;
    } want[] = {
        {"altitude", "-77"},       {"credits", "12345"},    {"dock", "0"},           {"gear_down", "true"},
        {"hold", "[0,3,0,1]"},     {"on_pad", "false"},     {"port", "null"},        {"set_speed", "-250"},
        {"source_mode", "38"},     {"system", "\"Vostrane\""}, {"takeoff", "36"}, {"time", "86400.5"},
        {"galaxy_cursor", "[387317888,355074304]"},
        {"cleared", "true"},       {"fines", "[0,0,5000,0,0,0]"}, {"offences", "[0,0,6,0,0,0]"},
        {"time_rate", "9942000"}, {"sequence", "\"docking\""},
    };
    for (const auto& w : want) EXPECT_EQ(field(*line, w.key), w.value) << w.key << " in " << *line;
    // The keys stay sorted.
    std::size_t at = 0;
    for (const char* key : {"altitude", "axes", "cleared", "credits", "dock", "fines", "galaxy_cursor", "gear_down",
                            "hold", "hull", "offences", "on_pad", "port", "position", "sequence", "set_speed", "ship",
                            "source_mode", "system", "takeoff", "time", "time_rate", "velocity", "view"}) {
        // Each search starts at the key found before, so a key standing out of order is not found
        // and the assertion fails.
        const std::size_t found = line->find(std::string("\"") + key + "\":", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

TEST(EndOfFrame, OnThePadOnlyDockedAtAStarportAndStill) {
    const struct Case {
        const char* label;
        std::size_t docked;
        std::optional<std::uint8_t> takeoff;
        // Empty means no sequence at all; false is a docking sequence, which leaves the ship on
        // the pad, unlike a launch.
        std::optional<bool> sequence_launching;
        const char* want;
    } cases[] = {
        {"parked at the starport", 0, std::nullopt, std::nullopt, "true"},
        {"taking off", 0, 36, std::nullopt, "false"},
        {"launch sequence", 0, std::nullopt, true, "false"},
        {"docking sequence", 0, std::nullopt, false, "true"},
        {"docked at a station", 1, std::nullopt, std::nullopt, "false"},
    };
    for (const Case& c : cases) {
        navigation::Navigator nav = docked_world();
        nav.docked = c.docked;
        nav.takeoff = c.takeoff;
        if (c.sequence_launching) nav.sequence = navigation::Sequence{.station = 0, .stages = {}, .launching = *c.sequence_launching};
        const auto line = replay_state_line(0, flight::Flight{}, camera::ViewMode::Front,
                                            {.navigator = &nav, .original = nullptr, .berth = {}, .galaxy_cursor = {}});
        ASSERT_TRUE(line);
        EXPECT_EQ(field(*line, "on_pad"), c.want) << c.label;
    }
}

TEST(EndOfFrame, StartCaptureStateLineReadsTheLiveWorld) {
    Options opts;
    opts.capture_start = "/tmp/start";
    flight::Flight player;
    player.mode = flight::Mode::Flight;
    navigation::Navigator nav = docked_world();
    nav.takeoff = 38;
    // Frame index 79 is printed as t=80, the count of frames done. Without a navigator the
    // take-off is None and the altitude 0.
    EXPECT_EQ(start_state_line(opts, 79, player, &nav), "STATE t=80 mode=Flight takeoff=Some(38) alt=-77\n");
    nav.takeoff.reset();
    EXPECT_EQ(start_state_line(opts, 399, player, &nav), "STATE t=400 mode=Flight takeoff=None alt=-77\n");
    EXPECT_EQ(start_state_line(opts, 99, player, nullptr), "STATE t=100 mode=Flight takeoff=None alt=0\n");
    for (const std::uint64_t f : {59u, 80u, 419u}) EXPECT_EQ(start_state_line(opts, f, player, &nav), std::nullopt) << f;
}

// The frame count at which the loop ends when the navigator's take-off record appears at
// frame `begins` (0: before the loop begins) and the take-off step ends it at frame `lands`
// (or never); the watch looks after the take-off step of every frame that began with one.
std::uint64_t frames_run(const Options& opts, std::uint64_t begins, std::optional<std::uint64_t> lands) {
    navigation::Navigator nav = docked_world();
    if (begins == 0) nav.takeoff = 36;
    // Made once before the loop, after a take-off that begins at 0 is in place; the plain capture
    // watches only a take-off found at this point.
    TakeoffWatch watch = begin_takeoff_watch(opts, &nav);
    for (std::uint64_t f = 0; f < 10'000; ++f) {
        if (f == begins) nav.takeoff = 36;
        // Read before the take-off may end in this frame. Asking afterwards would skip the watch
        // in the very frame of the landing, and the end would go unnoticed.
        const bool taking_off = nav.takeoff.has_value();
        if (lands && f == *lands) nav.takeoff.reset();
        if (taking_off) watch_takeoff(watch, opts, nav, f);
        if (loop_ends(opts, f + 1, watch, &nav)) return f + 1;
    }
    // No case expects 0: it means that the loop did not end within 10,000 frames.
    return 0;
}

TEST(EndOfFrame, FlightCapturesEndAfterTheirTakeOff) {
    Options capture;
    capture.capture = "/tmp/c";
    Options start;
    start.capture_start = "/tmp/s";
    const struct Case {
        const char* label;
        const Options& opts;
        std::uint64_t begins;
        std::optional<std::uint64_t> lands;
        std::uint64_t want;
    } cases[] = {
        {"--capture begun on the pad", capture, 0, 250, 350},
        {"--capture begun on the pad, never clear", capture, 0, std::nullopt, 1'000},
        {"--capture begun docked: a later take-off is not watched", capture, 100, 250, 1'000},
        {"--capture-start begun on the pad", start, 0, 250, 290},
        {"--capture-start, a take-off begun later", start, 100, 250, 290},
        {"--capture-start, never clear", start, 0, std::nullopt, 1'500},
        {"--capture-start whose take-off ends late", start, 0, 1'470, 1'500},
    };
    // A watched take-off that ends at frame 250 stops capture at 250 + 100 = 350 and capture-start
    // at 250 + 40 = 290. Otherwise the caps of 1,000 and 1,500 apply; an end at 1,470 would give
    // 1,510, so there the cap comes first.
    for (const Case& c : cases) EXPECT_EQ(frames_run(c.opts, c.begins, c.lands), c.want) << c.label;
}

TEST(EndOfFrame, PlanetCaptureEndsWhenTheAutopilotLetsGo) {
    Options opts;
    opts.capture_planet = "/tmp/p";
    navigation::Navigator nav = docked_world();
    nav.target = 1;
    EXPECT_FALSE(loop_ends(opts, 1, {}, &nav));
    EXPECT_TRUE(loop_ends(opts, 6'000, {}, &nav));
    nav.target.reset();
    nav.ship_target = 4;
    // A ship target alone holds the run as well; only with both targets empty does the capture end
    // early.
    EXPECT_FALSE(loop_ends(opts, 1, {}, &nav));
    nav.ship_target.reset();
    EXPECT_TRUE(loop_ends(opts, 1, {}, &nav));
    EXPECT_FALSE(loop_ends(opts, 1, {}, nullptr));  // no navigator: nothing to let go
    opts.smoke_frames = 300;
    // A smoke count takes over the end of the loop: with no target left, frame 1 no longer ends
    // it.
    EXPECT_FALSE(loop_ends(opts, 1, {}, &nav));
}

TEST(EndOfFrame, AutosaveAfterDocking) {
    const struct Case {
        const char* label;
        bool requested, enhancement, dying, saves_blocked;
        bool written;
        std::string message;
    } cases[] = {
        {"docked, enhancement on", true, true, false, false, true, "Game saved automatically."},
        {"docked, enhancement off", true, false, false, false, false, ""},
        {"no docking this frame", false, true, false, false, false, ""},
        {"in the death sequence", true, true, true, false, false, ""},
        {"the save cannot be written", true, true, false, true, false, "Automatic save failed: "},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder folder;
        // The blocked case points into a folder that was not created, so writing fails. The empty
        // string leaves the path at the temporary folder itself.
        const std::filesystem::path saves = folder / (c.saves_blocked ? "missing/saves" : "");
        orv_test::app::Loop loop = orv_test::app::loop_state(saves);
        ASSERT_TRUE(loop.state) << c.label;
        RunState& s = *loop.state;
        s.autosave_requested = c.requested;
        s.config.enhancements.autosave = c.enhancement;
        if (c.dying) s.player.death = death::Death{};
        autosave_after_docking(s);
        // The request is used up in all cases, also when the save fails or is not wanted, so no
        // later frame tries it again.
        EXPECT_FALSE(s.autosave_requested) << c.label;
        EXPECT_EQ(std::filesystem::is_regular_file(saves / "autosave.json"), c.written) << c.label;
        const auto& events = s.pending_log.events();
        if (c.message.empty()) {
            EXPECT_TRUE(events.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.label;
        // Only the start is compared, because the failure text may go on with a cause.
        EXPECT_TRUE(events[0].text.starts_with(c.message)) << c.label << ": " << events[0].text;
        EXPECT_EQ(events[0].kind, kAutosaveKind) << c.label;
    }
}

}  // namespace
}  // namespace orvane::frame
