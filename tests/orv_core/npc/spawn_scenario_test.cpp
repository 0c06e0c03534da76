// A system filled from one generator: the arrival plan and its placement around two
// stations and a parking planet, a direct respawn with pirates ahead, one police day whose
// launches become Police ships, and 500 frames of dust behind a moving viewer. The ships
// go to their saved form and back; a digest of ships, particles and the final generator
// guards against regressions.
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/dust.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/traffic/police.hpp"
#include "orv_core/world/galaxy.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace orv_core::npc {
namespace {

using spawn::Entry;

// Distance in the x-z plane. The y axis is left out because ring placement adds its height
// separately from the radius.
double ring_distance(const Triple64& p, const Triple64& c) {
    return std::hypot(static_cast<double>(p[0] - c[0]), static_cast<double>(p[2] - c[2]));
}

TEST(SpawnScenario, ASystemFilledFromOneGenerator) {
    const orv_test::npc::SpawnWorld world;
    const spawn::Context ctx = world.context(2, {2});
    const std::vector<Anchor> anchors = orv_test::npc::anchors();
    // Models 36 and 71 get no description, so plan entries that use them produce no ship.
    const SpecSource specs = orv_test::npc::fake_specs({36, 71});
    const galaxy::Details levels = world.galaxy().details(orv_test::npc::kHomeSystem);
    // These levels drive the counts expected later: index 1 is the pirate level, 2 the police
    // level and 3 the trade level. Checking them first makes a changed galaxy fixture fail here
    // and not as a puzzling digest.
    ASSERT_EQ(levels.bytes5to8[1], 3u);
    ASSERT_EQ(levels.bytes5to8[2], 1u);
    ASSERT_EQ(levels.bytes5to8[3], 200u);
    ASSERT_EQ(ctx.size_class, 2u);
    // This one generator runs through the plan, the direct spawn, the police day, the launched
    // ships and the dust, in that order. Moving a step or adding a draw shifts the numbers for
    // whatever follows and so changes the digest.
    RandomState rng{.a = 0x600DF00Du, .b = 0x0BADCAFEu};
    const Triple64 reference{9'000'000, 0, 1'000'000};

    // The arrival plan: at most three docked ships per station.
    std::map<std::uint32_t, int> bays;
    // The callback says whether a station still has a free bay. It counts each request, so the
    // first three at a station succeed and later ones are refused.
    const auto plan = spawn::run(ctx, levels.bytes5to8[1], levels.bytes5to8[3], rng, [&](std::uint32_t station) {
        return ++bays[station] <= 3;
    });
    ASSERT_FALSE(plan.empty());
    std::map<Entry, int> kinds;
    for (const auto& e : plan) ++kinds[e.entry];
    EXPECT_GT(kinds[Entry::Arriving], 0);
    EXPECT_GT(kinds[Entry::Docked], 0);
    // Two stations with three bays each give at most 6 docked ships.
    EXPECT_LE(kinds[Entry::Docked], 6);
    EXPECT_GT(kinds[Entry::Parked], 0);
    EXPECT_GT(kinds[Entry::Leader], 0);

    std::vector<NpcShip> ships = spawn_plan(reference, anchors, plan, specs);
    // k counts ships made, while the loop walks plan entries. The two drift apart as soon as an
    // entry is skipped, so ids and names are checked against k.
    std::size_t k = 0;
    // Holds the latest leader that became a ship. It is empty until then, which matches a wingman
    // that has nobody to follow.
    std::optional<std::uint32_t> leader;
    for (const auto& e : plan) {
        if (!specs(e.outfit.model)) continue;  // skipped: no number taken
        ASSERT_LT(k, ships.size());
        const NpcShip& s = ships[k];
        EXPECT_EQ(s.id, k);
        EXPECT_EQ(s.name, format("Hull {} {}", e.outfit.model, k + 1));
        EXPECT_EQ(s.model, e.outfit.model);
        EXPECT_EQ(s.drive, e.outfit.drive);
        EXPECT_EQ(s.cargo_fuel, e.outfit.fuel);
        switch (e.entry) {
            case Entry::Arriving:
                EXPECT_EQ(s.role, Role::Trader);
                EXPECT_EQ(s.state, State::Transit);
                EXPECT_EQ(s.station, anchors[e.anchor].station);
                // The tolerance of 2 leaves room for rounding when the ring position is turned
                // into coordinates.
                EXPECT_NEAR(ring_distance(s.position, anchors[e.anchor].position), 2'500'000.0, 2.0);
                EXPECT_NE(e.system, 0u);
                break;
            case Entry::Docked:
                EXPECT_EQ(s.role, Role::Trader);
                EXPECT_EQ(s.state, State::Docked);
                EXPECT_EQ(s.position, anchors[e.anchor].position);
                // A docked ship starts with its full span still to run.
                EXPECT_EQ(s.dock_timer, s.dock_span);
                break;
            case Entry::Parked:
                EXPECT_EQ(s.role, Role::Shuttle);
                EXPECT_EQ(e.anchor, 2u);
                EXPECT_NEAR(ring_distance(s.position, anchors[2].position), 26'000'000.0, 2.0);
                break;
            case Entry::Leader:
                EXPECT_EQ(s.role, Role::Pirate);
                EXPECT_EQ(s.anchor, anchors[0].position);  // home: the station nearest the reference
                leader = s.id;
                break;
            case Entry::Wingman:
                EXPECT_EQ(s.role, Role::Pirate);
                EXPECT_EQ(s.state, State::Escort);
                EXPECT_EQ(s.leader, leader);
                break;
        }
        ++k;
    }
    EXPECT_EQ(k, ships.size());

    // Traffic made again: a trader or two, two pirates ahead, the police ship.
    const auto direct = spawn(reference, {0, 0, 1}, anchors, levels, ctx.size_class, rng, 0x101, specs);
    std::size_t pirates = 0;
    std::size_t police = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        // Ids from the direct spawn start again at 0 and do not continue from the planned ships.
        EXPECT_EQ(direct[i].id, i);
        pirates += direct[i].role == Role::Pirate ? 1 : 0;
        police += direct[i].role == Role::Police ? 1 : 0;
        if (direct[i].role == Role::Trader) {
            EXPECT_NEAR(ring_distance(direct[i].position, anchors[0].position), 2'500'000.0, 2.0);
            EXPECT_EQ(direct[i].station, std::optional<std::uint64_t>{4});
        }
    }
    // The pirate level is 3, but the group ahead is capped at min(3, 2) = 2.
    EXPECT_EQ(pirates, 2u);
    EXPECT_EQ(police, 1u);

