/*
 * Runs the step that turns the navigator's world into screen lists, followed by the one that fills
 * the HUD and console, and reads the results from the screen record. The Lists fixture supplies a
 * small known system; a test changes the navigator, view or configuration, calls run() once and
 * then inspects what was produced. The fixture's saved player position anchors the placement of
 * bodies and ships, so expected directions hold wherever free flight starts. Range, tunnel size,
 * mode code and scan trace are checked by calling their functions directly, without the fixture.
 */
#include "orvane/frame/world_lists.hpp"

#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using orvane::RunState;
using orvane::camera::ViewMode;
using orvane::navigation::Kind;
using orvane::navigation::Navigator;
using orvane::navigation::Triple64;
namespace frame = orvane::frame;
namespace nav_test = orv_test::navigation;

// A straight-ahead distance in position words: 10,000 view units.
constexpr std::int64_t kAhead = 97'000'000;

// A loop state over the synthetic installation with the player in free flight, facing +z,
// in the system "Carrowin": a star (0), the planet "Ossery" (1) and its station "Ossery
// Wheel" (2), and no ships.
struct Lists {
    // Declared before loop because members are initialised in declaration order and loop's
    // initialiser reads this path. The process id and test name keep parallel runs apart, but two
    // fixtures alive in the same test would share the directory, so tests with a case table build
    // one per iteration.
    std::filesystem::path root;
    orv_test::app::Loop loop;
    // The player's position in words, taken once in the constructor. It does not follow later
    // changes to the player.
    Triple64 at{};

