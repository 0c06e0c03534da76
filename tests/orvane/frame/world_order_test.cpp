/*
 * Drives a frame's world step, both as a whole through world_order and through the parts it is
 * made of: ship and missile events, laser fire, scooping, the player's context and the status
 * pages. The World fixture holds a loop state whose message queue and audio call log are the main
 * evidence, next to the player and navigator records. A typical test arranges the state, calls one
 * function, then drains messages and sounds and compares them in order. Draining empties the
 * queues, so what a second call returns belongs to the steps in between.
 */
#include "orvane/frame/world_order.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/market.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/death/escape.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orvane::RunState;
using orvane::camera::ViewMode;
using orvane::frame::WorldContext;
using orvane::navigation::Kind;
using orvane::navigation::ShipEvent;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
namespace frame = orvane::frame;
namespace nav_test = orv_test::navigation;

constexpr std::uint8_t kPulseLaser = 136;  // "1MW pulse laser", sound argument 1

// The parts of a logged message that the tests compare: its text, whether it is forced past the
// repeat check, and its kind. The replace mark is not carried over, so the docking test reads the
// queue directly.
struct Event {
    std::string text;
    bool repeat = false;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

// A loop state over the synthetic installation with the player in free flight beside a
// planet "Vessory" far ahead, and the ships given, each 1,000,000 units straight ahead.
struct World {
    // Must stay ahead of loop, whose initialiser uses it. The name is built from the process and
    // the test, not from the case, so a fixture has to be destroyed before the next one in the
    // same test is created.
    std::filesystem::path root;
    orv_test::app::Loop loop;

    World()
        : root(std::filesystem::temp_directory_path() /
               ("orv-world-order-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        if (!ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        s().navigator.emplace(nav_test::navigator_of(
            {nav_test::body({.kind = Kind::Planet, .position = {0, 900'000'000, 0}, .name = "Vessory"})}));
        // Starts the step as if the previous frame had been in flight. A test that then sets the
        // player to docked therefore produces exactly the change from flying to docked.
        s().world_order.docked_before = false;
    }
    ~World() { std::filesystem::remove_all(root); }
    // The destructor deletes the directory, so a second owner would take it away from the first.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }

