/*
 * Checks one frame of the flight stage, and the free functions beside it that sort out contacts,
 * approaches, damage, capture controls and trace output. A test builds a `Stage` over a temporary
 * save directory, sets up its player, navigator and options, and turns the player into an
 * `OriginalFlight`. It then runs whole frames or calls one function directly, and reads the result
 * from the run state, the flight state, the log and the sound queue. Order matters: the flight
 * state is made from the player as it stands, so player edits come before `with_original()` and
 * flight edits after it. Tables that need a run state build a fresh `Stage` per row, so that
 * nothing carries over between cases.
 */
#include "orvane/frame/flight_stage.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/input/flight_input.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace nav_test = orv_test::navigation;
using nav::Kind;
using orvane::RunState;
using orvane::frame::Contact;
using orvane::frame::ContactKind;
using orvane::frame::Routine;
using orvane::frame::StepOutcome;
using orvane::original_flight::OriginalFlight;

// Bit 21 of the loadout's `general` word. Tests OR it in before making the flight state, so that
// the other fittings keep their values.
constexpr std::uint32_t kAutopilotFitted = 0x200000;

// A loop state over the synthetic installation, in free flight under the DOS rules unless
// a test says otherwise, with the developer switch on (the ship check then reads the
// model front's table).
struct Stage {
    // Named from the process id and the test name, so parallel test processes keep apart. Two
    // stages alive in the same test share the directory, and the first one destroyed removes it
    // for both. It is declared before `loop` because members are initialised in declaration order
    // and the loop's initialiser reads it.
    std::filesystem::path root;
    orv_test::app::Loop loop;
    orvane::Options opts;

    // The comma expression creates the saves directory before the loop state is built over it. If
    // no state comes back the constructor stops early and leaves the player untouched, which is
    // why tests assert `ready()` before anything else.
    Stage()
        : root(std::filesystem::temp_directory_path() /
               ("orv-flight-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        opts.dev = true;
        if (!ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        s().player.system_flight = true;
        // In flight at the last frame as well: no launch awaits its completion.
        s().world_order.docked_before = false;
    }
    ~Stage() { std::filesystem::remove_all(root); }
    // The destructor deletes the directory, so a copy going out of scope would take it from under
    // the original.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool ready() const { return loop.state != nullptr; }
    // Dereferences the state without a check; calling it while `ready()` is false is undefined
    // behaviour.
    RunState& s() { return *loop.state; }
    // Builds the flight state from the player as it is at this call and returns a reference into
    // the optional. Later edits to `s().player` don't reach it through this function, and a second
    // call replaces the value behind the same reference.
    OriginalFlight& with_original() {
        s().original = OriginalFlight::from_flight(s().player, std::nullopt);
        return *s().original;
    }

    // One frame of the stage lasting `dt`; its error text, empty on success.
    std::string run(double dt = 0.02) {
        // The same `dt` goes into the key frame and into the context's step, so the two cannot
        // disagree. The key lists are empty: no test that runs a frame has a key held.
        const orvane::session::Frame frame = orv_test::app::key_frame({}, {}, dt);
        const orvane::frame::FlightContext ctx{.opts = opts, .frame = frame, .step = dt};
        const auto done = orvane::frame::flight_stage(s(), ctx);
        return done.ok() ? std::string() : done.error().text;
    }

    struct Logged {
        std::string text;
        bool replace = false;
        std::uint8_t kind = 0;
        // Lets a whole log be compared as a vector, text, replace flag and kind together.
        bool operator==(const Logged&) const = default;
    };
    // Empties the pending log as it reads, so a second call returns just what was logged in
    // between.
    std::vector<Logged> log() {
        std::vector<Logged> out;
        while (auto e = s().pending_log.take()) out.push_back({e->text, e->replace, e->kind});
        return out;
    }
};

// A planet (0), a station (1) and a starport standing on the planet (2), and a moon (3).
nav::Navigator ports() {
    // The station and the starport lie 1,000 units to either side of the origin. A clearance
    // request from x = 2,000 is therefore nearer the station (1,000 against 3,000), and one from x
    // = -2,000 nearer the starport.
    auto n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000, .name = "Quarrow"}),
         nav_test::body({.kind = Kind::Station, .position = {1000, 0, 0}, .name = "Quarrow Spindle"}),
         nav_test::body({.kind = Kind::Starport, .position = {-1000, 0, 0}, .name = "Tessing Field"}),
         nav_test::body({.kind = Kind::Moon, .position = {0, 90'000'000, 0}, .name = "Pell"})});
    n.bodies[2].parent = 0;
    return n;
}

