// A commander's short career on synthetic bodies: a new commander docked at a station,
// a mining machine set down, filled, emptied and taken back, a canister jettisoned, a
// mis-jump, then destruction without an escape vehicle watched to the tombstone; and a
// second ship that escapes in its capsule. A digest of the records, the effects table and
// the messages guards the whole against regressions.
#include "orvane/actions/death_actions.hpp"
#include "orvane/actions/mining.hpp"

#include "orv_core/base/sha256.hpp"
#include "orv_core/json/writer.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/gameover/gameover.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/navigation/live_world.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace nav = orv_test::navigation;
using orv_core::effects::Kind;

constexpr std::uint32_t kShip = 20;
constexpr std::uint32_t kStationModel = 30;
constexpr std::uint32_t kPlanetModel = 40;
// Positions of the two bodies in the list that world() hands to navigator_of; the planet has to
// stay first and the station second.
constexpr std::size_t kPlanet = 0;
constexpr std::size_t kStation = 1;
// The planet's centre moved by its radius of 6,000,000 along y, which is a point exactly on the
// surface.
constexpr orv_core::physics::Triple64 kGround{2'000'000'000, 6'000'000, 0};

// The records that the new commander is built from. They use the model numbers of world(), and the
// ship's 140 and capacity 6 appear again in model_front(), so both sources describe the same hull.
orv_test::world::ModelTables tables() {
    orv_test::world::ModelTables t;
    t.model(kShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 1})
        .stats(kShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 140, .capacity = 6});
    t.model(kStationModel, {.radius_a = 500, .radius_b = 500});
    t.model(kPlanetModel, {.scale_a = 20, .radius_a = 6000, .radius_b = 6000});
    return t;
}