    // A ship straight ahead of the player, one hull point from destruction.
    NpcShip& add_ship(std::uint32_t id, Role role, const std::string& name, std::uint16_t mass = 4) {
        const auto at = orvane::ship_position(nullptr, s().player);
        const auto forward = s().player.ship_axes()[2];
        NpcShip ship;
        ship.id = id;
        ship.role = role;
        ship.name = name;
        for (std::size_t k = 0; k < 3; ++k)
            ship.position[k] = at[k] + static_cast<std::int64_t>(forward[k] * (1'000'000.0 + 10'000.0 * id));
        ship.radius = 4'000;
        ship.damage = {.shields = 0, .shields_max = 0, .hull = 1, .mass = mass};
        ship.state = orv_core::npc::State::Attack;
        s().navigator->ships.push_back(ship);
        return s().navigator->ships.back();
    }

    // The player armed with a front and a rear laser, ready to fire.
    void arm() {
        // The mounts are ordered front, rear, top turret, bottom turret, matching the indices that
        // firing_mount returns.
        s().player.combat.lasers = {kPulseLaser, kPulseLaser, 0, 0};
        s().player.combat.energy = 1'000'000;
    }

    // Takes messages until the queue is empty, oldest first. Calling it again without a step in
    // between gives an empty list.
    std::vector<Event> events() {
        std::vector<Event> out;
        while (auto e = s().pending_log.take()) out.push_back({e->text, e->repeat, e->kind});
        return out;
    }
    // The effects played (the sound events' samples: 10 laser1, 28 shield hit, 29 hull hit,
    // 30 siren, 32 launch), in order; the call log is emptied.
    std::vector<int> samples() {
        std::vector<int> out;
        for (const std::string& line : *loop.calls) {
            // The prefix with its space is 12 characters long, so the number starts at index 12.
            // Other calls in the log are skipped here but dropped by the clear below.
            if (line.rfind("play_sample ", 0) == 0) out.push_back(std::stoi(line.substr(12)));
        }
        loop.calls->clear();
        return out;
    }
};

// A focused frame of 0.02 seconds and 994 units with the fire key held. Passing false lets the
// whole step run without a shot adding its own sounds and messages.
WorldContext firing(bool held = true) { return {.units = 994, .step = 0.02, .focused = true, .fire_held = held}; }

TEST(WorldOrder, IncomingMissileDropsToNormalTimeAndAlwaysWarns) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    // This is an index into the rates, not a factor; index 0 is normal time. The flight state
    // keeps its own rate, 994,200 here, and both have to fall back together or the two would run
    // at different speeds.
    s.time_accel = 3;  // 1000x
    s.original.emplace();
    s.original->time_rate = 994'200;
    const ShipEvent launch{ShipEvent::MissileLaunch{.name = "Corvel Ashby",
                                                    .pylon = 1,
                                                    .position = {0, 0, 40'000},
                                                    .axes = {},
                                                    .launcher_radius = 2'000,
                                                    .owner = 3,
                                                    .target = 0xFFFFFFFF,
                                                    .code = 0x80}};
    // The same warning twice in one frame: both go out, each forced past the repeat check.
    const ShipEvent twice[] = {launch, launch};
    frame::ship_events(s, WorldContext{}, twice);
    EXPECT_EQ(s.time_accel, 0u);
    EXPECT_EQ(s.original->time_rate, 994u);
    // The launches also enter the navigator's missile list, so the event does more than warn.
    EXPECT_EQ(s.navigator->missiles.missiles.size(), 2u);
    const Event warning{"WARNING: Incoming Missile", true, frame::kWarningKind};
    EXPECT_EQ(w.events(), (std::vector<Event>{warning, warning}));
    EXPECT_EQ(w.samples(), (std::vector<int>{32, 30, 32, 30}));  // launch and siren, twice
}

TEST(WorldOrder, UnderAttackWarnsAndStartsTheBattleMusic) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    s.time_accel = 2;
    // The escape is handed over with the attack to show that it adds no message of its own.
    const ShipEvent attack[] = {ShipEvent{ShipEvent::UnderAttack{.name = "Corvel Ashby"}},
                                ShipEvent{ShipEvent::Escaped{.name = "Corvel Ashby"}}};
    frame::ship_events(s, WorldContext{}, attack);
    EXPECT_EQ(s.time_accel, 0u);
    EXPECT_TRUE(s.audio.battle());
    EXPECT_EQ(w.events(), (std::vector<Event>{{"WARNING: Ship is Under Attack", true, frame::kWarningKind}}));
}

// A mission script's damage to the player waits among the navigator's ship events; the
// frame's ship step hands it on, and it is taken as a hit: on the shields while they
// hold, then on the hull, and a hull gone destroys the ship.
TEST(WorldOrder, AScriptsDamageToThePlayerIsAHit) {
    struct Case {
        const char* label;
        std::uint16_t shields;
        std::uint16_t hull;
        std::uint32_t amount;
        std::array<std::uint16_t, 2> want;  // shields, hull
        std::vector<int> samples;
        bool destroyed;
    };
    // In the second row the shields take 10 of the 30 and the hull the other 20, so 80 becomes 60
    // and the hull's sound alone is played. In the third, 500 against a hull of 20 must stop at 0
    // and not wrap round in the unsigned value.
    const Case kCases[] = {
        {"on the shields", 50, 80, 20, {30, 80}, {28}, false},
        {"through to the hull", 10, 80, 30, {0, 60}, {29}, false},
        {"the hull gone", 0, 20, 500, {0, 0}, {}, true},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        // The second number is the maximum, kept at 1 or more so that a row without shields does
        // not also have a maximum of zero.
        s.player.shields = {c.shields, std::max<std::uint16_t>(c.shields, 1)};
        s.player.hull = {c.hull, c.hull};
        s.navigator->pending_events.push_back(ShipEvent{ShipEvent::PlayerDamage{.amount = c.amount}});
        // Discards sounds logged while the fixture was set up, so that the count below covers this
        // step alone.
        w.samples();
        ASSERT_TRUE(frame::world_order(s, firing(false)).ok()) << c.label;
        EXPECT_EQ(s.player.shields[0], c.want[0]) << c.label;
        EXPECT_EQ(s.player.hull[0], c.want[1]) << c.label;
        EXPECT_EQ(s.player.death.has_value(), c.destroyed) << c.label;
        // The last row expects no sound and has an empty list, so indexing it below would read
        // past the end.
        if (c.destroyed) continue;
        const std::vector<int> played = w.samples();
        // Counted rather than compared as a list, because the full step may play other sounds as
        // well.
        EXPECT_EQ(std::count(played.begin(), played.end(), c.samples[0]), 1) << c.label;
    }
}

TEST(WorldOrder, HullLostDuringTheDeathSequenceStartsNothing) {
    struct Case {
        const char* label;
        bool missile;
        std::vector<int> samples;
    };
    const Case kCases[] = {
        {"a missile", true, {}},
        {"a laser", false, {10}},  // only the shot's own sound
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.player.hull = {1, 1};
        s.player.shields = {0, 0};
        s.player.loadout.general = orvane::death::kCapsuleBit;  // an escape would board it
        // The sequence is already running with 2.5 seconds left. A hull reaching zero must not
        // restart that time, board the escape vehicle, or bring a warning or battle music.
        s.player.death = orvane::death::Death{};
        s.player.death->remaining = 2.5;
        // Copied before the hit, as the death record and the ship are compared with it afterwards.
        const orvane::flight::Flight before_hit = s.player;
        if (c.missile) {
            const orvane::missile::MissileEvent hit[] = {orvane::missile::PlayerHit{.missile = 4, .damage = 900}};
            frame::missile_events(s, hit);
        } else {
            // The same damage as the missile's, given as a laser shot. The shot is heard even now,
            // but no sound of a hit follows.
            const ShipEvent shot[] = {ShipEvent{ShipEvent::Shot{.name = "Corvel Ashby", .shooter = 3, .damage = 900,
                                                               .laser_kind = 1, .laser_code = kPulseLaser}}};
            frame::ship_events(s, WorldContext{}, shot);
        }
        EXPECT_EQ(s.player.hull[0], 0) << c.label;
        EXPECT_EQ(s.player.death, before_hit.death) << c.label;
        EXPECT_EQ(s.player.ship, before_hit.ship) << c.label;  // no escape vehicle boarded
        EXPECT_EQ(w.events(), std::vector<Event>{}) << c.label;
        EXPECT_EQ(w.samples(), c.samples) << c.label;
        EXPECT_FALSE(s.audio.battle()) << c.label;
    }
}

TEST(WorldOrder, MissileHitsOnShipsAreReported) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    NpcShip& ship = w.add_ship(5, Role::Trader, "Mirel Dawn");
    ship.damage = {.shields = 30, .shields_max = 60, .hull = 20, .mass = 40};
    // The outcome chooses the wording: 0 is absorbed by the shields, 1 reaches the hull, 2
    // destroys. Target 77 is not among the ships, so its lookup fails and the shields must read as
    // 0 percent. The expired missile at the end says nothing.
    const orvane::missile::MissileEvent hits[] = {
        orvane::missile::ShipHit{.name = "Mirel Dawn", .missile = 1, .target = 5, .damage = 10, .outcome = 0},
        orvane::missile::ShipHit{.name = "Mirel Dawn", .missile = 2, .target = 5, .damage = 10, .outcome = 1},
        orvane::missile::ShipHit{.name = "Tobin Weir", .missile = 3, .target = 77, .damage = 10, .outcome = 0},
        orvane::missile::ShipHit{.name = "Tobin Weir", .missile = 4, .target = 77, .damage = 10, .outcome = 2},
        orvane::missile::Expired{.missile = 5, .target = 5},
    };
    frame::missile_events(s, hits);
    const auto k = frame::kShipKind;
    EXPECT_EQ(w.events(), (std::vector<Event>{
                              {"Mirel Dawn: missile absorbed by shields (" +
                                   std::to_string(ship.shield_percent()) + "% left).", false, k},
                              {"Mirel Dawn: missile hit, hull " + std::to_string(ship.hull_per_mille() / 10) + "%.",
                               false, k},
                              {"Tobin Weir: missile absorbed by shields (0% left).", false, k},  // gone: 0%
                              {"Tobin Weir destroyed by missile.", false, k},
                          }));
}

