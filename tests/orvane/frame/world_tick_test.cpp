/*
 * Checks the per-frame world step: how the game clock and event counter advance, when mission
 * scripts run and what wakes their conditions, and what arrival, docking, hyperspace sound and pad
 * bodies do to the shared run state. Tests that need live state build a World, assert that its rig
 * is ready, set fields by hand and then step it. World::frame calls move_world first and calls
 * arrive when that reports the end of a transit. The two pad tests call carry_pad_bodies directly,
 * and the elapsed-units test calls a plain function from a table without a World.
 */
#include "orvane/frame/world_tick.hpp"

#include "keys/keys_rig.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/missions/journal_library.hpp"
#include "orvane/navigation/calendar.hpp"
#include "orvane/scripts/assets.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace nav_test = orv_test::navigation;
using nav::Kind;
using orv_test::keys::Rig;
using orv_test::script::Code;
using orvane::frame::WorldFrame;

// A planet "Tessaly Prime" (0) with a starport "Harrowgate Pads" (1) on it, in the system
// "Quorvel".
nav::Navigator system_with_port() {
    // The order of this list fixes the body indices that the tests use as plain numbers, such as
    // docked = 1 for the starport and bodies[0] for the planet.
    nav::Navigator n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000, .name = "Tessaly Prime"}),
         nav_test::body({.kind = Kind::Starport, .position = {0, 5'000'000, 0}, .name = "Harrowgate Pads",
                         .model = 86, .pads = true})});
    n.bodies[1].parent = 0;
    // The name ends up in the expected arrival text, and the code is the value a later test
    // changes to wake one script condition.
    n.entries = {nav::Entry{.name = "Quorvel", .code = 0x1234}};
    return n;
}

// Script assets of one mission whose first state runs `entry` and waits with `conditions`.
orvane::scripts::Assets assets_of(Code entry, std::vector<Code> conditions = {}) {
    // The mission has a single state, so the script runs the entry code once and afterwards has
    // just the given conditions to check.
    orv_test::script::Mission m;
    m.local_count = 2;
    m.states = {orv_test::script::State{std::move(entry), std::move(conditions)}};
    // The image is moved out of the load result and the other asset tables stay empty, so scripts
    // built here can't rely on stories, journal or query data.
    auto loaded = orv_test::script::load_script({m});
    return orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
}

// The loop state with a live world; one call moves it by a frame.
struct World {
    Rig rig;
    // Receives what move_world writes while it runs. Tests print it when scripts failed to start,
    // or require it to be empty.
    std::ostringstream errors;

    // A constructor can't use ASSERT_TRUE, which needs a function returning void. It leaves early
    // instead, and each test must assert rig.ready() before it goes through n(), since the
    // navigator is not filled in on that path.
    World() {
        if (!rig.ready()) return;
        s().navigator = system_with_port();
    }
    orvane::RunState& s() { return rig.state(); }
    nav::Navigator& n() { return *s().navigator; }

    // One frame's world tick: the move, and the arrival when the transit ran out.
    bool frame(double step = 0.02, std::uint32_t units = 994, bool focused = true) {
        const orv_content::CacheLookup lookup(*s().cache);
        // The result is true when the transit ran out in this step. arrive must come after the
        // move, as it acts on the end state that the move left.
        const bool arrived = orvane::frame::move_world(s(), lookup, WorldFrame{.step = step, .units = units, .focused = focused}, errors);
        if (arrived) orvane::frame::arrive(s(), lookup);
        return arrived;
    }
};