    // The comma expression creates the saves directory before the loop state is built on it. If no
    // state comes back, the constructor returns early and leaves no navigator, so a test must
    // check ready() before it calls s() or nav().
    Lists()
        : root(std::filesystem::temp_directory_path() /
               ("orv-world-lists-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        if (!ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        // Must come before the bodies are built, since ahead() adds its distances to this value.
        at = orvane::ship_position(nullptr, s().player);
        Navigator n = nav_test::navigator_of(
            {nav_test::body({.kind = Kind::Star, .position = {0, 0, 9'000'000'000}, .name = "Carrowin"}),
             nav_test::body({.kind = Kind::Planet, .position = ahead(4), .radius = 6'000'000, .name = "Ossery"}),
             nav_test::body({.kind = Kind::Station, .position = ahead(3), .name = "Ossery Wheel"})});
        // Index 1 is the planet. This link is what makes the station move in the planet's frame on
        // the scanner and lets a docked player's location read "Ossery".
        n.bodies[2].parent = 1;
        orvane::navigation::Entry system;
        system.name = "Carrowin";
        n.entries.push_back(system);
        s().navigator.emplace(std::move(n));
    }
    ~Lists() { std::filesystem::remove_all(root); }
    // A copy would remove the same directory a second time, and while the other fixture still used
    // it.
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;

    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }
    Navigator& nav() { return *s().navigator; }

    // A point `times` x kAhead straight ahead of the player, moved `side` words to its right.
    Triple64 ahead(std::int64_t times, std::int64_t side = 0) const {
        return {at[0] + side, at[1], at[2] + times * kAhead};
    }

    // Appends a ship that passes every list's filter unless its state forbids it: it has a name, a
    // size, a model and a current shot. The returned reference points into the navigator's vector,
    // so the next call may invalidate it. Shields of 30 out of 60 read as 50 percent.
    NpcShip& add_ship(std::uint32_t id, State state, const Triple64& position) {
        NpcShip ship;
        ship.id = id;
        ship.state = state;
        ship.role = Role::Trader;
        ship.name = "Brindle Moth " + std::to_string(id);
        ship.position = position;
        ship.forward = {0, 0, 1};
        ship.up = {0, 1, 0};
        ship.radius = 4'000;
        ship.model = 30;
        ship.damage = {.shields = 30, .shields_max = 60, .hull = 10, .mass = 10};
        ship.shot = orv_core::npc::ShotMark{.code = 1, .length = 50, .seconds = 0.1};
        nav().ships.push_back(ship);
        return nav().ships.back();
    }

    // Runs both steps in order on the same state. Tests set everything up first, because the
    // screen record shows the world as it was at this call.
    void run() {
        frame::world_lists(s(), nullptr);
        frame::hud_and_console(s());
    }
};

TEST(WorldLists, ShipsDockedLaunchingOrJumpingAreInNoListButMayStayLocked) {
    Lists w;
    ASSERT_TRUE(w.ready());
    w.s().view.labels = true;
    w.add_ship(1, State::Trading, w.ahead(1));
    // The id is the list size plus one, so the docked, launching and jumping ships become 2, 3 and
    // 4. They also carry shots, which is why a single beam below shows that they were skipped.
    for (const State hidden : {State::Docked, State::Launch, State::Jump}) w.add_ship(w.nav().ships.size() + 1, hidden, w.ahead(2));
    // The lock holds a ship's id, not its index, so it names the ship with id 3 although that ship
    // sits at index 2.
    w.nav().ship_lock = 3;  // the launching ship
    w.run();

    const orvane::screen::Screen& screen = w.s().screen;
    EXPECT_EQ(screen.ships.size(), 1u);
    EXPECT_EQ(screen.beams.size(), 1u);
    ASSERT_EQ(screen.body_labels.size(), 4u);  // three bodies, then the trader
    EXPECT_EQ(screen.body_labels[3].name, "Brindle Moth 1");
    ASSERT_TRUE(screen.scanner.has_value());
    ASSERT_EQ(screen.scanner->contacts.size(), 4u);
    EXPECT_EQ(screen.scanner->contacts[2].frame, 1u);  // the station moves with its planet
    EXPECT_EQ(screen.scanner->contacts[3].position, w.ahead(1));
    // A result of 0 from rfind with start 0 means that the text begins with the given words. The
    // target line goes on after the name, and the trailing space keeps "3" from matching a longer
    // number.
    EXPECT_EQ(screen.target_name.value_or("").rfind("TARGET: BRINDLE MOTH 3 ", 0), 0u) << screen.target_name.value_or("");
    ASSERT_TRUE(screen.target_status.has_value());
    // Hull 10 with mass 10 is a quarter, given in thousandths.
    EXPECT_EQ(screen.target_status->hull, 250);
    EXPECT_EQ(screen.target_status->shields, 50);

    // The bodies: two discs, one station, the light from the star, the names.
    EXPECT_EQ(screen.discs.size(), 2u);
    EXPECT_TRUE(screen.discs[0].is_star);
    EXPECT_EQ(screen.stations.size(), 1u);
    ASSERT_TRUE(screen.light.has_value());
    // The star lies far along +z from the player, so the light's direction is almost exactly the z
    // axis.
    EXPECT_GT((*screen.light)[2], 0.99);
    EXPECT_EQ(screen.system_name, "Carrowin");
    EXPECT_EQ(screen.station_name, "Ossery Wheel");
    EXPECT_EQ(screen.location, "Carrowin");
}

// Each row but the first breaks one condition for combat targeting. When it ends, the lock and the
// target on the selected ship must go with it; otherwise the HUD would keep tracking a ship that
// the player can no longer choose.
TEST(WorldLists, CombatTargetingEndsWhenItsViewOrFreedomIsLost) {
    struct Case {
        const char* label;
        ViewMode view;
        orvane::navigation::View list;
        bool paused;
        bool stays;
    };
    const Case kCases[] = {
        {"Combat view kept", ViewMode::Combat, orvane::navigation::View::Closed, false, true},
        {"back to the Front view", ViewMode::Front, orvane::navigation::View::Closed, false, false},
        {"navigation list opened", ViewMode::Combat, orvane::navigation::View::System, false, false},
        {"paused", ViewMode::Combat, orvane::navigation::View::Closed, true, false},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        RunState& s = w.s();
        s.config.enhancements.npc_labels = true;
        // Within the combat computer's reach of 50,000,000 words.
        w.add_ship(1, State::Trading, {w.at[0], w.at[1], w.at[2] + 1'000'000});
        // These ships sit 1,000,000 and 2,000,000 words ahead. The ahead() helper would not do
        // here, since its smallest step of 97,000,000 is already beyond the reach.
        w.add_ship(2, State::Trading, {w.at[0], w.at[1], w.at[2] + 2'000'000});
        s.keys.combat_targeting = true;
        s.keys.combat_targeting_view = ViewMode::Combat;
        // Selection, lock and target all name ship 1. That match is what allows the lock to be
        // cleared along with the mode.
        s.keys.combat_selected = 1;
        w.nav().ship_lock = 1;
        w.nav().ship_target = 1;
        s.view.view = c.view;
        w.nav().view = c.list;
        s.paused = c.paused;
        w.run();
        EXPECT_EQ(s.keys.combat_targeting, c.stays) << c.label;
        EXPECT_EQ(w.nav().ship_lock.has_value(), c.stays) << c.label;
        EXPECT_EQ(w.nav().ship_target.has_value(), c.stays) << c.label;
        EXPECT_EQ(s.screen.npc_list, c.stays ? 1 : 0) << c.label;
        // The combat labels replace the body labels only while targeting is on.
        EXPECT_EQ(s.screen.combat_labels.empty(), !c.stays) << c.label;
    }

    // A lock on a ship other than the selected one survives.
    Lists w;
    ASSERT_TRUE(w.ready());
    w.add_ship(1, State::Trading, w.ahead(1));
    w.add_ship(2, State::Trading, w.ahead(2));
    w.s().keys.combat_targeting = true;
    w.s().keys.combat_selected = 1;
    // The selection is ship 1 but the lock is on ship 2, so the lock was not made by the combat
    // computer's current choice. Ending the mode must leave it alone.
    w.nav().ship_lock = 2;
    w.run();  // npc_labels is off
    EXPECT_FALSE(w.s().keys.combat_targeting);
    EXPECT_EQ(w.nav().ship_lock, 2u);
}

TEST(WorldLists, TargetPrecedenceAndTheMissileView) {
    // Each row states which targets exist and what the HUD must then prefer: a locked ship, then
    // the autopilot's body, then the locked body. A missing colour means that no marker is drawn
    // at all.
    struct Case {
        const char* label;
        bool ship_locked;
        bool autopilot_body;
        ViewMode view;
        const char* line;  // how the target line starts
        std::optional<std::uint8_t> colour;
    };
    const Case kCases[] = {
        {"ship over both bodies", true, true, ViewMode::Front, "TARGET: BRINDLE MOTH 1 ", 16},
        {"autopilot body over locked body", false, true, ViewMode::Front, "AUTOPILOT: OSSERY ", 17},
        {"locked body alone", false, false, ViewMode::Front, "TARGET: OSSERY WHEEL ", 17},
        {"ship in the Missile view", true, true, ViewMode::Missile, "TARGET: BRINDLE MOTH 1 ", 95},
        {"body in the Missile view", false, true, ViewMode::Missile, "AUTOPILOT: OSSERY ", std::nullopt},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        RunState& s = w.s();
        s.config.enhancements.edge_indicator = true;
        s.config.other[6] = true;  // tunnels
        s.config.other[7] = true;  // ship tunnels
        w.add_ship(1, State::Trading, w.ahead(1));
        if (c.ship_locked) w.nav().ship_lock = 1;
        if (c.autopilot_body) w.nav().target = 1;
        // Set in every row, so the station is the fallback whenever neither a ship nor an
        // autopilot body is chosen. Body targets are indices into the bodies, unlike the ship
        // lock, which is an id.
        w.nav().locked = 2;
        s.view.view = c.view;
        w.run();
        const orvane::screen::Screen& screen = s.screen;
        EXPECT_EQ(screen.target_name.value_or("").rfind(c.line, 0), 0u) << c.label << ": " << screen.target_name.value_or("");
        ASSERT_EQ(screen.target_marker.has_value(), c.colour.has_value()) << c.label;
        // The row without a marker stops here, because the checks below dereference both the
        // marker and the expected colour.
        if (!c.colour) {
            EXPECT_FALSE(screen.tunnels.has_value()) << c.label;
            EXPECT_FALSE(screen.edge_indicator.has_value()) << c.label;
            continue;
        }
        EXPECT_EQ(screen.target_marker->colour, *c.colour) << c.label;
        EXPECT_FALSE(screen.target_marker->behind) << c.label;
        // Straight ahead: the view's centre, so no edge arrow; a body's tunnel in the Front
        // view, a ship's only in the Missile view.
        EXPECT_NEAR(screen.target_marker->x, 160, 2) << c.label;
        EXPECT_FALSE(screen.edge_indicator.has_value()) << c.label;
        // Colour 16 marks a ship outside the Missile view, the one row with a marker but no
        // tunnel. Colours 17 and 95 are a body in the Front view and a ship in the Missile view,
        // and both get one.
        EXPECT_EQ(screen.tunnels.has_value(), *c.colour != 16) << c.label;
        // The locked ship's condition shows outside the Missile view only.
        EXPECT_EQ(screen.target_status.has_value(), c.ship_locked && c.view != ViewMode::Missile) << c.label;
    }
}

TEST(WorldLists, TargetsOffTheScreen) {
    struct Case {
        const char* label;
        bool ship;
        // A function rather than a fixed position, because the place is relative to the player of
        // the fixture built for that row. The lambdas capture nothing and therefore convert to a
        // plain function pointer.
        Triple64 (*where)(const Lists&);
        std::int32_t x, y;  // 0, 0: the projection itself
        bool behind, ahead_unprojected, tunnel;
    };
    const Case kCases[] = {
        {"body behind", false, [](const Lists& w) { return w.ahead(-1); }, 50, 50, true, false, false},
        {"ship behind", true, [](const Lists& w) { return w.ahead(-1); }, 50, 60, true, false, false},
        {"body beside, a little ahead", false, [](const Lists& w) { return Triple64{w.at[0] + kAhead, w.at[1], w.at[2] + 1'000}; },
         50, 50, false, true, false},
        {"body projecting far right", false, [](const Lists& w) { return w.ahead(1, 5 * kAhead); }, 0, 0, false, false,
         false},
        {"body projecting in reach", false, [](const Lists& w) { return w.ahead(1, kAhead); }, 0, 0, false, false, true},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        w.s().config.other[6] = true;
        w.s().config.other[7] = true;
        // A ship's tunnel is drawn in the Missile view and a body's in the Front view, so the view
        // is picked to allow a tunnel. If it is absent, the position is the reason.
        w.s().view.view = c.ship ? ViewMode::Missile : ViewMode::Front;
        if (c.ship) {
            w.add_ship(1, State::Trading, c.where(w));
            w.nav().ship_lock = 1;
        } else {
            // Moves the planet after the fixture is built; the station stays where it was, since
            // its parent link does not move it.
            w.nav().bodies[1].position = c.where(w);
            w.nav().target = 1;
        }
        w.run();
        const auto& marker = w.s().screen.target_marker;
        ASSERT_TRUE(marker.has_value()) << c.label;
        // Targets that cannot be projected get fixed places: 50, 50 for a body and 50, 60 for a
        // ship behind. The body beside the player is 97,000,000 words to the right but only 1,000
        // ahead, a ratio too large to project, so it is marked as unprojected rather than behind.
        if (c.x != 0) {
            EXPECT_EQ(marker->x, c.x) << c.label;
            EXPECT_EQ(marker->y, c.y) << c.label;
        }
        EXPECT_EQ(marker->behind, c.behind) << c.label;
        EXPECT_EQ(marker->unprojected, c.ahead_unprojected) << c.label;
        EXPECT_EQ(w.s().screen.tunnels.has_value(), c.tunnel) << c.label;
        // With equal distances to the side and ahead the body is at 45 degrees and still gets a
        // tunnel; at five to one it projects too far out and gets none.
        if (c.tunnel) {
            EXPECT_EQ(w.s().screen.tunnels->x, marker->x) << c.label;
            EXPECT_GE(w.s().screen.tunnels->half_size, 64) << c.label;
            EXPECT_LE(w.s().screen.tunnels->half_size, 127) << c.label;
        }
    }
}

TEST(WorldLists, RangeValueAndTunnelSize) {
    struct Case {
        std::uint16_t m;
        std::int16_t e;
        frame::TargetRange want;
    };
    // A short range is the mantissa times 53,712, shifted right by 29 minus the exponent. For
    // 32,767 and 29 that is 1,759,981,104 unshifted; for 1,000 and 10 it is 53,712,000 >> 19 =
    // 102. From exponent 30 on, the flag marks the long unit: 7,710,996 at exponent 45 is 2^15
    // times the 235.3 cut to 235 at exponent 30. Exponent -3 divides by 2^32, which does not fit
    // in 32 bits, and gives 0.
    const Case kCases[] = {
        {32'767, 29, {1'759'981'104, false}},  // the largest short range: no shift
        {32'767, 0, {3, false}},
        {1'000, 10, {102, false}},
        {32'767, 30, {235, true}},
        {32'767, 45, {7'710'996, true}},
        {32'767, -3, {0, false}},  // a divisor of 2^32
    };
    for (const Case& c : kCases)
        EXPECT_EQ(frame::target_range({.mantissa = c.m, .exponent = c.e}), c.want) << c.m << " " << c.e;

    struct Size {
        std::uint16_t m;
        std::int32_t want;
    };
    // Sizes stay between 64 and 127 and shrink as the mantissa grows, with 32 still at the largest
    // size and 64 one below it. Zero is the exception: it gives the smallest size, not the
    // largest.
    for (const Size& c : {Size{0, 64}, Size{1, 127}, Size{32, 127}, Size{64, 126}, Size{32'767, 64}})
        EXPECT_EQ(frame::tunnel_size(c.m), c.want) << c.m;
}

TEST(WorldLists, ModeCode) {
    struct Case {
        const char* label;
        Kind docked_at;
        bool new_game;
        std::optional<std::uint8_t> takeoff;
        std::optional<std::uint8_t> landed;
        bool sequence;
        bool autopilot;
        std::uint8_t want;
    };
    // Several rows satisfy more than one rule, so they fix the precedence. A begun take-off or a
    // landing outranks the new game's 48, and a running sequence reports its stage, 7, rather than
    // the autopilot's 2. A new game counts at a starport only; at a station the code stays 0.
    const Case kCases[] = {
        {"new game on its starport pad", Kind::Starport, true, std::nullopt, std::nullopt, false, false, 48},
        {"its take-off begun", Kind::Starport, true, 36, std::nullopt, false, false, 36},
        {"landed", Kind::Starport, true, std::nullopt, 46, false, false, 46},
        {"new game at an orbital station", Kind::Station, true, std::nullopt, std::nullopt, false, false, 0},
        {"launch sequence", Kind::Station, false, std::nullopt, std::nullopt, true, true, 7},
        {"autopilot", Kind::Station, false, std::nullopt, std::nullopt, false, true, 2},
    };
    for (const Case& c : kCases) {
        Navigator n = nav_test::navigator_of({nav_test::body({.kind = Kind::Planet, .name = "Ossery"}),
                                              nav_test::body({.kind = c.docked_at, .name = "Tallow Reach"})});
        n.docked = 1;
        if (c.new_game) n.new_game = orvane::navigation::NewGameState{};
        n.takeoff = c.takeoff;
        if (c.landed) n.landed = orvane::navigation::Landed{.index = 1, .state = *c.landed};
        if (c.sequence) n.sequence = orvane::navigation::Sequence{.station = 1, .stages = {.reported = 0, .report_stage = 0, .report_countdown = 0, .countdown = 0, .stage = 7}, .launching = true};
        // Index 0 is the planet, a real target. The code must test whether a target is present,
        // not whether it is non-zero.
        if (c.autopilot) n.target = 0;
        EXPECT_EQ(frame::mode_code(n), c.want) << c.label;
    }
}

TEST(WorldLists, ConsoleFlagsAndHudValues) {
    struct Case {
        const char* label;
        bool dos_flight;
        std::int32_t altitude;
        std::uint8_t switches;
        std::uint16_t indicator;
        std::optional<std::int32_t> hud_altitude;
    };
    // The altitude shown is the navigator's value divided by 1,000 and never below 0, so -5 shows
    // 0 and 12,000,000 shows 12,000. The indicator of 64 needs at least some height: it is off at
    // -5 and on at 12,000,000. Without a DOS flight no altitude is shown, whatever the navigator
    // holds.
    const Case kCases[] = {
        {"no DOS flight: the Labels bit alone", false, 2'147'483'647, 4, 64, std::nullopt},
        {"DOS flight, engines off, gear up", true, -5, 1 | 2 | 4, 0, 0},
        {"just high enough", true, 12'000'000, 1 | 2 | 4, 64, 12'000},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        RunState& s = w.s();
        s.view.labels = true;
        w.nav().altitude = c.altitude;
        if (c.dos_flight) {
            // Created from the player first and then altered, because the flags and speeds set
            // below would be overwritten by the conversion. The two speeds differ in size and sign
            // so that swapping them would be noticed.
            s.original = orvane::original_flight::OriginalFlight::from_flight(s.player, std::nullopt);
            s.original->player.flags |= orv_core::player::kEnginesOff;
            s.original->gear_down = false;
            s.original->speed_word = 1'234;
            s.original->player.set_speed = -250;
        }
        w.run();
        EXPECT_EQ(s.screen.console_status.switches, c.switches) << c.label;
        EXPECT_EQ(s.screen.console_status.jump_bits, c.indicator) << c.label;
        EXPECT_EQ(s.screen.player_hud.altitude, c.hud_altitude) << c.label;
        // "Set:" is the speed the player set, "Act:" the speed the ship flies.
        EXPECT_EQ(s.screen.player_hud.set_speed, c.dos_flight ? std::optional(-250) : std::nullopt) << c.label;
        if (c.dos_flight) {
            EXPECT_EQ(s.screen.player_hud.speed, 1'234) << c.label;
        }
    }
}

// The models are lit in the shades of the star's class (the low three bits of its class
// byte); a class past the star-shade tables, or no star, leaves the default shades.
TEST(WorldLists, TheStarsClassShadesTheLight) {
    struct Case {
        const char* label;
        bool star;
        std::uint8_t class_byte;
        std::optional<std::size_t> table;  // none: the default shades
    };
    // The byte 0x12 has a higher bit set but must select table 2, its low three bits. Class 7 lies
    // past the six tables and falls back to the defaults.
    const Case kCases[] = {
        {"class 2", true, 0x12, 2}, {"class 5", true, 0x05, 5}, {"class 7", true, 0x07, std::nullopt},
        {"no star", false, 0x02, std::nullopt},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        orvane::model_viewer::ModelViewer& front = *w.s().model_viewer;
        ASSERT_EQ(front.star_shades.size(), 6u);
        // Six tables told apart: table k's darkest shade is (k, k, k).
        for (std::size_t k = 0; k < front.star_shades.size(); ++k) {
            const auto v = static_cast<std::uint8_t>(k);
            front.star_shades[k][7] = {v, v, v};
        }
        front.default_shades[7] = {9, 9, 9};
        w.nav().bodies[0].flags = c.class_byte;
        // The byte 0x02 would name a valid table, so the default shades in this row prove that the
        // body's kind is checked before its flags.
        if (!c.star) w.nav().bodies[0].kind = Kind::Planet;
        // Cleared so that shades already in place cannot pass for a result of the run.
        w.s().model_viewer->lighting.shades = {};
        w.run();
        EXPECT_EQ(front.lighting.shades, c.table ? front.star_shades[*c.table] : front.default_shades) << c.label;
    }
}

TEST(WorldLists, LocationName) {
    struct Case {
        const char* label;
        std::optional<std::size_t> docked;
        std::optional<std::size_t> frame;
        const char* want;
    };
    // A station is named through its parent, so index 2 gives "Ossery" and not "Ossery Wheel".
    // With neither a dock nor a frame, the name of the system is used.
    const Case kCases[] = {
        {"docked at the station: its world", 2, std::nullopt, "Ossery"},
        {"in the station's frame: its world", std::nullopt, 2, "Ossery"},
        {"in the planet's frame", std::nullopt, 1, "Ossery"},
        {"in deep space: the system", std::nullopt, std::nullopt, "Carrowin"},
    };
    for (const Case& c : kCases) {
        Lists w;
        ASSERT_TRUE(w.ready());
        w.nav().docked = c.docked;
        w.nav().frame = c.frame;
        w.run();
        EXPECT_EQ(w.s().screen.location, c.want) << c.label;
    }
}

TEST(WorldLists, ScanTraceNamesEveryBody) {
    // The second body has no name and still gets its line, since the trace identifies bodies by
    // index and kind.
    Navigator n = nav_test::navigator_of({nav_test::body({.kind = Kind::Star, .name = "Carrowin", .model = 140}),
                                          nav_test::body({.kind = Kind::Starport, .model = 81, .pads = true})});
    n.bodies[1].parent = 0;
    std::ostringstream out;
    frame::write_scan_trace(n, out);
    // The whole text is compared, including the newline after the last line, so a change in
    // spacing or in the "None" and "Some(0)" forms of the parent fails here.
    EXPECT_EQ(out.str(),
              "body 0 kind=Star type=11 flags=0 model=140 parent=None\n"
              "body 1 kind=Starport type=23 flags=40 model=81 parent=Some(0)\n");
}

}  // namespace