TEST(WorldOrder, ScoopedCanistersEachAddAUnitAndAMessage) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    const orv_content::CacheLookup cache(*s.cache);
    const auto bytes = cache.payload("base:market/tables");
    ASSERT_TRUE(bytes);
    const auto tables = orv_core::market::Tables::from_bytes(*bytes);
    ASSERT_TRUE(tables.ok());
    // The expected text takes the name from the same table asset that the game uses, so the test
    // does not depend on what the synthetic installation calls item 5.
    const std::string name(tables->name(5).value_or("cargo"));

    s.player.hold = {};  // a short hold grows to 38 slots
    // The same item twice: the units add up in one slot, yet the message is sent for each canister
    // and not once per kind.
    const std::uint16_t two[] = {5, 5};
    frame::stow_scooped(s, two);
    ASSERT_EQ(s.player.hold.size(), 38u);
    EXPECT_EQ(s.player.hold[5], 2);
    const Event said{"Scooping " + name + " into Cargo Bay.", false, frame::kCargoKind};
    EXPECT_EQ(w.events(), (std::vector<Event>{said, said}));

    s.player.hold[5] = 65'535;  // a full slot stays full, the message still goes out
    const std::uint16_t one[] = {5};
    // One more unit would wrap a 16-bit slot from 65,535 to 0 and lose the whole stock, so the
    // addition has to stop at the maximum.
    frame::stow_scooped(s, one);
    EXPECT_EQ(s.player.hold[5], 65'535);
    EXPECT_EQ(w.events().size(), 1u);
}