// The counter wraps at 49,710 while the clock divides the frame's units by 49,700, so 994 units
// give 994 / 49,700 = 0.02 s. The two constants differ and must not be merged.
TEST(WorldTick, CounterTakesTheTransitClockNotTheFrameTimer) {
    World w;
    ASSERT_TRUE(w.rig.ready());
    // Out of transit: the frame's units, and the clock moves by units / 49,700 seconds.
    w.s().player.combat.pending_events = 49'000;
    w.frame(0.02, 994);
    EXPECT_EQ(w.s().player.combat.pending_events, 284u);  // 49,994 wraps at 49,710
    EXPECT_DOUBLE_EQ(w.n().clock, 0.02);

    // In transit: 0.02 real seconds play 5,242.88 game seconds, whatever the timer gave.
    w.n().transit = nav::Transit{.remaining = 1e9, .total = 1e9, .stretch = 1};
    // Starting from zero makes the counter equal to this frame's own share, so it can be compared
    // directly with the converted transit time modulo 49,710.
    w.s().player.combat.pending_events = 0;
    const double before = w.n().clock;
    EXPECT_FALSE(w.frame(0.02, 994));
    EXPECT_DOUBLE_EQ(w.n().clock - before, 0.02 * 262'144);
    EXPECT_EQ(w.s().player.combat.pending_events, nav::clock_fraction_units(0.02 * 262'144) % 49'710);
    EXPECT_NE(w.s().player.combat.pending_events, 994u);
}

TEST(WorldTick, ScriptElapsedUnits) {
    struct Case {
        bool started;
        double clock, last;
        std::uint32_t want;
    };
    // Units are seconds times 49,710, capped at one day: 86,400 × 49,710 = 4,294,944,000, which
    // still fits below 2^32 = 4,294,967,296. Two days would overflow the 32-bit result, so the cap
    // also protects the arithmetic.
    const Case kCases[] = {
        {false, 500.0, 0.0, 0},                        // the first run after a start or restart
        {true, 1.5, 0.5, 49'710},                      // one second
        {true, 100.0 + 2 * 86'400.0, 100.0, 4'294'944'000u},  // a 2-day gap counts one day
        {true, 10.0, 11.0, 0},                         // a clock that went back
    };
    for (const Case& c : kCases)
        EXPECT_EQ(orvane::frame::script_elapsed_units(c.started, c.clock, c.last), c.want) << c.clock << " " << c.last;
}

// Each round sets one reason to hold the world still, and None is the control that proves the same
// setup does move. Clock, counter and script start are checked together because a held frame must
// leave all of them untouched.
TEST(WorldTick, SkippedFramesLeaveTheWorldStill) {
    enum class Stop { Focus, Pause, Pages, Death, None };
    for (const Stop stop : {Stop::Focus, Stop::Pause, Stop::Pages, Stop::Death, Stop::None}) {
        World w;
        ASSERT_TRUE(w.rig.ready());
        w.s().scripts = assets_of(Code().end());
        w.s().paused = stop == Stop::Pause;
        w.s().prefs.open = stop == Stop::Pages;
        if (stop == Stop::Death) w.s().player.death = orvane::death::Death{};
        // Lost focus is passed in with the frame, while the other reasons are read from the run
        // state.
        w.frame(0.02, 994, stop != Stop::Focus);
        const bool moved = stop == Stop::None;
        EXPECT_EQ(w.n().clock > 0, moved) << static_cast<int>(stop);
        EXPECT_EQ(w.s().player.combat.pending_events != 0, moved) << static_cast<int>(stop);
        EXPECT_EQ(w.s().world.scripts_started, moved) << static_cast<int>(stop);
        EXPECT_EQ(w.s().player.scripts.has_value(), moved) << static_cast<int>(stop);
    }
}

// A condition that always holds, listens to player variable `n` and sets global `g`.
Code marks(std::int32_t n, std::int32_t g) {
    // Global g serves as a trace that the condition was evaluated, which is how the test below
    // sees which conditions were woken.
    return Code().op(27).player(n).constant(1).op(7).constant(1).to_global(g).end();
}

TEST(WorldTick, OneChangedWatchedValueRaisesOnlyItsCode) {
    World w;
    ASSERT_TRUE(w.rig.ready());
    w.s().scripts = assets_of(Code().end(), {marks(4, 40), marks(13, 41), marks(14, 42), marks(15, 43), marks(16, 44)});
    // Reads globals 40 to 44 and clears them, so each call reports just the evaluations since the
    // previous call. Without the reset the marks from entering the state would hide later results.
    const auto marked = [&] {
        std::vector<std::int32_t> out;
        auto& globals = w.s().player.scripts->engine.globals;
        for (std::size_t g = 40; g <= 44; ++g) {
            out.push_back(globals[g]);
            globals[g] = 0;
        }
        return out;
    };
    w.frame();
    ASSERT_TRUE(w.s().player.scripts.has_value()) << w.errors.str();
    EXPECT_EQ(marked(), (std::vector<std::int32_t>{1, 1, 1, 1, 1}));  // entering the state checks all
    // A frame with no change has to stay quiet. This sets the baseline, so the mark in the next
    // step can come from nothing but the changed code.
    w.frame();
    EXPECT_EQ(marked(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    w.n().entries[0].code = 0x5678;  // the system code: player variable 4
    w.frame();
    EXPECT_EQ(marked(), (std::vector<std::int32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(w.errors.str(), "");
}

TEST(WorldTick, DockingIsToldOnceInTheFirstRunAfterIt) {
    namespace jl = orv_core::journal_library;
    World w;
    ASSERT_TRUE(w.rig.ready());
    w.s().scripts = assets_of(Code().end());
    // The first frame starts the scripts. The journal library lives inside them, so it can't be
    // prepared before this.
    w.frame();
    ASSERT_TRUE(w.s().player.scripts.has_value()) << w.errors.str();
    // A stocked journal with one delivered record: docking makes it readable.
    jl::Library& library = w.s().player.scripts->library;
    library.journals[0].flags = jl::kStocked;
    library.journals[0].issue = 0;
    library.records[0].article = 1;
    library.records[0].flags = jl::kDelivered;
    // Reads the shown flag and clears it, so a record that is marked again in a later frame can be
    // told from one that was marked earlier.
    const auto shown = [&] {
        const bool was = (library.records[0].flags & jl::kShown) != 0;
        library.records[0].flags &= ~jl::kShown;
        return was;
    };
    w.frame();
    EXPECT_FALSE(shown());
    w.n().docked = 1;
    w.frame();
    EXPECT_TRUE(shown());
    w.frame();
    EXPECT_FALSE(shown());
    // One frame runs undocked in between, so the next docking is a new one and must be told again.
    // Staying docked, as in the frame before, tells nothing.
    w.n().docked.reset();
    w.frame();
    w.n().docked = 1;
    w.frame();
    EXPECT_TRUE(shown());
}

TEST(WorldTick, ApproachOfThePlayerCopiesTheArrivalSlot) {
    struct Case {
        std::uint32_t speed_word;
        bool flagged_frame;  // the reference-frame body carries flag bit 4
        std::array<std::uint16_t, 3> want;
    };
    // The limit is inclusive: 40,000 copies the arrival slot and 39,999 clears the approach slot.
    // The third row is far above the limit, so the flag alone accounts for its zeros.
    const Case kCases[] = {
        {40'000, false, {7, 8, 9}},
        {39'999, false, {0, 0, 0}},
        {90'000, true, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        World w;
        ASSERT_TRUE(w.rig.ready());
        w.s().scripts = assets_of(Code().end());
        w.s().original = orvane::original_flight::OriginalFlight::from_flight(w.s().player, std::nullopt);
        auto& flight = *w.s().original;
        flight.speed_word = c.speed_word;
        flight.arrival_slot = {7, 8, 9};
        // Starts with a value that no row expects, so both a copy and a clear show up as a real
        // write.
        flight.approach_slot = {1, 1, 1};
        w.n().frame = 0;
        if (c.flagged_frame) w.n().bodies[0].flags = 0x10;
        // A scripted ship closing in on the player (script target 1), well within reach.
        auto ship = orv_test::npc::ship_in(orv_core::npc::State::Transit, orv_core::npc::Role::Pirate, {1'000'000, 0, 0});
        ship.id = 4;
        ship.seed = 70;
        ship.set_ai(9, orv_core::npc::NpcShip::ScriptTarget::from_word(1));
        ship.script_target = 1;
        w.n().ships = {ship};
        w.n().spawned = w.n().system_index;  // the system's traffic is out already
        w.frame(0.02, 0);
        EXPECT_EQ(flight.approach_slot, c.want) << c.speed_word;
        ASSERT_EQ(w.n().ships.size(), 1u);
        // The ship goes over to the attack in all three rows, so speed and flag decide the slot
        // but not the ship's behaviour.
        EXPECT_EQ(w.n().ships[0].state, orv_core::npc::State::Attack);
    }
}

TEST(WorldTick, ArrivalReportsOnlyAPendingJump) {
    struct Case {
        std::optional<nav::JumpResult> report;
        std::vector<std::pair<std::string, int>> want;
    };
    // The state is reset on arrival in both rows; the pending report decides just whether a
    // message appears. Distance is in hundredths of a light year, so 1234 prints as 12.34 LY.
    const Case kCases[] = {
        {std::nullopt, {}},
        {nav::JumpResult{.arrival = {}, .days = 2.5, .distance = 1234, .fuel = 3, .misjump = nav::kNoMisjump, .flags = 0},
         {{"Hyperspace: 12.34 LY in 2.5 days, 3 t of fuel. Arrived in the Quorvel system.", 2}}},
    };
    for (const Case& c : kCases) {
        World w;
        ASSERT_TRUE(w.rig.ready());
        w.s().original = orvane::original_flight::OriginalFlight::from_flight(w.s().player, std::nullopt);
        w.s().original->time_rate = 9'942'000;
        w.s().original->approach_slot = {1, 2, 3};
        w.s().time_accel = 4;
        w.s().keys.jump_report = c.report;
        // One frame plays 0.02 × 262,144 = 5,242.88 game seconds, more than the 100 left, so the
        // transit ends within this single call.
        w.n().transit = nav::Transit{.remaining = 100, .total = 1e6, .stretch = 1};
        EXPECT_TRUE(w.frame());
        EXPECT_FALSE(w.n().transit.has_value());
        EXPECT_EQ(w.s().time_accel, 0u);
        EXPECT_EQ(w.s().original->time_rate, 994u);
        EXPECT_EQ(w.s().original->arrival_slot, (std::array<std::uint16_t, 3>{0, 0, 29'111}));
        EXPECT_EQ(w.s().original->approach_slot, (std::array<std::uint16_t, 3>{}));
        EXPECT_FALSE(w.s().keys.jump_report.has_value());
        std::vector<std::pair<std::string, int>> arrivals;
        // Log lines of other kinds are ignored, so the comparison covers the arrival message
        // alone.
        for (const auto& [text, kind] : w.rig.take_log())
            if (kind == 2) arrivals.emplace_back(text, kind);
        EXPECT_EQ(arrivals, c.want);
    }
}

TEST(WorldTick, FallbackHumWithoutClips) {
    struct Case {
        bool clips;           // the jump's clips are loaded
        bool enhanced_map;
        bool streaks;         // hyperspace_streaks at start-up
        double real_elapsed;  // real seconds of transit so far
        std::vector<int> want;
    };
    // The hum, sound 16, needs missing clips, at least one of the two options and enough elapsed
    // time: 1.5 s plays it and 0.5 s does not. With clips loaded it stays silent even when both
    // options are on.
    const Case kCases[] = {
        {false, true, false, 1.5, {16}},
        {false, false, true, 1.5, {16}},
        {false, false, false, 1.5, {}},
        {false, true, false, 0.5, {}},
        {true, false, true, 1.5, {}},
        {true, true, true, 1.5, {}},
    };
    for (const Case& c : kCases) {
        World w;
        ASSERT_TRUE(w.rig.ready());
        if (c.clips) {
            auto clips = orvane::hyperspace_sound::Clips::embedded();
            ASSERT_TRUE(clips.ok());
            w.s().hyperspace_sound = orvane::hyperspace_sound::HyperspaceSound::create(std::move(*clips));
        }
        w.s().config.enhancements.enhanced_galaxy_map = c.enhanced_map;
        // This flag carries the streaks option and does not tell whether clips are loaded; that is
        // decided by hyperspace_sound above. The two vary independently in the table.
        w.s().clips_enabled = c.streaks;
        // Converts real seconds to game seconds, because the transit stores its remaining time in
        // game time and the elapsed part is total minus remaining.
        const double elapsed = c.real_elapsed * nav::kTransitRate;
        w.n().transit = nav::Transit{.remaining = 1e9 - elapsed, .total = 1e9, .stretch = 1};
        // Empties the queue of sounds from the setup, so the list read below holds just what the
        // two frames played.
        w.rig.loop.take_sounds();
        w.frame();
        w.frame();  // the timer waits 4 s before the next
        EXPECT_EQ(w.rig.loop.take_sounds(), c.want) << c.clips << c.enhanced_map << c.streaks << c.real_elapsed;
    }
}

TEST(WorldTick, PadCounterMovesOnlyWhenParkedOnItsSeat) {
    enum class Change { None, NoPadBodies, NoPadHeld, TakingOff, Landed, Station };
    struct Case {
        Change change;
        std::uint8_t want;
    };
    // The first row meets all conditions and counts to 1. Each other row breaks exactly one of
    // them, so a zero points to that condition.
    const Case kCases[] = {
        {Change::None, 1}, {Change::NoPadBodies, 0}, {Change::NoPadHeld, 0},
        {Change::TakingOff, 0}, {Change::Landed, 0}, {Change::Station, 0},
    };
    for (const Case& c : kCases) {
        World w;
        ASSERT_TRUE(w.rig.ready());
        nav::Navigator& n = w.n();
        n.pads = orv_test::traffic::stepped_pads(40'000, 0, 1'000, -7);
        n.docked = 1;
        if (c.change != Change::NoPadHeld) n.starport(1).pads[2] = nav::kPlayerBayKey;
        if (c.change == Change::TakingOff) n.takeoff = 36;
        if (c.change == Change::Landed) n.landed = nav::Landed{.index = 1, .state = 46};
        if (c.change == Change::Station) n.bodies[1].kind = Kind::Station;
        w.s().original = orvane::original_flight::OriginalFlight::from_flight(w.s().player, std::nullopt);
        if (c.change != Change::NoPadBodies) w.s().original->pad_bodies.emplace();
        // Called directly and once, without a frame, so the counter can show at most this one
        // step.
        orvane::frame::carry_pad_bodies(w.s());
        EXPECT_EQ(w.s().original->pad_counter, c.want) << static_cast<int>(c.change);
    }
}

TEST(WorldTick, PadTakeOffTurnsWithTheParentBody) {
    World w;
    ASSERT_TRUE(w.rig.ready());
    nav::Navigator& n = w.n();
    n.docked = 1;
    n.bodies[0].position = {11, 22, 33};
    n.bodies[0].axes = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    auto flight = orvane::original_flight::OriginalFlight::from_flight(w.s().player, std::nullopt);
    // The take-off starts with an identity orientation and without the planet's position. The
    // values checked at the end can therefore only come from carry_pad_bodies reading the parent
    // body, index 0, of the docked starport.
    orv_core::frames::Body land;
    land.orientation = nav_test::identity();
    land.radius_a = land.radius_b = 6'000'000;
    // Puts the ship at a distance equal to the body's radius of 6,000,000, which is right on its
    // surface.
    flight.player.motion.position = {0, 6'000'000, 0};
    flight.begin_pad_takeoff(land, {0, 0, 0}, land, {0, 0, 0}, {});
    w.s().original = std::move(flight);
    orvane::frame::carry_pad_bodies(w.s());
    const auto& entry = w.s().original->pad_bodies->bodies[2];
    EXPECT_EQ(entry.position, (nav::Triple64{11, 22, 33}));
    // The navigator's axes are unit values while the pad body's matrix is scaled by kOne, so -1
    // becomes -kOne in the same row and column, with no transpose.
    EXPECT_EQ(entry.orientation, (nav::Matrix{{{0, 0, -nav_test::kOne}, {0, nav_test::kOne, 0}, {nav_test::kOne, 0, 0}}}));
}

}  // namespace