// Bodies far from the free-flight start, out of every approach's reach: a planet (0), a
// station (1), a starport on the planet (2) and a second starport nearer the ship (3).
nav::Navigator far_ports() {
    // The first starport sits exactly one planet radius towards the origin: 40,000,000,000 -
    // 6,000,000 = 39,994,000,000. The second is 20,000,000,000 from the origin, about half as far,
    // which decides the nearest-starport test. Both name the planet as parent.
    auto n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {40'000'000'000, 0, 0}, .radius = 6'000'000, .name = "Vossic"}),
         nav_test::body({.kind = Kind::Station, .position = {0, 30'000'000'000, 0}, .name = "Vossic Reach"}),
         nav_test::body({.kind = Kind::Starport, .position = {39'994'000'000, 0, 0}, .name = "Harnley Field"}),
         nav_test::body({.kind = Kind::Starport, .position = {0, 0, -20'000'000'000}, .name = "Corbel Yard"})});
    n.bodies[2].parent = 0;
    n.bodies[3].parent = 0;
    return n;
}

// The prototype model runs in fixed 0.02 s steps and carries the unused time to the next frame. A
// frame of 0.05 s gives two steps and leaves 0.01 s.
TEST(FlightStage, PrototypeStepsAtFiftyHertzAndKeepsTheRest) {
    Stage st;
    ASSERT_TRUE(st.ready());
    st.s().player.system_flight = false;  // the developer's prototype choice
    const std::uint64_t ticks = st.s().player.ticks;
    EXPECT_EQ(st.run(0.05), "");
    EXPECT_EQ(st.s().player.ticks, ticks + 2);
    EXPECT_NEAR(st.s().flight_stage.prototype_time, 0.01, 1e-9);
    EXPECT_EQ(st.run(0.05), "");  // 0.06 s now: three steps
    EXPECT_EQ(st.s().player.ticks, ticks + 5);
    EXPECT_NEAR(st.s().flight_stage.prototype_time, 0.0, 1e-9);
    EXPECT_FALSE(st.s().original.has_value());

    // Without the developer switch the prototype model never flies.
    st.opts.dev = false;
    // Either error will do, since a check that mentions statistics may stop the frame before the
    // prototype refusal is reached. The rule under test is the tick count, which has to stay where
    // the second frame left it.
    const std::string error = st.run(0.05);
    EXPECT_TRUE(error == "Source flight is unavailable; prototype physics requires the explicit --dev toggle." ||
                error.find("statistics") != std::string::npos)
        << error;
    EXPECT_EQ(st.s().player.ticks, ticks + 5);
}

// The fixture leaves `original` empty and this test does not call `with_original()`, so the stage
// has to build the flight state itself before it can step.
TEST(FlightStage, DosRulesFlightStateIsMadeOnDemand) {
    Stage st;
    ASSERT_TRUE(st.ready());
    const std::uint64_t ticks = st.s().player.ticks;
    EXPECT_EQ(st.run(), "");
    ASSERT_TRUE(st.s().original.has_value());
    EXPECT_EQ(st.s().player.ticks, ticks + 1);  // one write-back
}

// The ship stands at the starport with the station as its target. One frame must drop the target
// and explain why in the status line. A ship with no autopilot gets the fitting message even
// though it is landed too, so that reason comes first.
TEST(FlightStage, AutopilotIsRefusedWhileLanded) {
    struct Case {
        bool fitted;
        const char* status;
    };
    const Case kCases[] = {
        {true, "Launch before engaging the autopilot."},
        {false, "No autopilot fitted."},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        if (c.fitted) s.player.loadout.general |= kAutopilotFitted;
        s.navigator = ports();
        // `landed` and `docked` both name the starport, which is how the navigator describes a
        // ship standing at a port.
        s.navigator->landed = nav::Landed{.index = 2, .state = 46};
        s.navigator->docked = 2;
        s.navigator->target = 1;
        st.with_original();
        EXPECT_EQ(st.run(), "") << c.fitted;
        EXPECT_EQ(s.navigator->target, std::nullopt) << c.fitted;
        EXPECT_EQ(s.status_line, c.status) << c.fitted;
        EXPECT_EQ(s.navigator->altitude, 0) << c.fitted;  // landed
    }
}

// The warning is tied to crossing the limit with the gear down, not to each frame spent above it.
// By the ratio given here, 1,001 units a second is about 100,028 velocity words and warns, while
// 999 is about 99,828 and stays silent.
TEST(FlightStage, UndercarriageWarnsOnceAtSpeed) {
    // The threshold is 100,000 velocity words: a record speed of 1,000.72 units a second.
    struct Case {
        double speed;
        std::size_t warnings;
    };
    const Case kCases[] = {{1'001, 1}, {1'200, 1}, {999, 0}, {100, 0}};
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        st.s().player.velocity = {0, 0, c.speed};
        OriginalFlight& f = st.with_original();
        f.gear_down = true;
        // Three frames run before the log is read once, so a warning repeated per frame would show
        // up as a count of three.
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(st.run(), "") << c.speed;
        const auto logged = st.log();
        ASSERT_EQ(logged.size(), c.warnings) << c.speed;
        for (const auto& l : logged) {
            EXPECT_EQ(l.text, "WARNING: Undercarriage down.\n   (It may be damaged by micrometeorites)");
            EXPECT_EQ(l.kind, 11);
        }
    }
}

// An error from the flight step is not swallowed: it comes out of the stage as a failed result,
// with its own text after the stage's prefix. The bad parent is set on the flight state, after the
// conversion from the player.
TEST(FlightStage, AStepErrorEndsTheGame) {
    Stage st;
    ASSERT_TRUE(st.ready());
    st.with_original().player.motion.parent = 3;  // free flight needs the root frame
    EXPECT_EQ(st.run(), "Original flight cannot continue: A parent frame needs a world: use orient_and_thrust_in.");
}

// Damage applies only when bit 0x80 of the sweep's flags is set. Shields absorb the total first
// and the hull takes the rest: 150 against shields of 100 leaves 50, so the hull falls from 200 to
// 150. The sound differs between the two outcomes, 13 while the shields hold and 12 once the hull
// is hit, and a total of 0 makes none.
TEST(FlightStage, CollisionDamageAndItsSound) {
    struct Case {
        const char* label;
        std::uint8_t flags;
        std::int64_t total;
        std::vector<int> sounds;
        std::uint16_t shields, hull;
    };
    const Case kCases[] = {
        {"no partner: nothing", 0x80, 0, {}, 100, 200},
        {"shields only", 0x80, 40, {13}, 60, 200},
        {"through to the hull", 0x80, 150, {12}, 0, 150},
        {"no collision bit", 0x40, 150, {}, 100, 200},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        st.s().player.shields = {100, 100};
        st.s().player.hull = {200, 200};
        // Discards sounds queued during setup, so that the later read holds just those of the
        // damage call.
        st.loop.take_sounds();
        orv_core::collision::Sweep sweep;
        sweep.flags = c.flags;
        sweep.total = c.total;
        orvane::frame::contact_damage(st.s(), sweep);
        EXPECT_EQ(st.loop.take_sounds(), c.sounds) << c.label;
        EXPECT_EQ(st.s().player.shields[0], c.shields) << c.label;
        EXPECT_EQ(st.s().player.hull[0], c.hull) << c.label;
    }
}

// At a station or starport, a bay contact needs both bits of 0x60 with 0x80 clear; the low five
// bits don't matter, so 0x7F counts as well as 0x60. On a surface, 0x40 with 0x80 clear is a
// touchdown. Bit 0x80 marks a collision and rules out either contact.
TEST(FlightStage, StatusBytesGiveContacts) {
    struct Case {
        const char* label;
        Routine routine;
        std::uint8_t status;
        // The station the ship has just launched from, if any. While it equals the body being
        // checked and bit 0x20 is still set, bay contacts there are suppressed, or the ship would
        // dock again on its way out. A status without that bit ends the guard. A guard naming
        // another station, or a starport check, leaves it unchanged and suppresses nothing.
        std::optional<std::size_t> guard;
        std::optional<ContactKind> want;
        std::optional<std::size_t> guard_after;
    };
    const Case kCases[] = {
        {"bay contact", Routine::Station, 0x60, std::nullopt, ContactKind::Bay, std::nullopt},
        {"bay contact, upper values", Routine::Station, 0x7F, std::nullopt, ContactKind::Bay, std::nullopt},
        {"collision at a station", Routine::Station, 0xE0, std::nullopt, std::nullopt, std::nullopt},
        {"touch outside the bay", Routine::Station, 0x40, std::nullopt, std::nullopt, std::nullopt},
        {"launch port: bay region inside", Routine::Station, 0x60, 5, std::nullopt, 5},
        {"launch port: inside", Routine::Station, 0x20, 5, std::nullopt, 5},
        {"launch port: left it", Routine::Station, 0x00, 5, std::nullopt, std::nullopt},
        {"another station's guard", Routine::Station, 0x60, 1, ContactKind::Bay, 1},
        {"starport bay", Routine::Starport, 0x61, 5, ContactKind::Bay, 5},
        {"touchdown", Routine::Surface, 0x40, std::nullopt, ContactKind::Touchdown, std::nullopt},
        {"touchdown, upper values", Routine::Surface, 0x7F, std::nullopt, ContactKind::Touchdown, std::nullopt},
        {"collision, no touchdown", Routine::Surface, 0xC0, std::nullopt, std::nullopt, std::nullopt},
        {"near miss", Routine::Surface, 0x03, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : kCases) {
        // Copied because `contact_of` changes the guard it is given, and the table row is const.
        std::optional<std::size_t> guard = c.guard;
        const StepOutcome outcome{.distance = 10, .status = c.status, .bay = 4, .extra = {}};
        const auto contact = orvane::frame::contact_of(c.routine, 5, outcome, guard);
        ASSERT_EQ(contact.has_value(), c.want.has_value()) << c.label;
        if (contact) {
            EXPECT_EQ(contact->kind, *c.want) << c.label;
            EXPECT_EQ(contact->body, 5u) << c.label;
            // The outcome carries bay 4 in each row, but only a bay contact passes it on; a
            // touchdown reports 0.
            EXPECT_EQ(contact->bay, *c.want == ContactKind::Bay ? 4 : 0) << c.label;
        }
        EXPECT_EQ(guard, c.guard_after) << c.label;
    }
}

// A bay contact at the port that gave clearance starts the docking sequence. The sequence is
// marked as not launching, and time acceleration is dropped back to normal.
TEST(FlightStage, BayContactWithClearanceDocks) {
    Stage st;
    ASSERT_TRUE(st.ready());
    RunState& s = st.s();
    s.navigator = ports();
    nav::Navigator& n = *s.navigator;
    const auto clearance = n.request_clearance({2000, 0, 0});
    ASSERT_EQ(clearance.station, 1u);
    OriginalFlight& f = st.with_original();
    // The acceleration step is held in the run state and its clock rate in the flight state. Both
    // are raised here, since docking has to reset the two together: step 0 and 994 units.
    s.time_accel = 3;
    f.time_rate = orvane::original_flight::kTimeRates[3];
    st.loop.take_sounds();
    // The clearance counts bays from 0 and the contact from 1, so the first bay, 0, is reported as
    // 1.
    const auto bay = static_cast<std::uint8_t>(clearance.bay + 1);
    orvane::frame::act_on_contact(s, n, f, Contact{.kind = ContactKind::Bay, .body = 1, .bay = bay});
    ASSERT_TRUE(n.sequence.has_value());
    EXPECT_FALSE(n.sequence->launching);
    EXPECT_EQ(n.sequence->station, 1u);
    EXPECT_EQ(s.time_accel, 0u);
    EXPECT_EQ(f.time_rate, 994u);
    EXPECT_EQ(st.loop.take_sounds(), std::vector<int>{19});
    EXPECT_EQ(st.log(), (std::vector<Stage::Logged>{{"Quarrow Spindle: docking, aligning with the lift.", true, 3}}));
}

// Without a clearance no docking sequence starts. The ship goes to mode 36 and the port's order to
// leave is logged, here as a new entry rather than as a replacement of the last one.
TEST(FlightStage, BayContactWithoutClearanceStopsTheShip) {
    Stage st;
    ASSERT_TRUE(st.ready());
    RunState& s = st.s();
    s.navigator = ports();
    OriginalFlight& f = st.with_original();
    st.loop.take_sounds();
    orvane::frame::act_on_contact(s, *s.navigator, f, Contact{.kind = ContactKind::Bay, .body = 1, .bay = 2});
    EXPECT_FALSE(s.navigator->sequence.has_value());
    EXPECT_EQ(f.player.mode, 36);
    EXPECT_EQ(st.loop.take_sounds(), std::vector<int>{});
    EXPECT_EQ(st.log(), (std::vector<Stage::Logged>{
                            {"Quarrow Spindle: VACATE THE AREA IMMEDIATELY.\nYou do not have clearance.", false, 3}}));
}

// Touching down on a moon or planet records state 52, and a cleared starport bay records 46. The
// same number becomes the flight mode. A starport bay goes straight to landed, unlike a station
// bay, which begins a docking sequence.
TEST(FlightStage, TouchdownsRecordTheLanding) {
    struct Case {
        const char* label;
        ContactKind kind;
        std::size_t body;
        bool clearance;
        std::uint8_t state;
    };
    const Case kCases[] = {
        {"moon", ContactKind::Touchdown, 3, false, 52},
        {"planet", ContactKind::Touchdown, 0, false, 52},
        {"starport bay with clearance", ContactKind::Bay, 2, true, 46},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        s.navigator = ports();
        nav::Navigator& n = *s.navigator;
        // Stays 0 for surface landings, matching the bay that `contact_of` gives a touchdown.
        std::uint8_t bay = 0;
        if (c.clearance) {
            const auto clearance = n.request_clearance({-2000, 0, 0});
            ASSERT_EQ(clearance.station, c.body) << c.label;
            bay = static_cast<std::uint8_t>(clearance.bay + 1);
        }
        // The target is the very body landed on, so arriving there has to clear it too.
        n.target = c.body;
        OriginalFlight& f = st.with_original();
        f.player.set_speed = 500;
        orvane::frame::act_on_contact(s, n, f, Contact{.kind = c.kind, .body = c.body, .bay = bay});
        EXPECT_EQ(n.landed, (nav::Landed{.index = c.body, .state = c.state})) << c.label;
        EXPECT_EQ(f.player.mode, c.state) << c.label;
        EXPECT_EQ(n.target, std::nullopt) << c.label;
        EXPECT_EQ(f.player.set_speed, 0) << c.label;
        // `act_on_contact` copies the flight state back to the player itself; no frame runs here
        // to do it.
        EXPECT_EQ(s.player.set_speed, 0) << c.label;  // written back
    }
}

// By default a starport or station in reach wins over a planet, however deep the ship is inside
// the planet's radius. With `every_body` set the deepest overlap wins.
TEST(FlightStage, ApproachPicksTheBodyInReach) {
    // Ship model records are all zero: the ship's own radius adds nothing to the reach.
    nav_test::WorldCache world;
    const nav_test::Payloads payloads = world.payloads();
    const nav::Library models(payloads);
    const auto ship = models.model(20);
    ASSERT_TRUE(ship.has_value());

    // A planet (0) of radius 6,000 km, a starport on it (1), a station beyond it (2).
    nav::Navigator n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000, .model = 140}),
         nav_test::body({.kind = Kind::Starport, .position = {0, 6'000'000, 0}, .radius = 1'000'000, .model = 86}),
         nav_test::body({.kind = Kind::Station, .position = {0, -6'500'000, 0}, .radius = 1'000'000, .model = 60})});
    n.bodies[1].parent = 0;

    struct Case {
        const char* label;
        nav::Triple64 ship;
        bool every_body;
        std::optional<std::size_t> want;
    };
    // At y = 5,100,000 the ship is 900,000 from the starport's centre, so 100,000 inside its
    // radius, but 900,000 inside the planet's. At y = -5,600,000 it is again 100,000 inside the
    // station's radius and 400,000 inside the planet's. The two flags therefore pick different
    // bodies from the same point.
    const Case kCases[] = {
        {"starport before its planet", {0, 5'100'000, 0}, false, 1},
        {"every body: the deeper planet", {0, 5'100'000, 0}, true, 0},
        {"station before a planet", {0, -5'600'000, 0}, false, 2},
        {"every body: the deeper planet again", {0, -5'600'000, 0}, true, 0},
        {"out of reach", {0, 0, 90'000'000}, false, std::nullopt},
    };
    for (const Case& c : kCases) {
        const auto a = orvane::frame::approach_context(n, models, c.ship, ship, c.every_body);
        ASSERT_EQ(a.has_value(), c.want.has_value()) << c.label;
        if (!a) continue;
        EXPECT_EQ(a->index, *c.want) << c.label;
        // A starport is approached on the ground of its planet.
        const bool starport = *c.want == 1;
        ASSERT_EQ(a->starport.has_value(), starport) << c.label;
        // For a starport the index names the port, while the approach's position is the planet's;
        // the port's own position travels in the `starport` member. Treating `position` as that of
        // the indexed body would be wrong in this case.
        EXPECT_EQ(a->position, n.bodies[starport ? 0 : *c.want].position) << c.label;
        if (starport) {
            EXPECT_EQ(a->starport->position, n.bodies[1].position) << c.label;
        }
    }

    // No record for the ship, for the starport, or for the ground under it: no approach,
    // and the free-flight step runs.
    EXPECT_FALSE(orvane::frame::approach_context(n, models, {0, 5'100'000, 0}, std::nullopt, false).has_value());
    nav::Navigator missing = n;
    missing.bodies[1].words[3] = 900;  // the starport's model, past the records
    EXPECT_FALSE(orvane::frame::approach_context(missing, models, {0, 5'100'000, 0}, ship, false).has_value());
    missing = n;
    missing.bodies[0].words[3] = 900;
    EXPECT_FALSE(orvane::frame::approach_context(missing, models, {0, 5'100'000, 0}, ship, false).has_value());
    missing = n;
    // The ground is found through the parent index. With no parent there is nothing to approach
    // on, though both model records exist.
    missing.bodies[1].parent.reset();
    EXPECT_FALSE(orvane::frame::approach_context(missing, models, {0, 5'100'000, 0}, ship, false).has_value());
}

// The places overlay leaves the cockpit in view, while the system and galaxy views and an open
// status page replace it.
TEST(FlightStage, CockpitFlagFollowsOverlaysAndPages) {
    struct Case {
        nav::View view;
        bool status_page;
        bool cockpit;
    };
    const Case kCases[] = {
        {nav::View::Closed, false, true},  {nav::View::Places, false, true}, {nav::View::System, false, false},
        {nav::View::Galaxy, false, false}, {nav::View::Closed, true, false},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        st.s().navigator = far_ports();
        st.s().navigator->view = c.view;
        st.s().status_open = c.status_page;
        // Starts from the opposite of the expected value, so a stage that never wrote the flag
        // would fail in each row.
        st.with_original().cockpit_view = !c.cockpit;
        EXPECT_EQ(st.run(), "");
        EXPECT_EQ(st.s().original->cockpit_view, c.cockpit) << static_cast<int>(c.view) << c.status_page;
    }
}

// A capture begun on a pad holds only the speed-up control: off an upright pad the set
// speed alone climbs out of the port's airspace, and a held pitch turns the nose over and
// keeps the ship in it.
TEST(FlightStage, CaptureAutomationHoldsTheControls) {
    namespace in = orvane::input;
    // `Start` sets the `capture_start` option; the other two set `capture` and differ only in the
    // stage's `capture_takeoff` flag. Same options, different result: with that flag clear,
    // take-off stage 38 gets no held control.
    enum class Cap { Start, Capture, CaptureFromPad };
    struct Case {
        const char* label;
        Cap mode;
        std::uint64_t frame;
        std::optional<std::uint8_t> takeoff;
        bool landed;
        std::uint32_t speed_word;
        bool speed_up, pitch_up;
    };
    // The rows sit on both sides of each limit. Frame 79 holds nothing and frame 80 holds
    // speed-up; a speed word of 5150 is still below 500 and 5151 has reached it. The last row
    // shows that speed-up is tied to the take-off as well as to the speed. No row expects a held
    // pitch.
    const Case kCases[] = {
        {"start: before frame 80", Cap::Start, 79, std::nullopt, false, 0, false, false},
        {"start: cruising from frame 80", Cap::Start, 80, std::nullopt, false, 0, true, false},
        {"start: not while taking off", Cap::Start, 200, 38, false, 0, false, false},
        {"start: not while landed", Cap::Start, 200, std::nullopt, true, 0, false, false},
        {"capture begun docked: nothing", Cap::Capture, 5, 38, false, 0, false, false},
        {"pad: waiting at stage 36", Cap::CaptureFromPad, 5, 36, false, 0, true, false},
        {"pad: climbing below 500", Cap::CaptureFromPad, 5, 38, false, 5150, true, false},
        {"pad: 500 reached", Cap::CaptureFromPad, 5, 38, false, 5151, false, false},
        {"pad: take-off over", Cap::CaptureFromPad, 5, std::nullopt, false, 9000, false, false},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        s.navigator = far_ports();
        s.navigator->takeoff = c.takeoff;
        if (c.landed) s.navigator->landed = nav::Landed{.index = 2, .state = 46};
        s.frame_counter = c.frame;
        s.flight_stage.capture_takeoff = c.mode == Cap::CaptureFromPad;
        if (c.mode == Cap::Start) st.opts.capture_start = st.root / "start";
        else st.opts.capture = st.root / "shots";
        OriginalFlight& f = st.with_original();
        f.speed_word = c.speed_word;
        in::OriginalKeyState keys;
        // A control already held on entry, to show that the automation adds to the keys and does
        // not overwrite them.
        keys.control = in::kSecondYaw;
        orvane::frame::capture_automation(s, st.opts, f, keys);
        EXPECT_EQ(keys.thrust_up, c.speed_up) << c.label;
        EXPECT_EQ((keys.control & in::kFirstPitch) != 0, c.pitch_up) << c.label;
        EXPECT_TRUE(keys.control & in::kSecondYaw) << c.label;  // held keys stay held
        EXPECT_FALSE(keys.thrust_down) << c.label;
    }
}

// A request frees the ship from the target and the guidance words together, and during an
// autopilot take-off also from the pad. Without one, the target stays and guidance is present
// after the frame.
TEST(FlightStage, DisengageRequestLetsGoOfTheAutopilot) {
    struct Case {
        const char* label;
        bool request;
        bool pad_takeoff;
    };
    const Case kCases[] = {
        {"request during an autopilot take-off", true, true},
        {"request in flight", true, false},
        {"no request", false, false},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        s.player.loadout.general |= kAutopilotFitted;
        s.navigator = far_ports();
        nav::Navigator& n = *s.navigator;
        n.target = 0;
        OriginalFlight& f = st.with_original();
        f.disengage_request = c.request;
        if (c.pad_takeoff) {
            n.takeoff = 38;
            n.docked = 2;
            // An empty value is enough, since the test asks only whether the optional still holds
            // one.
            f.pad_bodies = orv_core::frames::Bodies{};
        }
        EXPECT_EQ(st.run(), "") << c.label;
        // The request is used up by the frame that acts on it; left set, it would throw off the
        // next target the player chose.
        EXPECT_FALSE(f.disengage_request) << c.label;
        EXPECT_EQ(n.target.has_value(), !c.request) << c.label;
        EXPECT_EQ(n.takeoff, std::nullopt) << c.label;
        EXPECT_EQ(n.docked, std::nullopt) << c.label;
        EXPECT_FALSE(f.pad_bodies.has_value()) << c.label;
        EXPECT_EQ(f.guidance.has_value(), !c.request) << c.label;  // the autopilot flies on only unasked
    }
}

// The frame's guidance depends on whether there is a target and whether the navigator has a
// command for it. Mode 2 goes with having a target, even one that yields no command, and mode 0
// with having none.
TEST(FlightStage, AutopilotWordsWithAndWithoutACommand) {
    using orvane::original_flight::Guidance;
    const Guidance installed{.cap = {900, 0, 0}, .thrust = {0, 0, 40}, .autopilot = {1, 1, 1}};
    const Guidance motion{.cap = {5, 6, 7}, .thrust = {1, 2, 3}, .autopilot = {4, 5, 6}};
    enum class Want { Command, Motion, Installed, None };
    struct Case {
        const char* label;
        std::optional<std::size_t> target;
        std::optional<Guidance> before;
        Want want;
        std::uint32_t counter;
        std::uint8_t mode;
    };
    // Index 99 lies past the four bodies, so that target gives no command. If guidance was already
    // installed it is kept with its counter at 7; if not, the ship's own motion words are taken
    // over and the counter restarts from 0. Without a target the words go, but the counter stays.
    const Case kCases[] = {
        {"the navigator's command", 0, installed, Want::Command, 7, 2},
        {"a target without a command: the ship's own words", 99, std::nullopt, Want::Motion, 0, 2},
        {"a target without a command: the words kept", 99, installed, Want::Installed, 7, 2},
        {"no target: the words dropped", std::nullopt, installed, Want::None, 7, 0},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        s.player.loadout.general |= kAutopilotFitted;
        s.navigator = far_ports();
        s.navigator->target = c.target;
        OriginalFlight& f = st.with_original();
        // The motion words and the installed words have different values in each field, so the
        // comparisons below can tell which source the frame used.
        f.player.motion.cap = motion.cap;
        f.player.motion.thrust = motion.thrust;
        f.player.motion.autopilot = motion.autopilot;
        f.guidance = c.before;
        f.guidance_counter = 7;
        EXPECT_EQ(st.run(), "") << c.label;
        EXPECT_EQ(f.guidance_counter, c.counter) << c.label;
        EXPECT_EQ(f.player.mode, c.mode) << c.label;
        switch (c.want) {
            case Want::Command:
                ASSERT_TRUE(f.guidance.has_value()) << c.label;
                // A fresh command is recognised by matching neither source; its exact words are
                // not fixed here.
                EXPECT_NE(*f.guidance, installed) << c.label;
                EXPECT_NE(*f.guidance, motion) << c.label;
                break;
            case Want::Motion: EXPECT_EQ(f.guidance, motion) << c.label; break;
            case Want::Installed: EXPECT_EQ(f.guidance, installed) << c.label; break;
            case Want::None: EXPECT_EQ(f.guidance, std::nullopt) << c.label; break;
        }
    }
}

// The system's bodies are worked out afresh once a game second and the frame body's move
// comes to the ship as drift. The autopilot's command of that frame is the one it gives a
// ship already standing where the drift carries it: asked before the carry, it saw the
// frame body's whole second of travel as an offset to its aim and fired a burst.
TEST(FlightStage, AutopilotAimsFromWhereTheDriftCarriesTheShip) {
    constexpr std::int64_t kCarry = 29'999'000'000;  // to 1,000 km short of the station
    std::optional<orvane::original_flight::Guidance> words[2];
    std::optional<orvane::original_flight::Triple64> at[2];
    // The first pass puts the ship at the end point directly. The second leaves it at the start
    // and hands the same distance to the navigator as drift, so both should aim from one place.
    for (int carried = 0; carried < 2; ++carried) {
        Stage st;
        ASSERT_TRUE(st.ready());
        RunState& s = st.s();
        s.player.loadout.general |= kAutopilotFitted;
        s.navigator = far_ports();
        s.navigator->target = 1;
        OriginalFlight& f = st.with_original();
        const auto start = f.absolute_position();
        if (carried == 1) s.navigator->drift = {0, kCarry, 0};
        else f.player.motion.position = {start[0], start[1] + kCarry, start[2]};
        EXPECT_EQ(st.run(), "");
        words[carried] = f.guidance;
        at[carried] = f.absolute_position();
    }
    // Two empty values would compare equal, so the first pass has to have produced a command
    // before the comparison means anything.
    ASSERT_TRUE(words[0].has_value());
    EXPECT_EQ(words[1], words[0]);
    // Equal end positions show that the drift is applied once and in full: skipped or added twice,
    // it would leave the ship 29,999,000,000 units off.
    EXPECT_EQ(at[1], at[0]);
}

// With a planet capture requested and no target set, the stage picks a starport by distance: body
// 3, at 20,000,000,000 from the origin, rather than body 2 at 39,994,000,000. The `capture_locked`
// flag makes this happen once, so a later disengage holds.
TEST(FlightStage, PlanetCaptureLocksTheNearestStarportOnce) {
    Stage st;
    ASSERT_TRUE(st.ready());
    RunState& s = st.s();
    s.player.loadout.general |= kAutopilotFitted;
    st.opts.capture_planet = st.root / "planet";
    s.navigator = far_ports();
    nav::Navigator& n = *s.navigator;
    st.with_original();
    EXPECT_EQ(st.run(), "");
    EXPECT_EQ(n.target, 3u);
    EXPECT_EQ(n.locked, 3u);
    EXPECT_EQ(s.status_line, "Capture: starport Corbel Yard.");
    EXPECT_TRUE(s.flight_stage.capture_locked);

    // Let go of, it is not engaged again.
    n.disengage();
    // Cleared so that a second lock would show itself by writing the line again.
    s.status_line.clear();
    EXPECT_EQ(st.run(), "");
    EXPECT_EQ(n.target, std::nullopt);
    EXPECT_EQ(s.status_line, "");

    // A system without a starport: nothing is locked, and a later frame may still lock one.
    Stage bare;
    ASSERT_TRUE(bare.ready());
    bare.s().player.loadout.general |= kAutopilotFitted;
    bare.opts.capture_planet = bare.root / "planet";
    bare.s().navigator = far_ports();
    // Keeps the planet and the station and drops both starports.
    bare.s().navigator->bodies.resize(2);
    bare.with_original();
    EXPECT_EQ(bare.run(), "");
    EXPECT_EQ(bare.s().navigator->target, std::nullopt);
    EXPECT_FALSE(bare.s().flight_stage.capture_locked);
}

TEST(FlightStage, GearWordTravelsHalfTheFrameUnits) {
    // A 20 ms frame is 994 game-clock units at 1x, the first one steps by the 896 of
    // them that make whole granules: the gear moves 448 (and 497 a frame over many).
    struct Case {
        bool down;
        std::uint16_t before;
        std::size_t rate;  // time-acceleration step
        std::uint16_t after;
    };
    // The word stops at its ends instead of wrapping. 65,300 + 448 is 65,748, which would wrap to
    // 212 in 16 bits but is held at 65,535; 300 - 448 is held at 0. At rate step 4 a single frame
    // covers the whole travel in either direction.
    const Case kCases[] = {
        {true, 0, 0, 448},          {true, 65'300, 0, 65'535}, {false, 65'535, 0, 65'087},
        {false, 300, 0, 0},         {false, 65'535, 4, 0},     {true, 0, 4, 65'535},
    };
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        OriginalFlight& f = st.with_original();
        f.gear_down = c.down;
        f.gear_word = c.before;
        f.time_rate = orvane::original_flight::kTimeRates[c.rate];
        EXPECT_EQ(st.run(0.02), "");
        EXPECT_EQ(f.gear_word, c.after) << c.down << " " << c.before << " " << c.rate;
        EXPECT_EQ(st.s().player.gear, c.after) << "written back";
    }
}

// The timer adds up frame steps and falls due at 0.1 s. It then restarts from 0 and drops the
// excess: 0.09 + 0.02 gives 0.11 and leaves 0, not 0.01. With `every_frame` it is due whatever the
// step, even at 0.
TEST(FlightStage, TraceTimer) {
    struct Case {
        double timer, step;
        bool every_frame;
        bool due;
        double after;
    };
    const Case kCases[] = {
        {0.0, 0.05, false, false, 0.05}, {0.05, 0.05, false, true, 0.0}, {0.09, 0.02, false, true, 0.0},
        {0.0, 0.02, true, true, 0.0},    {0.0, 0.0, true, true, 0.0},
    };
    for (const Case& c : kCases) {
        // A mutable copy, because `trace_due` advances or resets the timer it is given.
        double timer = c.timer;
        EXPECT_EQ(orvane::frame::trace_due(timer, c.step, c.every_frame), c.due) << c.timer << " " << c.step;
        EXPECT_NEAR(timer, c.after, 1e-12) << c.timer << " " << c.step;
    }
}

// The exact text is fixed here, spacing and the final newline included, so a change to the format
// has to change these strings as well. Values that don't exist print as `None` and present ones
// inside `Some(...)`.
TEST(FlightStage, TraceLine) {
    Stage st;
    ASSERT_TRUE(st.ready());
    RunState& s = st.s();
    OriginalFlight& f = st.with_original();
    // At the origin, distances to the bodies are simply their coordinates, and the `at` field is
    // zero.
    f.teleport({0, 0, 0});
    f.player.mode = 2;
    f.gear_down = false;
    f.player.set_speed = 400;
    f.player.motion.thrust = {1, -2, 3};
    f.player.motion.velocity = {10, 20, -30};
    orvane::input::OriginalKeyState keys;
    keys.thrust_up = true;
    keys.control = orvane::input::kFirstPitch | orvane::input::kFirstYaw;

    EXPECT_EQ(orvane::frame::flight_trace_line(s, f, keys, std::nullopt, std::nullopt),
              "trace t=0.0 keys=(true, false, 0x5, false) mode=0x2 pad=false gear=false set=400 thrust=[1, -2, 3] "
              "vel=[10, 20, -30] contact=None frame=None scan=None world_km=None target=None behind=None "
              "station_m=None at=[0, 0, 0]\n");

    s.navigator = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {3'000'000'000, 0, 0}, .name = "Quarrow"}),
         nav_test::body({.kind = Kind::Station, .position = {0, 4'000'000, 0}, .name = "Quarrow Spindle"})});
    s.navigator->frame = 0;
    s.navigator->target = 1;
    s.flight_stage.launch_port = 1;
    // The status prints in decimal in the contact field, so 0x60 appears as 96, while the control
    // keys and the mode print in hexadecimal.
    const StepOutcome contact{.distance = 1200, .status = 0x60, .bay = 2, .extra = {}};
    // The last argument is the index of the scanned body, printed with its name. The planet at
    // 3,000,000,000 units shows as `world_km` 3000 and the station at 4,000,000 as `station_m`
    // 4000.
    EXPECT_EQ(orvane::frame::flight_trace_line(s, f, keys, contact, 0),
              "trace t=0.0 keys=(true, false, 0x5, false) mode=0x2 pad=false gear=false set=400 thrust=[1, -2, 3] "
              "vel=[10, 20, -30] contact=Some((1200, 96)) frame=Some((\"Quarrow\", 0, 1)) "
              "scan=Some((\"Quarrow\", 0)) world_km=Some(3000) target=Some((\"Quarrow Spindle\", 1)) "
              "behind=Some((\"Quarrow Spindle\", 1)) station_m=Some(4000) at=[0, 0, 0]\n");

    // Written by the stage to standard error every 0.1 s while ORV_TRACE is set.
    Stage traced;
    ASSERT_TRUE(traced.ready());
    traced.s().trace = true;
    traced.with_original();
    ::testing::internal::CaptureStderr();
    // The timer reads 0.03, 0.06 and 0.09, then passes 0.1 on the fourth frame, so exactly one
    // line is due. Three frames would print none.
    for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(traced.run(0.03), "");
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    // Counts the marker that opens a trace line, restarting one character past each match, so
    // other output on standard error doesn't affect the count.
    for (std::size_t at = err.find("trace t="); at != std::string::npos; at = err.find("trace t=", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

}  // namespace
