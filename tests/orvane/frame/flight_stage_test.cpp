#include "orvane/frame/flight_stage.hpp"

#include "orvane/app/run_state.hpp"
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

constexpr std::uint32_t kAutopilotFitted = 0x200000;

// A loop state over the synthetic installation, in free flight under the DOS rules unless
// a test says otherwise, with the developer switch on (the ship check then reads the
// model front's table).
struct Stage {
    std::filesystem::path root;
    orv_test::app::Loop loop;
    orvane::Options opts;

    Stage()
        : root(std::filesystem::temp_directory_path() /
               ("orv-flight-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        opts.dev = true;
        if (!ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        s().player.system_flight = true;
    }
    ~Stage() { std::filesystem::remove_all(root); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }
    OriginalFlight& with_original() {
        s().original = OriginalFlight::from_flight(s().player, std::nullopt);
        return *s().original;
    }

    // One frame of the stage lasting `dt`; its error text, empty on success.
    std::string run(double dt = 0.02) {
        const orvane::session::Frame frame = orv_test::app::key_frame({}, {}, dt);
        const orvane::frame::FlightContext ctx{.opts = opts, .frame = frame, .step = dt};
        const auto done = orvane::frame::flight_stage(s(), ctx);
        return done.ok() ? std::string() : done.error().text;
    }

    struct Logged {
        std::string text;
        bool replace = false;
        std::uint8_t kind = 0;
        bool operator==(const Logged&) const = default;
    };
    std::vector<Logged> log() {
        std::vector<Logged> out;
        while (auto e = s().pending_log.take()) out.push_back({e->text, e->replace, e->kind});
        return out;
    }
};

// A planet (0), a station (1) and a starport standing on the planet (2), and a moon (3).
nav::Navigator ports() {
    auto n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000, .name = "Quarrow"}),
         nav_test::body({.kind = Kind::Station, .position = {1000, 0, 0}, .name = "Quarrow Spindle"}),
         nav_test::body({.kind = Kind::Starport, .position = {-1000, 0, 0}, .name = "Tessing Field"}),
         nav_test::body({.kind = Kind::Moon, .position = {0, 90'000'000, 0}, .name = "Pell"})});
    n.bodies[2].parent = 0;
    return n;
}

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
    const std::string error = st.run(0.05);
    EXPECT_TRUE(error == "Source flight is unavailable; prototype physics requires the explicit --dev toggle." ||
                error.find("statistics") != std::string::npos)
        << error;
    EXPECT_EQ(st.s().player.ticks, ticks + 5);
}

TEST(FlightStage, DosRulesFlightStateIsMadeOnDemand) {
    Stage st;
    ASSERT_TRUE(st.ready());
    const std::uint64_t ticks = st.s().player.ticks;
    EXPECT_EQ(st.run(), "");
    ASSERT_TRUE(st.s().original.has_value());
    EXPECT_EQ(st.s().player.ticks, ticks + 1);  // one write-back
}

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

TEST(FlightStage, UndercarriageWarnsOnceAtSpeed) {
    // The threshold is a record speed of 100,000 x 97.0703125 / 1000.
    struct Case {
        double speed;
        std::size_t warnings;
    };
    const Case kCases[] = {{9707.03125, 1}, {12'000, 1}, {9000, 0}};
    for (const Case& c : kCases) {
        Stage st;
        ASSERT_TRUE(st.ready());
        st.s().player.velocity = {0, 0, c.speed};
        OriginalFlight& f = st.with_original();
        f.gear_down = true;
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(st.run(), "") << c.speed;
        const auto logged = st.log();
        ASSERT_EQ(logged.size(), c.warnings) << c.speed;
        for (const auto& l : logged) {
            EXPECT_EQ(l.text, "WARNING: Undercarriage down.\n   (It may be damaged by micrometeorites)");
            EXPECT_EQ(l.kind, 11);
        }
    }
}

TEST(FlightStage, AStepErrorEndsTheGame) {
    Stage st;
    ASSERT_TRUE(st.ready());
    st.with_original().player.motion.parent = 3;  // free flight needs the root frame
    EXPECT_EQ(st.run(), "Original flight cannot continue: A parent frame needs a world: use orient_and_thrust_in.");
}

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

TEST(FlightStage, StatusBytesGiveContacts) {
    struct Case {
        const char* label;
        Routine routine;
        std::uint8_t status;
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
        std::optional<std::size_t> guard = c.guard;
        const StepOutcome outcome{.distance = 10, .status = c.status, .bay = 4, .extra = {}};
        const auto contact = orvane::frame::contact_of(c.routine, 5, outcome, guard);
        ASSERT_EQ(contact.has_value(), c.want.has_value()) << c.label;
        if (contact) {
            EXPECT_EQ(contact->kind, *c.want) << c.label;
            EXPECT_EQ(contact->body, 5u) << c.label;
            EXPECT_EQ(contact->bay, *c.want == ContactKind::Bay ? 4 : 0) << c.label;
        }
        EXPECT_EQ(guard, c.guard_after) << c.label;
    }
}

TEST(FlightStage, BayContactWithClearanceDocks) {
    Stage st;
    ASSERT_TRUE(st.ready());
    RunState& s = st.s();
    s.navigator = ports();
    nav::Navigator& n = *s.navigator;
    const auto clearance = n.request_clearance({2000, 0, 0});
    ASSERT_EQ(clearance.station, 1u);
    OriginalFlight& f = st.with_original();
    s.time_accel = 3;
    f.time_rate = orvane::original_flight::kTimeRates[3];
    st.loop.take_sounds();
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
        std::uint8_t bay = 0;
        if (c.clearance) {
            const auto clearance = n.request_clearance({-2000, 0, 0});
            ASSERT_EQ(clearance.station, c.body) << c.label;
            bay = static_cast<std::uint8_t>(clearance.bay + 1);
        }
        n.target = c.body;
        OriginalFlight& f = st.with_original();
        f.player.set_speed = 500;
        orvane::frame::act_on_contact(s, n, f, Contact{.kind = c.kind, .body = c.body, .bay = bay});
        EXPECT_EQ(n.landed, (nav::Landed{.index = c.body, .state = c.state})) << c.label;
        EXPECT_EQ(f.player.mode, c.state) << c.label;
        EXPECT_EQ(n.target, std::nullopt) << c.label;
        EXPECT_EQ(f.player.set_speed, 0) << c.label;
        EXPECT_EQ(s.player.set_speed, 0) << c.label;  // written back
    }
}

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
    missing.bodies[1].parent.reset();
    EXPECT_FALSE(orvane::frame::approach_context(missing, models, {0, 5'100'000, 0}, ship, false).has_value());
}

}  // namespace
