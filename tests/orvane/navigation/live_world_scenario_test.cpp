// One visit to a system: bodies from builder records, three ships ticking, a docking and a
// launch at the orbital station, a shot at a trader near the surface starport with the
// police answering, a landing on that starport and the lift-off. Each step is checked, and
// a digest of the bodies, events, ships and starports along the way guards the whole run.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/little_endian.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::ShipEvent;
using nav::TrafficOutcome;
using nav::Triple64;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using Slotted = std::pair<std::size_t, orv_test::world::RecordBytes>;

// 994 ticks at 49,700 to the second make 0.02 s, so fifty frames are one second. Both tick calls
// take both forms, and the two must describe the same length of time.
constexpr std::uint32_t kFrame = 994;
constexpr double kFrameSeconds = kFrame / 49'700.0;
// Indices into n.bodies, equal to the order of the records in the_system(). Reordering those
// records means changing these as well, since ships, traffic and parents are all addressed by
// them.
constexpr std::size_t kStar = 0, kPlanet = 1, kStarport = 2, kStation = 3;

// Builds the world from two sets of records joined by slot, 20 to 23: one gives type, name and
// parent, the other place, size and bays. Parents in the first set count from one, so .parent = 2
// on the starport comes out as body index 1, the planet.
Navigator the_system() {
    const std::vector<test::Generated> gen = {
        {.parent = 0, .type = 17, .slot = 20, .name = "Corrath"},
        {.parent = 1, .type = 3, .slot = 21, .name = "Corrath Prime"},
        {.parent = 2, .type = 35, .slot = 22, .name = "Malvey Down"},
        {.parent = 2, .type = 32, .slot = 23, .name = "Tessaly Orbital"},
    };
    // A quarter turn about z. Its first row sends +x to +y, so the starport's offset (6,100,000,
    // 0, 0) becomes (0, 6,100,000, 0). The station's offset lies along z and would be the same
    // turned or not.
    const nav::Matrix quarter = {{{0, test::kOne, 0}, {-test::kOne, 0, 0}, {0, 0, test::kOne}}};
    auto star = test::object(test::identity(), {}, false, 700'000'000);
    auto planet = test::object(quarter, {100'000'000'000, 0, 0}, false, 6'000'000);
    planet.u32(orv_test::world::record::kMass, 0x00404000);
    auto starport = test::object(test::identity(), {6'100'000, 0, 0}, true, 1'500'000);
    starport.u16(orv_test::world::record::kBays, 3).u8(orv_test::world::record::kClass, 0x40);
    starport.u32(orv_test::world::record::kModel, 86);
    auto station = test::object(test::identity(), {0, 0, 20'000'000}, false, 1'200'000);
    station.u16(orv_test::world::record::kBays, 3).u32(orv_test::world::record::kModel, 72);
    const std::vector<Slotted> objects = {{20, star}, {21, planet}, {22, starport}, {23, station}};
    const auto records = test::generator_records(gen);
    auto built = nav::build_bodies(records, test::object_list(objects));
    Navigator n = test::navigator_of(std::move(built.bodies));
    // Only built.bodies was moved from above, so built.objects is still whole here.
    n.object_list = built.objects;
    n.entries = {{.name = "Corrath", .code = 0x0AA53715}};
    n.pads = orv_test::traffic::stepped_pads(3'000, 20, 0, -5);
    n.drive = nav::Drive{.drive_class = 2, .value = 0};
    return n;
}

// The digest's text of the state after a step.
struct Log {
    std::string text;

    // Every event leaves its variant index, and a shot adds its name and damage. The last check
    // searches the log for the word "event", so no other line may contain it.
    void events(const std::vector<ShipEvent>& list) {
        for (const auto& e : list) {
            text += orv_core::format("event {}", e.value.index());
            if (const auto* shot = std::get_if<ShipEvent::Shot>(&e.value))
                text += orv_core::format(" {} {}", shot->name, shot->damage);
            text += "\n";
        }
    }
    // A ship without a bay is written as 65,535, which keeps it apart from one in bay 0. The four
    // pads run together without spaces; the digest depends on this layout down to the separators.
    void state(const Navigator& n) {
        for (const auto& s : n.ships)
            text += orv_core::format("ship {} {} {} {} {} {} {} {}\n", s.id, static_cast<int>(s.state), s.position[0],
                                     s.position[1], s.position[2], s.damage.shields, s.damage.hull,
                                     s.bay.value_or(0xFFFF));
        for (const auto& [i, p] : n.traffic)
            text += orv_core::format("port {} {} {} {} {} {} {} {}{}{}{}\n", i, p.mode, p.current, p.timeout, p.door,
                                     p.heat, p.bays, p.pads[0], p.pads[1], p.pads[2], p.pads[3]);
    }
};

// Keeps the navigator with what its frames leave behind. Stage texts and the other traffic
// outcomes go to separate lists, so each can be compared whole and in order.
struct Visit {
    Navigator n = the_system();
    Log log;
    std::vector<std::string> stages;
    std::vector<TrafficOutcome::Kind> outcomes;

    // One frame as the main loop runs it.
    std::vector<ShipEvent> frame(const Triple64& player) {
        // Read before either tick, so the frame in which a sequence ends still runs its ships with
        // radius 0.
        const std::int64_t radius = n.sequence ? 0 : 10'000;
        // Ships move before traffic, so they meet the ports as the previous frame left them.
        // Swapping the two calls can change the digest.
        auto events = n.tick_ships(kFrame, kFrameSeconds, player, radius);
        for (const auto& o : n.tick_traffic(kFrame, kFrameSeconds)) {
            if (o.kind == TrafficOutcome::Kind::Stage) stages.emplace_back(o.text);
            else outcomes.push_back(o.kind);
            // The frame loop copies the station of a finished launch into launched_from, which the
            // test reads after the launch.
            if (o.kind == TrafficOutcome::Kind::Launched) n.launched_from = o.station;
        }
        log.events(events);
        return events;
    }
    // Events are logged frame by frame, but the state only once, after the last frame.
    void frames(std::size_t count, const Triple64& player) {
        for (std::size_t i = 0; i < count; ++i) frame(player);
        log.state(n);
    }
};

TEST(LiveWorldScenario, AVisitToCorrath) {
    Visit r;
    Navigator& n = r.n;

    // The bodies.
    ASSERT_EQ(n.bodies.size(), 4u);
    const Kind kinds[] = {Kind::Star, Kind::Planet, Kind::Starport, Kind::Station};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(n.bodies[i].kind, kinds[i]);
    const Triple64 planet_at{100'000'000'000, 0, 0};
    EXPECT_EQ(n.bodies[kPlanet].position, planet_at);
    // The starport turns with the planet: its +x offset comes out along +y.
    EXPECT_EQ(n.bodies[kStarport].position, (Triple64{100'000'000'000, 6'100'000, 0}));
    EXPECT_EQ(n.bodies[kStation].position, (Triple64{100'000'000'000, 0, 20'000'000}));
    EXPECT_TRUE(n.bodies[kStarport].flag_bit);
    EXPECT_EQ(n.bodies[kStarport].parent, kPlanet);
    for (const auto& b : n.bodies)
        r.log.text += orv_core::format("body {} {} {} {} {} {} {}\n", b.name, nav::kind_name(b.kind), b.position[0],
                                       b.position[1], b.position[2], b.radius, b.port_kind);

    // Three ships: a trader bound to the station, a pirate and a police ship.
    const Triple64 station_at = n.bodies[kStation].position;
    NpcShip trader = orv_test::npc::ship_in(State::Transit, Role::Trader, {100'000'000'000, 0, 60'000'000});
    trader.id = 1;
    trader.name = "Orla Venn";
    trader.station = kStation;
    trader.anchor = station_at;
    trader.damage.shields = 50;
    NpcShip pirate = orv_test::npc::ship_in(State::Transit, Role::Pirate, {100'000'000'000, 10'000'000, 25'000'000});
    pirate.id = 2;
    pirate.name = "Grist";
    pirate.anchor = pirate.position;
    NpcShip police = orv_test::npc::ship_in(State::Transit, Role::Police, {100'000'000'000, 400'000'000, 0});
    police.id = 3;
    police.name = "Warden 3";
    police.anchor = police.position;
    n.ships = {trader, pirate, police};
    // 5,000,000 beyond the station's centre, which is 3,800,000 outside its radius of 1,200,000.
    const Triple64 near_station{100'000'000'000, 0, 25'000'000};
    r.frames(5, near_station);
    EXPECT_EQ(n.ships.size(), 3u);

    // Clearance at the station, then docking through the lift.
    const auto clearance = n.request_clearance(near_station);
    EXPECT_EQ(clearance, (nav::Clearance{.station = kStation, .bay = 3, .code = 1}));
    // The clearance has made the player the port's current ship. Its bay 3 is pads[3], which must
    // be empty again after the launch.
    EXPECT_EQ(n.traffic.at(kStation).current, nav::kPlayerBayKey);
    ASSERT_TRUE(n.begin_docking(kStation));
    // The limit of 2,000 frames, 40 s of game time, turns a docking that never ends into failed
    // checks instead of a hang.
    for (std::size_t i = 0; i < 2'000 && !n.docked; ++i) r.frame(near_station);
    r.log.state(n);
    EXPECT_EQ(r.stages, (std::vector<std::string>{"opening the lift door", "moving into the lift",
                                                  "turning round in the lift", "closing the lift door",
                                                  "waiting in the lift", "opening the inner door",
                                                  "moving into the bay"}));
    EXPECT_EQ(r.outcomes, std::vector<TrafficOutcome::Kind>{TrafficOutcome::Kind::Docked});
    EXPECT_EQ(n.docked, kStation);

    // The launch.
    r.stages.clear();
    r.outcomes.clear();
    ASSERT_TRUE(n.begin_launch().ok());
    // Docking ends when docked is set, a launch when sequence is empty; the same frame limit
    // applies.
    for (std::size_t i = 0; i < 2'000 && n.sequence; ++i) r.frame(near_station);
    r.log.state(n);
    EXPECT_EQ(r.outcomes, (std::vector<TrafficOutcome::Kind>{TrafficOutcome::Kind::DoorOpened,
                                                             TrafficOutcome::Kind::Launched}));
    EXPECT_EQ(n.launched_from, kStation);
    EXPECT_EQ(n.traffic.at(kStation).pads[3], 0);

    // A shot at the trader near the starport: wanted, the starport offended.
    n.docked.reset();
    // The starport's centre is at y = 6,100,000, so the player is 2,900,000 from it and 1,400,000
    // outside its radius. The station is more than 20,000,000 away, which leaves the starport as
    // the nearer port to take offence.
    const Triple64 near_port{100'000'000'000, 9'000'000, 0};
    // This refers into n.ships, so it must not be used after the next ship tick, which can drop
    // ships from the list.
    auto& target = *n.find_ship(1);
    target.position = {100'000'000'000, 9'500'000, 0};
    target.anchor = target.position;
    n.player_at = near_port;
    // 120 damage against 50 shields gives outcome 1; a kill would give 2.
    const auto hit = n.damage_ship_at(1, 120, target.position);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->outcome, 1);
    EXPECT_TRUE(hit->offended);
    EXPECT_TRUE(n.legal.wanted);
    EXPECT_EQ(n.offended, kStarport);
    // Within a game second the starport's police door starts to open.
    r.frames(60, near_port);
    EXPECT_EQ(n.legal.chase, 1);
    EXPECT_TRUE(n.legal.alert);
    EXPECT_GT(n.traffic.at(kStarport).heat, 0);

    // Landing on the starport, and the lift-off from its pad.
    ASSERT_TRUE(n.land_at_starport(kStarport));
    EXPECT_EQ(n.landed, (nav::Landed{.index = kStarport, .state = 46}));
    EXPECT_TRUE(n.landed_view());
    // Gives the player a pad by hand, so the final bay_of check has a held pad to see released.
    n.starport(kStarport).allocate(nav::kPlayerBayKey);
    const auto seat = n.takeoff_seat(kStarport, 0);
    ASSERT_TRUE(seat);
    // The seat's coordinates have no check of their own; logging them puts them under the digest.
    r.log.text += orv_core::format("seat {} {} {}\n", (*seat)[0], (*seat)[1], (*seat)[2]);
    n.landed.reset();  // the surface launch moves the player from landed to docked
    ASSERT_TRUE(n.begin_launch().ok());
    EXPECT_EQ(n.takeoff, 36);
    // With the same flags, 150,000 is not enough to begin the lift-off and 250,000 is. Completion
    // then comes at 400,000 with 900 and no flags, and it clears docked and gives back the pad.
    EXPECT_EQ(n.takeoff_step(150'000, 0, 32 | 64), nav::kNothingToReport);
    EXPECT_EQ(n.takeoff_step(250'000, 0, 32 | 64), nav::kLiftOffBegun);
    r.frames(3, *seat);
    EXPECT_EQ(n.takeoff_step(400'000, 900, 0), nav::kTakeoffComplete);
    EXPECT_EQ(n.docked, std::nullopt);
    EXPECT_EQ(n.traffic.at(kStarport).bay_of(nav::kPlayerBayKey), std::nullopt);
    r.log.state(n);

    // The hash covers the raw bytes of the log, so a changed position, count or format string
    // breaks it. On a mismatch the whole log is printed; compare it with the log of a passing run
    // before replacing the value.
    const std::string digest = orv_core::sha256::hex(orv_core::sha256::digest(
        std::span(reinterpret_cast<const std::uint8_t*>(r.log.text.data()), r.log.text.size())));
    // No ship fired or turned on the player on this visit.
    EXPECT_EQ(r.log.text.find("event"), std::string::npos);
    EXPECT_EQ(digest, "550ccf80c2cccc3a8336741984e20ac213dee3e562f23c43db4904b8a6ed99f8") << r.log.text;
}

}  // namespace
