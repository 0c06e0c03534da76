#include "orvane/frame/world_order.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/world/market.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/death/escape.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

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

struct Event {
    std::string text;
    bool repeat = false;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

// A loop state over the synthetic installation with the player in free flight beside a
// planet "Vessory" far ahead, and the ships given, each 1,000,000 units straight ahead.
struct World {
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
        s().world_order.docked_before = false;
    }
    ~World() { std::filesystem::remove_all(root); }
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
        s().player.combat.lasers = {kPulseLaser, kPulseLaser, 0, 0};
        s().player.combat.energy = 1'000'000;
    }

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
            if (line.rfind("play_sample ", 0) == 0) out.push_back(std::stoi(line.substr(12)));
        }
        loop.calls->clear();
        return out;
    }
};

WorldContext firing(bool held = true) { return {.units = 994, .step = 0.02, .focused = true, .fire_held = held}; }

TEST(WorldOrder, IncomingMissileDropsToNormalTimeAndAlwaysWarns) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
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
    const ShipEvent attack[] = {ShipEvent{ShipEvent::UnderAttack{.name = "Corvel Ashby"}},
                                ShipEvent{ShipEvent::Escaped{.name = "Corvel Ashby"}}};
    frame::ship_events(s, WorldContext{}, attack);
    EXPECT_EQ(s.time_accel, 0u);
    EXPECT_TRUE(s.audio.battle());
    EXPECT_EQ(w.events(), (std::vector<Event>{{"WARNING: Ship is Under Attack", true, frame::kWarningKind}}));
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
        s.player.death = orvane::death::Death{};
        s.player.death->remaining = 2.5;
        const orvane::flight::Flight before_hit = s.player;
        if (c.missile) {
            const orvane::missile::MissileEvent hit[] = {orvane::missile::PlayerHit{.missile = 4, .damage = 900}};
            frame::missile_events(s, hit);
        } else {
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
    const std::string name(tables->name(5).value_or("cargo"));

    s.player.hold = {};  // a short hold grows to 38 slots
    const std::uint16_t two[] = {5, 5};
    frame::stow_scooped(s, two);
    ASSERT_EQ(s.player.hold.size(), 38u);
    EXPECT_EQ(s.player.hold[5], 2);
    const Event said{"Scooping " + name + " into Cargo Bay.", false, frame::kCargoKind};
    EXPECT_EQ(w.events(), (std::vector<Event>{said, said}));

    s.player.hold[5] = 65'535;  // a full slot stays full, the message still goes out
    const std::uint16_t one[] = {5};
    frame::stow_scooped(s, one);
    EXPECT_EQ(s.player.hold[5], 65'535);
    EXPECT_EQ(w.events().size(), 1u);
}

TEST(WorldOrder, TheViewChoosesTheMount) {
    struct Case {
        ViewMode view;
        std::optional<std::size_t> mount;
    };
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
        s.player.combat.lasers[1] = 0;  // only the front mount has a laser
        s.view.view = c.view;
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
        target.contract = 41;
        if (c.other_pirate) {
            NpcShip& other = w.add_ship(9, Role::Pirate, "Sable Tern");
            other.position[1] += 500'000;  // out of the beam
        }
        frame::fire_lasers(s, firing());
        EXPECT_EQ(s.audio.battle(), c.battle_after) << c.label;
        EXPECT_EQ(s.world_order.destroyed, (std::vector<frame::Kill>{{.serial = 3, .contract = 41}})) << c.label;
        const auto said = w.events();
        ASSERT_FALSE(said.empty()) << c.label;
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
    for (std::size_t k = 0; k < 3; ++k) body.position[k] = at[k] + static_cast<std::int64_t>(forward[k] * 3'000'000.0);
    body.radius = 1'000'000;
    frame::fire_lasers(s, firing());
    EXPECT_EQ(w.events(), (std::vector<Event>{{"Vessory hit: 1MW pulse laser.", false, frame::kShipKind}}));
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
        for (const Event& e : w.events()) warned |= e.text == "You're going to die soon!";
        EXPECT_EQ(warned, c.warned) << c.label;
    }
}

TEST(WorldOrder, LaserNames) {
    struct Case {
        std::uint8_t code;
        const char* name;
    };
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
    s.player.mode = orvane::flight::Mode::Docked;
    s.original.emplace();
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_FALSE(s.original.has_value());  // docked: the flight state goes
    ASSERT_EQ(s.pending_log.size(), 1u);
    const auto edge = *s.pending_log.take();
    EXPECT_EQ(edge.text, "");
    EXPECT_TRUE(edge.replace);
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_TRUE(s.pending_log.empty());
}

TEST(WorldOrder, MissileViewWithoutAMissileReturnsToFront) {
    World w;
    if (!w.ready()) GTEST_SKIP() << "no synthetic installation";
    RunState& s = w.s();
    s.view.view = ViewMode::Missile;
    s.paused = true;  // the world stands still; the camera is settled all the same
    ASSERT_TRUE(frame::world_order(s, WorldContext{.units = 994, .step = 0.02}).ok());
    EXPECT_EQ(s.view.view, ViewMode::Front);
    EXPECT_EQ(s.status_line, "Missile view ended.");
}

}  // namespace