    // One police day at the first station: its launches become Police ships.
    traffic::Starport port(2);
    std::uint8_t done = 0;
    bool active = true;
    const auto launches = police::day(port, false, done, active, 1, rng);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(port.response, std::optional<std::int16_t>{22});
    // The unit axes as rows, so the launch offset is not turned before it is added to the
    // station's position.
    const std::array<std::array<double, 3>, 3> rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& launch : launches) {
        // The outfit is drawn before the ship is made, and both draw from the shared generator, so
        // swapping them would change the digest.
        const auto fitted = spawn::create(14, ctx, rng);
        ASSERT_TRUE(fitted);
        const auto spec = specs(fitted->model);
        ASSERT_TRUE(spec);
        const auto offset = police::launch_offset(false, 0, launch.variant, rows);
        const Triple64 at{anchors[0].position[0] + offset[0], anchors[0].position[1] + offset[1],
                          anchors[0].position[2] + offset[2]};
        NpcShip s = NpcShip::create(*spec, Role::Police, at, anchors[0].position, rng);
        s.apply_outfit(*fitted);
        // The size before the push is the index this ship is about to take.
        s.id = static_cast<std::uint32_t>(ships.size());
        EXPECT_EQ(s.drive, fitted->drive);
        ships.push_back(std::move(s));
    }
    // The joined list holds some ids twice. The saved form is compared by order and content, so
    // this does not disturb the round trip.
    ships.insert(ships.end(), direct.begin(), direct.end());

    // Dust behind a moving viewer, drawing from the same generator.
    dust::Field field;
    dust::Viewer viewer{.position = {0, 0, 0}, .velocity = {20'000, 0, -3'000}, .altitude = 30'000'000, .shift = 0,
                        .enabled = true, .free = true, .spawning = true};
    dust::Counts total;
    for (int frame = 0; frame < 500; ++frame) {
        // The field draws from its own generator. Copying the shared state in before each frame
        // and out again afterwards keeps a single sequence running.
        field.rng = rng;
        const dust::Counts c = field.advance(viewer, 0.02);
        rng = field.rng;
        total.attempts += c.attempts;
        total.spawned += c.spawned;
        total.removed += c.removed;
        // Each frame moves the viewer by four times its velocity, 80'000 along x, so after 500
        // frames it has gone 40'000'000 and has left old particles far behind.
        for (std::size_t i = 0; i < 3; ++i) viewer.position[i] += viewer.velocity[i] * 4;
    }
    // One attempt a frame over 500 frames.
    EXPECT_EQ(total.attempts, 500u);
    EXPECT_GT(total.spawned, 50u);
    // Bookkeeping must balance: whatever was spawned and not removed is still in the field.
    EXPECT_EQ(total.spawned - total.removed, field.particles.size());
    EXPECT_LE(field.particles.size(), 95u);

    // Saved form and back.
    json::Writer text;
    write_list(text, ships);
    const auto back = json::read_document<std::vector<NpcShip>>(*text.document(), &read_list);
    ASSERT_TRUE(back) << back.error().text;
    // The round trip is checked apart from the digest, so a reader that loses a field is told
    // apart from a change in the ships.
    EXPECT_EQ(*back, ships);

    // The digest covers the JSON text, one row per particle in field order, and the generator's
    // last state. That last part catches an extra draw that altered no ship or particle. An
    // intended change to any of these, number formatting included, needs a new digest.
    std::string all = *text.document();
    for (const dust::Particle& p : field.particles)
        all += format("{} {} {} {} {} {} {} {}\n", p.position[0], p.position[1], p.position[2], p.alpha, p.beta, p.shift,
                      p.age, p.distance_class);
    all += format("{} {}\n", rng.a, rng.b);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    EXPECT_EQ(sha256::hex(sha256::digest(bytes)), "ecceb1286f47fdbd8eece11a0de168f522d3f94400e0f4454b2d937d8c5ebe70");
}

}  // namespace
}  // namespace orv_core::npc