navigation::Navigator world() {
    navigation::Body planet = nav::body({.kind = navigation::Kind::Planet, .position = {2'000'000'000, 0, 0},
                                         .radius = 6'000'000, .name = "Veyra Prime", .model = kPlanetModel});
    // The surface temperature in kelvin; the mining assessment reports it as 300 - 273 = 27
    // degrees.
    planet.word_340 = 300;
    planet.surface_word = 12;
    navigation::Body station = nav::body({.kind = navigation::Kind::Station, .position = {2'000'000'000, 0, 40'000'000},
                                          .name = "Veyra High", .model = kStationModel});
    station.parent = kPlanet;
    navigation::Navigator n = nav::navigator_of({planet, station});
    n.entries = {navigation::Entry{.name = "Veyra", .code = 0x00C0FFEE}};
    n.docked = kStation;
    // The seat lies 9,700 units short of the station's centre along z, which is one unit of the
    // flight record's position.
    n.new_game = navigation::NewGameState{.seat = {2'000'000'000, 0, 39'990'300}, .cash = 25000, .ship = kShip,
                                          .start_type = 3, .player_state = 0};
    n.start_clock = navigation::kStartClock;
    // One day of 86,400 seconds after the start. The mining record's day 1 and the tombstone's 2
    // January both follow from it.
    n.clock = navigation::kStartClock + 86400.0;
    // A fixed seed makes the effects repeatable, without which the digest at the end could not be
    // a constant.
    n.random = {0xC0DE5EED, 0x0DDBA11};
    return n;
}

model_viewer::ModelViewer model_front() {
    std::vector<model_viewer::ViewerModel> models;
    for (std::uint32_t index : {14u, 16u, kShip}) models.push_back(model_viewer::ViewerModel::create(index, 2, 3, {}, {}, {}, 2));
    model_viewer::ModelViewer v = std::move(*model_viewer::ModelViewer::from_models(std::move(models), {}));
    v.ship_stats.resize(kShip + 1);
    v.ship_stats[kShip] = orv_core::ships::ShipStats{.mass = 140, .capacity = 6};
    // A mass of 4 gives the capsule a hull of 4 * 4 = 16, checked for the second ship.
    v.ship_stats[14] = orv_core::ships::ShipStats{.mass = 4};
    v.descriptors.resize(kShip + 1);
    v.descriptors[kShip].radius = 100;
    return v;
}

// Works for a type with a write_json member. The compact text goes into the digest as it stands,
// so a changed field, order or number format changes the digest.
template <class T>
std::string json_of(const T& value) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    value.write_json(w);
    return *w.text();
}

std::string effects_json(const navigation::Navigator& n) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    orv_core::effects::write_list(w, n.effects.to_vec());
    return *w.text();
}

TEST(DeathScenario, ACareerToTheTombstone) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(
        {orv_test::model_viewer::records_asset(tables().records()), orv_test::model_viewer::stats_asset(tables().stats_blocks())});
    const model_viewer::ModelViewer front = model_front();
    navigation::Navigator n = world();
    std::string trail;  // everything the digest covers, in order

    // A type-3 commander, docked.
    auto made = original_flight::OriginalFlight::new_commander(cache, n);
    ASSERT_TRUE(made.ok()) << made.error().text;
    // Both parts are copied, not moved, because the second ship starts from the same untouched
    // commander further down.
    flight::Flight record = made->first;
    original_flight::OriginalFlight dos = made->second;
    EXPECT_EQ(record.mode, flight::Mode::Docked);
    EXPECT_EQ(record.loadout.general, 0x00240020u);  // no escape vehicle on this start
    trail += json_of(record);

    // Out on the planet with a machine: deployed on 300 K ground, dug, loaded, recovered.
    record.mode = flight::Mode::Flight;
    ASSERT_TRUE(record.loadout.add_mining(200));
    // world() leaves the commander docked, so the dock is cleared before the landing is set; the
    // mining action depends on where the ship is.
    n.docked.reset();
    n.landed = navigation::Landed{.index = kPlanet, .state = 0};
    // 60 - 9 leaves room for 51 units, enough for the whole hopper of 25 set below.
    const MiningContext room{.capacity = 60, .in_hold = 9, .tech_level = 7, .tables = nullptr};
    // The same call is made three times and the machine's state decides what it does: none here
    // deploys one, a filled hopper is loaded, and an empty one means that the machine is taken
    // back.
    std::vector<std::string> said = mining_action_with(n, room, record, kGround);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Deploying MB4 Mining Machine");
    // rfind from position 0 tests for a prefix; the rest of the line depends on what was found.
    EXPECT_EQ(said[1].rfind("MB4 Mining Assessment: Surface (at 27^C) is ", 0), 0u) << said[1];
    ASSERT_EQ(record.mining.size(), 1u);
    EXPECT_EQ(record.mining[0].planet, "Veyra Prime");
    EXPECT_EQ(record.mining[0].system_name, "Veyra");
    EXPECT_EQ(record.mining[0].day, 1u);
    record.mining[0].hopper = 25;  // the days of digging
    // Read while the machine still stands, since the last of the three calls removes its entry.
    const std::uint16_t dug = find_commodity(record.mining[0].find);
    said.push_back(mining_action_with(n, room, record, kGround).at(0));
    // Loading empties the hopper into the hold but leaves the machine on the ground, which sets up
    // the third call.
    EXPECT_EQ(record.mining[0].hopper, 0);
    EXPECT_EQ(record.hold[dug], 25);
    said.push_back(mining_action_with(n, room, record, kGround).at(0));
    EXPECT_EQ(said.back(), "Mining Machine Hopper Empty -Loading");
    EXPECT_TRUE(record.mining.empty());
    EXPECT_EQ(record.loadout.mining_count(), 1u);
    for (const std::string& s : said) trail += s + "\n";

    // A unit of fuel thrown out.
    ASSERT_TRUE(record.jettison(19));
    jettison_canister(n, &dos, record, &front, 19);
    ASSERT_EQ(n.effects.to_vec().size(), 1u);
    EXPECT_EQ(n.effects.to_vec()[0].cargo, std::optional<std::uint16_t>(19));

    // A mis-jump that takes the drive.
    PendingLog log;
    camera::ViewInputs view;
    // Outcome 1 costs the drive, not the ship, so the call returns false and the career can go on.
    EXPECT_FALSE(apply_misjump(0, 1, record, log, view));
    EXPECT_EQ(record.combat.drive, 1);

    // Destroyed: the flash is watched for 251 frames, then the tombstone.
    EXPECT_EQ(playership_destroyed(record, &dos, n, &front, view, 0), std::nullopt);
    ASSERT_TRUE(record.death.has_value());
    ASSERT_TRUE(record.death->reference.has_value());
    EXPECT_EQ(view.mode, camera::ViewMode::External);
    int frames = 0;
    // The limit of 400 ends the loop if the phase never changes, and the frame count below then
    // fails the test.
    while (record.death->phase == death::DeathPhase::Exploding && frames < 400) {
        death::count_down(*record.death, view.external.yaw, 0.02);
        ++frames;
    }
    // After 250 steps of 0.02 s, 5.00 s have passed and the explosion is still running; the 251st
    // step ends it.
    EXPECT_EQ(frames, 251);
    // The view turns by 248 per frame, together 62,248, which still fits into 16 bits.
    EXPECT_EQ(view.external.yaw, static_cast<std::uint16_t>(251 * 248));
    // A living ship placed at the death's reference. For the six view modes below, the camera of
    // the dead ship must equal the camera of this one, which shows that the reference replaces the
    // ship's own position and axes.
    flight::Flight at_reference = record;
    at_reference.death.reset();
    at_reference.position = record.death->reference->position;
    at_reference.axes = record.death->reference->axes;
    for (camera::ViewMode mode : {camera::ViewMode::Front, camera::ViewMode::Rear, camera::ViewMode::TopTurret,
                                  camera::ViewMode::BottomTurret, camera::ViewMode::External, camera::ViewMode::Combat}) {
        camera::ViewInputs inputs = view;
        inputs.mode = mode;
        EXPECT_EQ(camera::Camera::create(record, inputs, std::nullopt, 1.0),
                  camera::Camera::create(at_reference, inputs, std::nullopt, 1.0))
            << int(mode);
    }
    // Made once the explosion is over, from the time played: one day after the start gives 2
    // January. The inscription is the name in capitals.
    std::optional<gameover::GameOver> over = gameover::GameOver::of_death(record, "Ilse Marrow", n.clock - n.start_clock);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->inscription, "ILSE MARROW");
    EXPECT_EQ(over->date, "2-JAN-3250");
    while (!over->finished()) over->advance(0.02);
    // Added after the countdown, so the digest covers the finished death and the burst beside the
    // canister thrown out earlier.
    trail += json_of(record) + effects_json(n) + "\n";
    for (const messages::Event& e : log.events()) trail += e.text + "\n";

    // Another ship, with a capsule: it escapes and leaves its wreck.
    navigation::Navigator m = world();
    flight::Flight other = made->first;
    other.mode = flight::Mode::Flight;
    // Adds the capsule to the equipment the commander already has, leaving the other bits as they
    // were.
    other.loadout.general |= death::kCapsuleBit;
    original_flight::OriginalFlight other_dos = made->second;
    camera::ViewInputs other_view;
    EXPECT_EQ(playership_destroyed(other, &other_dos, m, &front, other_view, 0), std::optional<bool>(false));
    EXPECT_EQ(other.ship, 14u);
    EXPECT_EQ(other.hull, (std::array<std::uint16_t, 2>{16, 16}));
    const std::vector<orv_core::effects::Effect> left = m.effects.to_vec();
    // The burst's effects share the table, so the wreck is counted by kind: there must be exactly
    // one.
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& e) { return e.kind == Kind::Derelict; }), 1);
    trail += json_of(other) + effects_json(m);

    // Hashes the bytes of the whole trail in the order they were added. A deliberate change to a
    // record's JSON, a message or a random draw therefore needs a new constant here.
    EXPECT_EQ(orv_core::sha256::hex(std::span(reinterpret_cast<const std::uint8_t*>(trail.data()), trail.size())),
              "b41aa04faf6852dee3588cb4c6dfeafac5e9777c21f5741276f3c58899dad98b");
}

}  // namespace
}  // namespace orvane