TEST(WorldOrder, TheViewChoosesTheMount) {
    struct Case {
        ViewMode view;
        std::optional<std::size_t> mount;
    };
    // Views without a laser of their own, External and Combat, fall back to the front mount. The
    // Missile view has no mount at all, which is different from mount 0 and must prevent the shot.
    const Case kCases[] = {
        {ViewMode::Front, 0},        {ViewMode::Rear, 1},     {ViewMode::TopTurret, 2}, {ViewMode::BottomTurret, 3},
        {ViewMode::External, 0},     {ViewMode::Combat, 0},   {ViewMode::Missile, std::nullopt},
    };
    for (const Case& c : kCases) EXPECT_EQ(frame::firing_mount(static_cast<std::uint8_t>(c.view)), c.mount);
}

TEST(WorldOrder, SpaceInTheMissileViewNeverFiresTheExternalViewFiresFront) {
    struct Case {
        ViewMode view;
        bool fires;
    };
    const Case kCases[] = {{ViewMode::Missile, false}, {ViewMode::External, true}};
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        w.arm();
        // With the rear mount empty, a shot in the External view can come from the front laser
        // alone.
        s.player.combat.lasers[1] = 0;  // only the front mount has a laser
        s.view.view = c.view;
        // Comparing the whole combat record shows that a refused shot changes nothing, neither
        // energy nor heat nor the refire time.
        const orvane::combat::Combat before = s.player.combat;
        frame::fire_lasers(s, firing());
        EXPECT_EQ(s.player.combat != before, c.fires) << int(c.view);
        EXPECT_EQ(s.world_order.beam_timer, c.fires ? frame::kBeamSeconds : 0.0) << int(c.view);
        EXPECT_EQ(w.samples(), c.fires ? std::vector<int>{10} : std::vector<int>{}) << int(c.view);
    }
}

