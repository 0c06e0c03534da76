// The system change and the regeneration where a generation gives no bodies or a different
// number of them: a jump into an empty hand-made system, the arrival below the first
// planet through the jump itself, and a regeneration whose body count changed.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/npc.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane::navigation;
using orv_test::navigation::WorldCache;

constexpr std::uint32_t kHandmade = 0x02A3D715;
// A second hand-made system (star 1 of the sector north of the first, so no test system
// takes its code), whose layout is the bare end row of the default layout: no bodies.
constexpr std::uint32_t kEmpty = kHandmade + (1u << 13) + (1u << 26);
// A third whose layout starts at the default layout's station row: one Station, no planet.
constexpr std::uint32_t kLoneStation = kHandmade + (2u << 13) + (1u << 26);
constexpr std::uint32_t kHandmadeList = 20496;  // (system id, first layout row) pairs
constexpr std::uint32_t kStationRow = 145;
constexpr std::uint32_t kEndRow = 146;

WorldCache two_handmade_world() {
    WorldCache w;
    w.systems.dos_u32(kHandmadeList, kHandmade);
    w.systems.dos_u32(kHandmadeList + 8, kEmpty);
    w.systems.dos_u32(kHandmadeList + 12, kEndRow);
    w.systems.dos_u32(kHandmadeList + 16, kLoneStation);
    w.systems.dos_u32(kHandmadeList + 20, kStationRow);
    w.galaxy.fill_density(255);
    return w;
}

class SystemChange : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = Navigator::create(cache);
        ASSERT_TRUE(made.ok()) << made.error().text;
        nav = std::move(*made);
        ASSERT_EQ(nav.entries[0].code, kHandmade);
        ASSERT_EQ(nav.entries[1].code, kEmpty);
        ASSERT_EQ(nav.entries[2].code, kLoneStation);
        ASSERT_EQ(nav.bodies.size(), 3u);
    }

    const orv_test::navigation::Payloads cache = two_handmade_world().payloads();
    Navigator nav;
};

TEST_F(SystemChange, ArrivalBelowTheFirstPlanetThroughTheJump) {
    nav.clock = 7200.0;
    nav.player_at = {1, 2, 3};
    const auto arrival = nav.jump(cache, 0);
    ASSERT_TRUE(arrival.ok()) << arrival.error().text;
    ASSERT_EQ(nav.bodies[1].kind, Kind::Planet);
    const Body& planet = nav.bodies[1];
    // (radius x 1.5 + 50,000,000) x 4 below the planet, the star before it passed over.
    const std::int64_t below = planet.radius * 6 + 200000000;
    const Triple64 want{planet.position[0], planet.position[1], planet.position[2] - below};
    EXPECT_EQ(*arrival, want);
    EXPECT_EQ(nav.player_at, want);
}

TEST_F(SystemChange, ArrivalBelowALoneStationThroughTheJump) {
    const auto arrival = nav.jump(cache, 2);
    ASSERT_TRUE(arrival.ok()) << arrival.error().text;
    ASSERT_EQ(nav.bodies.size(), 1u);
    ASSERT_EQ(nav.bodies[0].kind, Kind::Station);
    const Triple64& at = nav.bodies[0].position;
    EXPECT_EQ(*arrival, (Triple64{at[0], at[1], at[2] - 80000000}));
    EXPECT_EQ(nav.player_at, *arrival);
}

TEST_F(SystemChange, JumpIntoAnEmptySystem) {
    nav.clock = 7200.0;
    nav.player_at = {1, 2, 3};
    nav.docked = 2;
    nav.target = 1;
    const auto arrival = nav.jump(cache, 1);
    ASSERT_FALSE(arrival.ok());
    EXPECT_EQ(arrival.error().text, "empty system");
    // The system is changed all the same; only the arrival point is missing.
    EXPECT_EQ(nav.system_index, 1u);
    EXPECT_TRUE(nav.bodies.empty());
    EXPECT_EQ(nav.world_epoch, 7200.0);
    EXPECT_FALSE(nav.docked || nav.target);
    EXPECT_EQ(nav.player_at, (Triple64{1, 2, 3}));
}

TEST_F(SystemChange, RegenerationWithAnotherBodyCountIsIgnored) {
    // The same system now laid out without bodies: the count changes from 3 to 0.
    WorldCache emptied = two_handmade_world();
    emptied.systems.dos_u32(kHandmadeList + 4, kEndRow);
    const auto empty_cache = emptied.payloads();

    const std::vector<Body> before = nav.bodies;
    orv_core::npc::NpcShip trader;
    trader.id = 5;
    trader.role = orv_core::npc::Role::Trader;
    trader.state = orv_core::npc::State::Transit;
    trader.position = nav.bodies[1].position;
    trader.anchor = {7, 7, 7};
    nav.ships = {trader};
    nav.frame = 1;

    nav.advance(empty_cache, 3600.0);
    EXPECT_EQ(nav.generated_at, 3600.0);
    EXPECT_EQ(nav.bodies, before);
    EXPECT_EQ(nav.ships[0].position, trader.position);
    EXPECT_EQ(nav.ships[0].anchor, trader.anchor);
    EXPECT_EQ(nav.drift, (Triple64{0, 0, 0}));

    // The same step with the whole layout moves them.
    nav.advance(cache, 3600.0);
    EXPECT_EQ(nav.generated_at, 7200.0);
    EXPECT_NE(nav.bodies[1].position, before[1].position);
    EXPECT_NE(nav.ships[0].position, trader.position);
    EXPECT_NE(nav.drift, (Triple64{0, 0, 0}));
}

}  // namespace
