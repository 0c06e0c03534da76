// One pass through the in-flight services in a built system of twenty bodies (a star, a
// planet with a surface starport, an orbital station and moons): the navigation list's
// rows, pages and map points; the frame followed from deep space down to the starport's
// pad with dust and one drift; a scoop; missiles to a kill, onto a decoy and under an ECM
// pulse; a contract given twice; and the external camera at the pad. Each step is
// checked, and a digest of the texts and states along the way guards the whole run.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"
#include "support/player/landing_world.hpp"
#include "support/terrain/collision_program.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using Slotted = std::pair<std::size_t, orv_test::world::RecordBytes>;

// These index n.bodies, where 0 is the star and the moons fill 4 to 19. They hold only while
// the_system lists its records in the same order.
constexpr std::size_t kPlanet = 1, kStarport = 2, kStation = 3;
constexpr std::size_t kMoons = 16;

Navigator the_system() {
    // A parent here counts records from 1, while a body's parent counts from 0: the starport's 2
    // means the second record and comes out as body 1, kPlanet. The slot ties a record to the
    // object with the same number in the list below.
    std::vector<test::Generated> gen = {
        {.parent = 0, .type = 17, .slot = 20, .name = "Vessin"},
        {.parent = 1, .type = 3, .slot = 21, .name = "Vessin Mar"},
        {.parent = 2, .type = 35, .slot = 22, .name = "Orlin Down"},
        {.parent = 2, .type = 32, .slot = 23, .name = "Hadri Ring"},
    };
    auto star = test::object(test::identity(), {}, false, 700'000'000);
    auto planet = test::object(test::identity(), {100'000'000'000, 0, 0}, false, 6'000'000);
    auto starport = test::object(test::identity(), {6'100'000, 0, 0}, true, 1'500'000);
    starport.u16(orv_test::world::record::kBays, 3).u8(orv_test::world::record::kClass, 0x40);
    starport.u32(orv_test::world::record::kModel, 86);
    auto station = test::object(test::identity(), {0, 0, 40'000'000}, false, 1'200'000);
    station.u16(orv_test::world::record::kBays, 3).u32(orv_test::world::record::kModel, 72);
    std::vector<Slotted> objects = {{20, star}, {21, planet}, {22, starport}, {23, station}};
    for (std::uint32_t k = 0; k < kMoons; ++k) {
        gen.push_back({.parent = 2, .type = 5, .slot = 24 + k, .name = orv_core::format("Vessin Mar {}", k + 1)});
        // k is widened before the product, because from k = 7 on (4,900,000,000) it would not fit
        // 32 bits. The moons alternate sides in y: 2,000,000,000 for k = 0, then -2,700,000,000
        // for k = 1.
        const std::int64_t out = 2'000'000'000 + std::int64_t{k} * 700'000'000;
        objects.emplace_back(24 + k, test::object(test::identity(), {0, (k % 2 == 0 ? 1 : -1) * out, out}, false,
                                                  1'000'000 + k * 50'000));
    }
    auto built = nav::build_bodies(test::generator_records(gen), test::object_list(objects));
    Navigator n = test::navigator_of(std::move(built.bodies));
    n.object_list = built.objects;
    n.entries = {{.name = "Vessin", .code = 0x0AA53715}, {.name = "Quor", .code = 0x0AA53716}};
    n.pads = orv_test::traffic::stepped_pads(1'000, 20, 0, -5);
    n.spawned = 0;
    return n;
}

struct Log {
    std::string text;
    void line(const std::string& s) { text += s + "\n"; }
    // Frame, page, selection, random words, effects, ships and dust go into the text, with -1 for
    // no frame. Missiles and a ship's contract are not written, so the test has to check those
    // directly. The random words are there so that an extra draw shows even when nothing else
    // differs.
    void state(const Navigator& n) {
        line(orv_core::format("frame {} page {} selected {} random {:x} {:x}", n.frame ? std::int64_t(*n.frame) : -1,
                              n.page, n.selected, n.random.a, n.random.b));
        for (const auto& e : n.effects.to_vec())
            line(orv_core::format("effect {} {} {} {} {} {}", static_cast<int>(e.kind), e.model, e.position[0],
                                  e.position[1], e.position[2], e.shift));
        for (const NpcShip& s : n.ships)
            line(orv_core::format("ship {} {} {} {} {} {}", s.id, s.name, static_cast<int>(s.state), s.position[0],
                                  s.position[1], s.position[2]));
        for (const auto& p : n.dust.particles) line(orv_core::format("dust {} {} {}", p.position[0], p.position[1], p.position[2]));
    }
};

// One navigator goes through all the steps, so their order matters: the page, ships, effects and
// random words that one step leaves are where the next begins.
TEST(InflightScenario, ListFollowScoopMissilesContractsCamera) {
    Navigator n = the_system();
    // The counts and kinds are asserted first because the steps below use the fixed indices
    // without looking again.
    ASSERT_EQ(n.bodies.size(), 4 + kMoons);
    ASSERT_EQ(n.bodies[kStarport].kind, Kind::Starport);
    ASSERT_EQ(n.bodies[kStarport].parent, kPlanet);
    ASSERT_EQ(n.bodies[kStation].kind, Kind::Station);
    Log log;

    // The list: twenty bodies make two pages of the System view; Places holds two rows.
    const Triple64 deep{0, 0, -300'000'000'000};
    n.view = nav::View::System;
    EXPECT_EQ(n.pages(), 2u);
    // Twenty bodies fill a page of 18 rows and leave 2 for the next. The star is the selected row,
    // which puts the > before its name.
    const auto page0 = n.lines(deep);
    ASSERT_EQ(page0.size(), 18u);
    EXPECT_EQ(page0[0].substr(0, 12), ">   Vessin (");
    EXPECT_EQ(page0[1].substr(0, 19), "    Vessin Mar (pla");
    EXPECT_EQ(page0[2].substr(0, 20), "    Orlin Down (star");
    for (const auto& row : page0) log.line(row);
    EXPECT_EQ(n.turn_page(1), 1u);
    const auto page1 = n.lines(deep);
    EXPECT_EQ(page1.size(), 2u);
    for (const auto& row : page1) log.line(row);
    n.view = nav::View::Places;
    EXPECT_EQ(n.lines(deep), (std::vector<std::string>{"Orlin Down", "Hadri Ring"}));
    EXPECT_EQ(n.listed(), (std::vector<std::size_t>{kStarport, kStation}));  // page 1 clamped
    n.view = nav::View::Galaxy;
    EXPECT_EQ(n.lines(deep), (std::vector<std::string>{"*> Vessin", "   Quor"}));
    n.view = nav::View::System;
    n.turn_page(-1);
    const auto points = n.points(deep);
    ASSERT_EQ(points.size(), n.bodies.size());
    EXPECT_TRUE(points[0].selected);
    for (const auto& p : points) {
        // Map points lie within a circle of radius 1; the small allowance is for float rounding.
        EXPECT_LE(std::hypot(p.x, p.y), 1.0f + 1e-6f);
        log.line(orv_core::format("point {} {} {}", p.x, p.y, static_cast<int>(p.kind)));
    }

    // Following the frame: deep space, the station as the autopilot's target, inside the
    // planet beside its starport, landed.
    EXPECT_EQ(n.follow(deep).frame, std::nullopt);
    n.target = kStation;
    const Triple64 near_station{n.bodies[kStation].position[0], 0, n.bodies[kStation].position[2] - 15'000'000'000};
    EXPECT_EQ(n.follow(near_station).frame, kStation);
    // Without a target the frame comes from the position: 100,000 from the starport's centre, well
    // inside its radius of 1,500,000.
    n.target.reset();
    const Triple64 over_port{n.bodies[kStarport].position[0] + 100'000, n.bodies[kStarport].position[1],
                             n.bodies[kStarport].position[2]};
    EXPECT_EQ(n.follow(over_port).frame, kStarport);

    // Dust in flight, then one drift: the particles move with it, once.
    const orv_core::dust::Viewer viewer{.position = over_port, .velocity = {30'000, 0, 0}, .altitude = 50'000'000};
    // 25 ticks of 0.04 make one second of flight. The drift check below needs at least one
    // particle to compare.
    for (int i = 0; i < 25; ++i) n.tick_dust(viewer, 0.04);
    ASSERT_FALSE(n.dust.particles.empty());
    const auto before = n.dust.particles;
    // follow adds the drift to the player's position and to the dust alike, then uses it up. If it
    // stayed set, the second call would shift them again.
    n.drift = {1'000, 0, -2'000};
    const auto shifted = n.follow(over_port);
    EXPECT_EQ(shifted.shifted, (Triple64{over_port[0] + 1'000, over_port[1], over_port[2] - 2'000}));
    EXPECT_EQ(n.dust.particles[0].position[0], before[0].position[0] + 1'000);
    EXPECT_EQ(n.follow(over_port).shifted, std::nullopt);
    log.state(n);

    // A scoop with room for one of two canisters.
    for (const std::uint16_t cargo : {std::uint16_t{14}, std::uint16_t{3}}) {
        // Both canisters lie at one point, 500 ahead along the scoop's forward axis, so what
        // decides between them is the order of the slots. Room for 1 leaves the other for the
        // second call.
        auto e = orv_test::npc::effect(orv_core::effects::Kind::Debris, {over_port[0], over_port[1], over_port[2] + 500});
        e.cargo = cargo;
        n.effects.push(e);
    }
    const orv_core::effects::ScoopProbe scoop{.position = over_port, .forward = {0, 0, 1}, .radius = 100,
                                               .scoop_conversion = true};
    EXPECT_EQ(n.scoop(scoop, 1), std::vector<std::uint16_t>{3});  // the lower slot: pushed last
    EXPECT_EQ(n.scoop(scoop, 1), std::vector<std::uint16_t>{14});
    EXPECT_TRUE(n.effects.to_vec().empty());

    // Missiles: a kill on a pirate holding a bay at the station, one lured onto a decoy,
    // one lost to an ECM pulse.
    NpcShip pirate = orv_test::npc::ship_in(State::Attack, Role::Pirate, {0, 0, 30'000'000});
    pirate.id = 4;
    // No shields and a hull of 50 against a damage of 400 make the first hit a kill. The bay is
    // taken before the ship is copied into n.ships, so the kill has one to give back.
    pirate.damage = {.shields = 0, .shields_max = 0, .hull = 50, .mass = 60};
    pirate.station = kStation;
    pirate.bay = n.starport(kStation).allocate(nav::bay_key(4)).bay;
    NpcShip trader = orv_test::npc::ship_in(State::Evade, Role::Trader, {0, 0, 35'000'000});
    trader.id = 6;
    // This is the id of the lured missile. Once that one has gone into the decoy, the trader turns
    // from Evade back to Attack.
    trader.missile_target = 2;
    n.ships = {pirate, trader};
    n.decoys = {{0x80000000, {0, 0, 32'000'000}, 20}};
    // This missile and the lured one start right at their targets, so one tick is enough for both.
    // The jammed one is 2,000,000 from the trader and is still flying when the pulse comes.
    auto kill = orv_test::npc::homing_missile(pirate.position, 4);
    kill.spec.damage = 400;
    auto lured = orv_test::npc::homing_missile({0, 0, 32'000'000}, 0x80000000);
    lured.id = 2;
    auto jammed = orv_test::npc::homing_missile({0, 0, 37'000'000}, 6);
    jammed.id = 3;
    n.missiles.missiles = {kill, lured, jammed};
    n.missiles.next_id = 4;
    n.missile_lock = 4;
    const auto events = n.tick_missiles_at_with(over_port, {}, 100, false, 0.02, false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<orvane::missile::ShipHit>(events[0]).outcome, 2);
    EXPECT_EQ(events[1], orvane::missile::MissileEvent(orvane::missile::DecoyHit{2, 0x80000000}));
    EXPECT_EQ(n.starport(kStation).bay_of(nav::bay_key(4)), std::nullopt);
    // The destroyed pirate keeps its place at index 0 after the tick, so the trader is still at
    // index 1.
    EXPECT_EQ(n.ships[1].state, State::Attack);
    log.state(n);
    const auto lost = n.ecm_with(false, false);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].id, 3u);
    EXPECT_TRUE(n.missile_object_records().empty());
    EXPECT_TRUE(n.tick_missiles_inner(std::nullopt, false, false, 0.02).empty());
    // The lock was on ship 4, which the first missile destroyed.
    EXPECT_EQ(n.missile_lock, std::nullopt);
    log.state(n);

    // A contract given twice: its target once, beside the station nearest the player.
    const auto cache = test::WorldCache().payloads();
    const auto specs = [](std::uint32_t) { return std::optional{orv_test::npc::ship_spec()}; };
    n.player_at = {0, 0, 35'000'000};
    const std::uint32_t contract[] = {12};
    const auto names = n.place_contract_targets(cache, specs, contract);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(n.place_contract_targets(cache, specs, contract).empty());
    // One contract brings three ships, from 2 to 5 in the list, but one name. The new ids go on
    // from the highest in use, 6, so the first new ship is 7.
    ASSERT_EQ(n.ships.size(), 5u);
    EXPECT_EQ(n.ships[2].id, 7u);
    EXPECT_EQ(n.ships[2].contract, 12u);
    log.line(names[0]);
    log.state(n);

    // Landed on the starport; the camera at its pad.
    ASSERT_TRUE(n.land_at_starport(kStarport));
    // The same deep position gave no frame at the start. Once landed, the starport's frame is kept
    // even for a point far from it.
    EXPECT_EQ(n.follow(deep).frame, kStarport);
    const orv_test::player::LandingWorld landing;
    orv_test::terrain::ShapeBook book;
    // The model number has to match the starport's 86, or the context would find no shape for its
    // hull.
    book.add_shape(86, {{}, {}, orv_test::terrain::CollisionProgram{}.end().bytes(), {}, 0, 0}).add_model(86, {});
    const orv_core::surface::Context context{&book, landing.tables, landing.maps, 1};
    const Triple64 pad = *n.starport_pad_point(kStarport, 0);
    // The point is raised along y in world units first and then divided by 9,700 to give flight
    // units.
    const auto flight = [](const Triple64& p, std::int64_t up) {
        return nav::FlightPoint{static_cast<double>(p[0]) / 9'700.0, static_cast<double>(p[1] + up) / 9'700.0,
                                static_cast<double>(p[2]) / 9'700.0};
    };
    EXPECT_FALSE(nav::external_camera_is_clear(flight(pad, 100), flight(pad, 0), n, context));  // below 250
    EXPECT_FALSE(nav::external_camera_is_clear(flight(pad, 5'000), flight(pad, 0), n, context));  // in the hull
    // Both ends are farther above the pad than the starport's radius of 1,500,000.
    EXPECT_TRUE(nav::external_camera_is_clear(flight(pad, 2'000'000), flight(pad, 1'800'000), n, context));
    log.state(n);

    // The digest covers the wording and order of the log lines as well as their values. On a
    // mismatch the whole text is printed, so the changed line can be found there.
    const std::string digest = orv_core::sha256::hex(orv_core::sha256::digest(
        std::span(reinterpret_cast<const std::uint8_t*>(log.text.data()), log.text.size())));
    EXPECT_EQ(digest, "8e8b5ac0c5595435ca2ffa12f4115081625bd8350255eed455a18bdb3c95fdb9") << log.text;
}

}  // namespace