TEST(WorldOrder, HotLaserRefusesWithoutAskingTheScripts) {
    struct Case {
        const char* label;
        std::uint16_t heat;
        bool permit;
        int asked;
        std::vector<Event> events;
        bool fired;
    };
    // The limit of 61,440 still fires; one more refuses. The heat is tested before the scripts are
    // asked, so the first row expects no question and a message, while a refusal by the scripts is
    // silent.
    const Case kCases[] = {
        {"too hot", 61'441, true, 0, {{"Lasers overheated.", false, frame::kShipKind}}, false},
        {"at the limit", 61'440, true, 1, {}, true},
        {"the scripts refuse", 0, false, 1, {}, false},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        w.arm();
        s.player.combat.heat = c.heat;
        int asked = 0;
        std::pair<std::uint32_t, std::int32_t> question{};
        WorldContext ctx = firing();
        // Records the question and counts the calls. The captures are references to this row's
        // locals, which outlive the single call to fire_lasers below.
        ctx.scripts.permits = [&](std::uint32_t global, std::int32_t value) {
            ++asked;
            question = {global, value};
            return c.permit;
        };
        frame::fire_lasers(s, ctx);
        EXPECT_EQ(asked, c.asked) << c.label;
        if (asked > 0) {
            EXPECT_EQ(question, (std::pair<std::uint32_t, std::int32_t>{5, 2000})) << c.label;
        }
        EXPECT_EQ(w.events(), c.events) << c.label;
        EXPECT_EQ(s.world_order.beam_timer > 0, c.fired) << c.label;
    }
}

TEST(WorldOrder, TheLastPirateKilledEndsTheBattleMusic) {
    struct Case {
        const char* label;
        Role target;
        bool other_pirate;  // another pirate still flies
        bool battle_after;
    };
    // The music ends when a pirate dies and no other is left. Destroying the trader leaves it
    // playing, although no pirate is present there either, so the victim's role matters and not
    // just the count of pirates.
    const Case kCases[] = {
        {"the last pirate", Role::Pirate, false, false},
        {"a pirate of two", Role::Pirate, true, true},
        {"a trader", Role::Trader, false, true},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        w.arm();
        NpcShip& target = w.add_ship(3, c.target, "Quillon Reach", 12);
        // Set before the second ship is added, since adding it may move the vector and leave this
        // reference dangling. The kill record must carry this number for the ship with serial 3.
        target.contract = 41;
        if (c.other_pirate) {
            NpcShip& other = w.add_ship(9, Role::Pirate, "Sable Tern");
            // Half a million units to the side, against a radius of 4,000, at roughly 1,090,000
            // ahead.
            other.position[1] += 500'000;  // out of the beam
        }
        frame::fire_lasers(s, firing());
        EXPECT_EQ(s.audio.battle(), c.battle_after) << c.label;
        EXPECT_EQ(s.world_order.destroyed, (std::vector<frame::Kill>{{.serial = 3, .contract = 41}})) << c.label;
        const auto said = w.events();
        ASSERT_FALSE(said.empty()) << c.label;
        // The beginning alone is compared, because the message may go on after the name and
        // further messages may follow it.
        EXPECT_EQ(said.front().text.rfind("Quillon Reach destroyed.", 0), 0u) << said.front().text;
        // The laser, the siren of the battle's start, the explosion and, for a hull of
        // mass 10 or more, the boom.
        EXPECT_EQ(w.samples(), (std::vector<int>{10, 30, 5, 31})) << c.label;
    }
}

TEST(WorldOrder, ABodyInTheBeamIsNamedWithTheLaser) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    w.arm();
    const auto at = orvane::ship_position(nullptr, s.player);
    const auto forward = s.player.ship_axes()[2];
    auto& body = s.navigator->bodies.front();
    // Its centre is 3,000,000 units ahead and its radius 1,000,000, so the near surface is about
    // 2,000,000 away on the line of fire.
    for (std::size_t k = 0; k < 3; ++k) body.position[k] = at[k] + static_cast<std::int64_t>(forward[k] * 3'000'000.0);
    body.radius = 1'000'000;
    frame::fire_lasers(s, firing());
    EXPECT_EQ(w.events(), (std::vector<Event>{{"Vessory hit: 1MW pulse laser.", false, frame::kShipKind}}));
    EXPECT_EQ(w.samples(), (std::vector<int>{10, 29}));

    // A shot marked silent hits the body without a word; the hit still sounds.
    s.player.combat.refire = 0;
    WorldContext silent = firing();
    silent.silent_shot = true;
    frame::fire_lasers(s, silent);
    EXPECT_EQ(w.events(), std::vector<Event>{});
    EXPECT_EQ(w.samples(), (std::vector<int>{10, 29}));
}

TEST(WorldOrder, AtmosphereAndStarHeatTheHull) {
    struct Case {
        const char* label;
        std::uint32_t heat;
        std::uint32_t atmosphere_speed;  // 0: not in an atmosphere
        bool shielded;
        std::uint32_t star_model;  // 0: no star near
        std::uint32_t heat_after;
        bool warned;
        bool hull_gone;
    };
    // 994 units: 400,000 x 994 >> 19 = 758, >> 22 = 94; a star adds 994 >> 10 = 0 or
    // 994 >> 8 = 3.
    const Case kCases[] = {
        {"below the mark", 30'000, 400'000, false, 0, 30'758, false, false},
        {"across the mark", 32'100, 400'000, false, 0, 32'858, true, false},
        {"shielded", 32'100, 400'000, true, 0, 32'194, false, false},
        {"burnt up", 65'000, 400'000, false, 0, 65'758, false, true},
        {"a hot star", 32'766, 0, false, 140, 32'769, true, false},
        {"a cool star", 32'766, 0, false, 137, 32'766, false, false},
        {"a star too cool to heat", 32'766, 0, false, 136, 32'766, false, false},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.player.axes = s.player.ship_axes();
        s.player.hull = {100, 100};
        s.player.hull_heat = c.heat;
        if (c.shielded) s.player.loadout.general = 0x40000000;
        // The reference stays valid through the step's setup because the optional is not filled
        // again; the star's position below is computed from this same flight state.
        auto& flight = s.original.emplace();
        flight.player.altitude = 0;
        flight.atmosphere_hit = c.atmosphere_speed != 0;
        flight.atmosphere_speed = c.atmosphere_speed;
        if (c.star_model != 0) {
            const auto at = orvane::ship_position(&flight, s.player);
            s.navigator->bodies.push_back(nav_test::body({.kind = Kind::Star,
                                                          .position = {at[0], at[1] + 30'000'000, at[2]},
                                                          .radius = 1'000'000,
                                                          .name = "Ardent",
                                                          .model = c.star_model}));
        }
        ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
        EXPECT_EQ(s.player.hull_heat, c.heat_after) << c.label;
        EXPECT_EQ(s.player.hull[0] == 0, c.hull_gone) << c.label;
        bool warned = false;
        // Looked for among all messages, since the full step may report other things too.
        for (const Event& e : w.events()) warned |= e.text == "You're going to die soon!";
        EXPECT_EQ(warned, c.warned) << c.label;
    }
}

TEST(WorldOrder, LaserNames) {
    struct Case {
        std::uint8_t code;
        const char* name;
    };
    // Codes are matched exactly: 137 is next to a known laser and still gets the general word, as
    // does the empty mount's 0.
    const Case kCases[] = {{136, "1MW pulse laser"},  {145, "5MW pulse laser"},   {160, "1MW beam laser"},
                           {169, "4MW beam laser"},   {179, "20MW beam laser"},   {188, "100MW beam laser"},
                           {198, "30MW mining laser"}, {207, "Videveze laser"},   {137, "laser"},
                           {0, "laser"}};
    for (const Case& c : kCases) EXPECT_EQ(frame::laser_name(c.code), c.name) << int(c.code);
}

TEST(WorldOrder, DockingEdgeWithdrawsTheReplaceableMessageOnce) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    // The fixture's last frame was in flight, so the first step below sees the change to docked.
    // The second step sees docked before and after and must add nothing.
    s.player.mode = orvane::flight::Mode::Docked;
    s.original.emplace();
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_FALSE(s.original.has_value());  // docked: the flight state goes
    ASSERT_EQ(s.pending_log.size(), 1u);
    const auto edge = *s.pending_log.take();
    // An empty text with the replace mark overwrites whatever replaceable message is on show,
    // which is how it is withdrawn.
    EXPECT_EQ(edge.text, "");
    EXPECT_TRUE(edge.replace);
    EXPECT_TRUE(s.keys.lift_view);  // the docked console shows
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_TRUE(s.pending_log.empty());
}

TEST(WorldOrder, MissileViewWithoutAMissileReturnsToFront) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    // No missile is in flight, so there is nothing for this view to follow.
    s.view.view = ViewMode::Missile;
    s.paused = true;  // the world stands still; the camera is settled all the same
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_EQ(s.view.view, ViewMode::Front);
    EXPECT_EQ(s.status_line, "Missile view ended.");
}

TEST(WorldOrder, TheShipsAreHandedTheShiftAndTheFlightWords) {
    struct Case {
        const char* label;
        std::uint64_t accel;
        bool flight_state;
        std::array<std::int32_t, 7> words;
    };
    // The first word is a shift that approximates the rate by a power of two: 3 is 8 for 10x, 7 is
    // 128 for 100x, 10 is 1,024 and 12 is 4,096. An index past the table takes the last entry. The
    // next three words are the velocity and the last three the combat velocity, or zeros without a
    // flight state.
    const Case kCases[] = {
        {"1x, no flight state", 0, false, {0, 0, 0, 0, 0, 0, 0}},
        {"10x", 1, true, {3, 1'000, -2'000, 300'000, -40, 50, -60'000}},
        {"100x", 2, true, {7, 1'000, -2'000, 300'000, -40, 50, -60'000}},
        {"1000x", 3, false, {10, 0, 0, 0, 0, 0, 0}},
        {"10000x", 4, true, {12, 1'000, -2'000, 300'000, -40, 50, -60'000}},
        {"past the table", 9, true, {12, 1'000, -2'000, 300'000, -40, 50, -60'000}},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.time_accel = c.accel;
        s.navigator->player_context.fill(0xAA);  // every byte is written
        if (c.flight_state) {
            auto& ship = s.original.emplace().player;
            ship.motion.velocity = {1'000, -2'000, 300'000};
            ship.combat_velocity = {-40, 50, -60'000};
        }
        frame::hand_player_context(s);
        std::array<std::int32_t, 7> got{};
        // The block is read back as seven little-endian words of four bytes. A word left unwritten
        // would show the 0xAA filling instead of its value.
        for (std::size_t k = 0; k < got.size(); ++k) got[k] = orv_core::le::i32(s.navigator->player_context, 4 * k);
        EXPECT_EQ(got, c.words) << c.label;
    }
}

TEST(WorldOrder, AnAttackKeepsTheVelocityForTheAttackersToMatch) {
    struct Case {
        const char* label;
        std::uint32_t speed_word;
        std::uint8_t frame_flags;
        bool kept;
    };
    // The speed must be at least 40,000, and the body of the current frame must not have flag
    // 0x10; bit 0x08 shows that other flags do not matter.
    const Case kCases[] = {
        {"fast", 40'000, 0, true},
        {"too slow", 39'999, 0, false},
        {"a flagged frame body", 90'000, 0x10, false},
        {"another flag", 90'000, 0x08, true},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.navigator->bodies.front().flags = c.frame_flags;
        s.navigator->frame = 0;
        auto& flight = s.original.emplace();
        flight.speed_word = c.speed_word;
        flight.player.motion.velocity = {7, -8, 40'000};
        // A leftover from an earlier attack. When the velocity is not kept it has to become zero,
        // so that attackers do not match a stale value.
        flight.player.combat_velocity = {1, 1, 1};
        const ShipEvent attack[] = {ShipEvent{ShipEvent::UnderAttack{.name = "Corvel Ashby"}}};
        frame::ship_events(s, WorldContext{}, attack);
        const orv_core::physics::Triple32 want = c.kept ? orv_core::physics::Triple32{7, -8, 40'000}
                                                        : orv_core::physics::Triple32{};
        EXPECT_EQ(flight.player.combat_velocity, want) << c.label;
        EXPECT_EQ(flight.time_rate, 994u) << c.label;
    }
}

TEST(WorldOrder, ConsoleReadouts) {
    struct Case {
        const char* label;
        std::optional<std::uint32_t> speed_word;  // none: the prototype flies
        std::array<double, 3> velocity;           // the prototype's, units a second
        std::int32_t speed;
        std::uint64_t accel;
        bool paused;
    };
    // The flight state's speed word wins whenever there is one, even at 0 with a prototype
    // velocity of 250. The results are rounded, so 970.703125 shows 971. A prototype speed too
    // large for 32 bits stops at 2,147,483,647 instead of overflowing in the conversion.
    const Case kCases[] = {
        {"the DOS flight's speed word", 10'000, {0, 0, 0}, 971, 2, false},  // 970.703125
        {"a stopped DOS flight", 0, {0, 0, 250}, 0, 0, true},
        {"the prototype", std::nullopt, {0, 30, 40}, 485, 4, false},  // 50 x 9.7
        {"a prototype past the range", std::nullopt, {0, 0, 1e12}, 2'147'483'647, 0, false},
    };
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.player.velocity = c.velocity;
        if (c.speed_word) s.original.emplace().speed_word = *c.speed_word;
        s.time_accel = c.accel;
        s.paused = c.paused;
        frame::status_and_readouts(s, WorldContext{});
        EXPECT_EQ(s.view.speed, c.speed) << c.label;
        EXPECT_EQ(s.view.speed_of_flight_state, c.speed_word.has_value()) << c.label;
        EXPECT_EQ(s.view.controls.acceleration, c.accel) << c.label;
        EXPECT_EQ(s.view.controls.paused, c.paused) << c.label;
    }
}

TEST(WorldOrder, TheStatusPagesBuildOnlyThePageShown) {
    // The values are the section numbers stored in the key state, so their order matters. Closed
    // is for the test alone and is not written there.
    enum Page : std::uint8_t { Equipment, Profile, Crew, Cargo, Roster, Contracts, Mining, Closed };
    struct Case {
        Page page;
        std::uint8_t panel;  // the ship panel's kind
    };
    const Case kCases[] = {{Closed, 2}, {Equipment, 1}, {Profile, 0}, {Crew, 0}, {Cargo, 1},
                           {Roster, 0}, {Contracts, 0}, {Mining, 0}};
    for (const Case& c : kCases) {
        World w;
        if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
        RunState& s = w.s();
        s.player.hold = std::vector<std::uint16_t>(38, 0);
        s.player.hold[5] = 7;
        s.player.credits = 12'345;
        // What the previous frame showed is dropped.
        s.screen.mining_rows.emplace();
        s.screen.equipment.emplace();
        s.status_open = c.page != Closed;
        // A closed page leaves section 0, the number of the Equipment page. That page must still
        // not be built, which shows that the open flag is checked first.
        s.keys.status_section = c.page == Closed ? 0 : c.page;
        frame::status_and_readouts(s, WorldContext{.units = 994, .step = 0.5});
        const orvane::screen::Screen& screen = s.screen;
        const int label = c.page;
        EXPECT_EQ(screen.equipment.has_value(), c.page == Equipment) << label;
        EXPECT_EQ(screen.profile.has_value(), c.page == Profile) << label;
        EXPECT_EQ(screen.cargo_rows.has_value(), c.page == Cargo) << label;
        EXPECT_EQ(screen.roster_rows.has_value(), c.page == Roster) << label;
        EXPECT_EQ(screen.contract_rows.has_value(), c.page == Contracts) << label;
        EXPECT_EQ(screen.mining_rows.has_value(), c.page == Mining) << label;
        EXPECT_EQ(screen.ship_panel.kind, c.panel) << label;
        if (c.page == Closed) continue;
        EXPECT_EQ(screen.ship_panel.hold_used, 7) << label;
        EXPECT_EQ(screen.ship_panel.credits, 12'345) << label;
        // The turn runs at 65,536 for a second of being open, so a step of 0.5 gives 32,768.
        EXPECT_EQ(screen.ship_panel.turn, 32'768u) << label;  // half a second open
        if (c.page == Cargo) {
            // The hold has 38 slots but a single one is filled, so empty slots get no row. The
            // second part of a row is the quantity.
            ASSERT_EQ(screen.cargo_rows->size(), 1u);
            EXPECT_EQ(screen.cargo_rows->front().second, 7);
        }
    }
}

TEST(WorldOrder, TheTrafficCaptureFramesTheFirstParkedShip) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    EXPECT_FALSE(frame::frame_parked_ship(s));  // no ship parked: nothing moves
    NpcShip& flying = w.add_ship(2, Role::Trader, "Mirel Dawn");
    // A ship under way comes first in the list, so the search has to go by state and cannot just
    // take the front entry.
    flying.state = orv_core::npc::State::Transit;
    NpcShip& parked = w.add_ship(4, Role::Trader, "Tobin Weir");
    parked.state = orv_core::npc::State::Docked;
    parked.position = {97'000'000, 0, 0};
    parked.forward = {0, 0, 1};
    parked.velocity = {5, 5, 5};
    parked.motion.velocity = {9, 9, 9};
    w.add_ship(6, Role::Trader, "Sable Tern").state = orv_core::npc::State::Docked;

    ASSERT_TRUE(frame::frame_parked_ship(s));
    // Fetched again from the list, because adding the third ship may have moved the vector and
    // left the earlier reference dangling.
    const NpcShip& held = s.navigator->ships[1];
    EXPECT_EQ(held.state, orv_core::npc::State::Hold);
    // Velocity is stored twice, on the ship and in its motion record. Both must be cleared, or the
    // held ship could drift out of the picture.
    EXPECT_EQ(held.velocity, (orv_core::npc::Vector{0, 0, 0}));
    EXPECT_EQ(held.motion.velocity, (orv_core::physics::Triple32{0, 0, 0}));
    EXPECT_EQ(s.navigator->ships[2].state, orv_core::npc::State::Docked);  // only the first
    EXPECT_EQ(s.navigator->ship_lock, 4u);
    // 2,000,000 DOS units behind it, looking along its nose at it.
    EXPECT_NEAR(s.player.position[0], 10'000.0, 1e-9);
    EXPECT_NEAR(s.player.position[2], -2'000'000.0 / 9'700.0, 1e-9);
    ASSERT_TRUE(s.player.axes.has_value());
    EXPECT_NEAR((*s.player.axes)[2][2], 1.0, 1e-12);
}

TEST(WorldOrder, TheViewGetsTheCabinAndTheWeapons) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    w.arm();
    s.player.ship = 52;  // the one hull with a cockpit picture of its own
    s.player.combat.heat = 1'234;
    s.player.combat.drive = 3;
    WorldContext ctx = firing();
    ASSERT_TRUE(frame::world_order(s, ctx).ok());
    // This hull asks for cabin 5, but the synthetic installation may hold fewer pictures, so the
    // index is limited to the last one there is.
    EXPECT_EQ(s.screen.cabin, std::min<std::size_t>(5, s.screen.cabins.size() - 1));
    // Compared with the player after the step, not with the values set above, since the shot
    // itself spends energy and adds heat.
    EXPECT_EQ(s.screen.lasers, s.player.combat.lasers);
    EXPECT_EQ(s.screen.energy, s.player.combat.energy);
    EXPECT_EQ(s.screen.heat, s.player.combat.heat);
    EXPECT_EQ(s.screen.drive, 3);
    // The beam is laid out from the frame after the shot, and goes when its time is up.
    EXPECT_FALSE(s.screen.player_beam.has_value());
    // Released so that no new shot restarts the beam's time; the beam seen next is the one fired
    // in the first step.
    ctx.fire_held = false;
    ASSERT_TRUE(frame::world_order(s, ctx).ok());
    ASSERT_TRUE(s.screen.player_beam.has_value());
    EXPECT_EQ(s.screen.player_beam, s.world_order.beam);
    // A full second is longer than the beam lasts, so it must be gone after this step.
    ctx.step = 1.0;
    ASSERT_TRUE(frame::world_order(s, ctx).ok());
    EXPECT_FALSE(s.screen.player_beam.has_value());
}

}  // namespace
