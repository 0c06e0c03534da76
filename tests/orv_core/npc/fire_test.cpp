// Laser fire of non-player ships at the player and at other ships: who may fire, the
// player's cube held to a half size of 8,000, the shot mark, and the three hits an
// attacker counts in one pass.
#include "orv_core/npc/npc.hpp"

#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

namespace orv_core::npc {
namespace {

using orv_test::npc::ship_in;

// The flight tests show fly counting a 0.02 second step as 994 tics, so this is one such frame.
constexpr std::uint32_t kFrame = 994;
constexpr Triple64 kAhead{0, 0, 20000};

// A pirate that nothing holds back: hostile, armed, reloaded, cold and with energy to spare. Each
// test then takes away or changes just what it is about, so a refusal can be put down to that one
// change.
NpcShip gunner(State state = State::Attack) {
    NpcShip s = ship_in(state, Role::Pirate);
    s.hostile = true;
    s.laser = 0x88;
    s.guns = {.refire = 0, .heat = 0, .energy = 1000000};
    return s;
}

TEST(NpcFire, WhoMayFireAtThePlayer) {
    struct Case {
        const char* name;
        State state;
        bool hostile, laser, limits;
        std::uint8_t phase;
        bool fires;
    };
    // The target lies dead ahead, so whoever fires also hits, and one flag serves for both the
    // report and the shot mark. Setting limits makes the ship a DOS flier, for which the attack
    // phase matters too: Attack in phase 1 holds fire, Pass in phase 2 shoots.
    constexpr Case kCases[] = {
        {"hostile in Attack", State::Attack, true, true, false, 0, true},
        {"not hostile", State::Attack, false, true, false, 0, false},
        {"no laser", State::Attack, true, false, false, 0, false},
        {"Trading", State::Trading, true, true, false, 0, false},
        {"Evade", State::Evade, true, true, false, 0, false},
        {"Jump", State::Jump, true, true, false, 0, false},
        {"Dead", State::Dead, true, true, false, 0, false},
        {"DOS attacker off its run", State::Attack, true, true, true, 1, false},
        {"DOS attacker on its run", State::Pass, true, true, true, 2, true},
        {"DOS flier in Hold", State::Hold, true, true, true, 0, true},
    };
    for (const Case& c : kCases) {
        NpcShip s = gunner(c.state);
        s.hostile = c.hostile;
        if (!c.laser) s.laser.reset();
        if (c.limits) s.limits = thrust::Limits{};
        s.attack_phase = c.phase;
        const auto hit = s.fire(kFrame, kAhead, 1000);
        EXPECT_EQ(hit.has_value(), c.fires) << c.name;
        EXPECT_EQ(s.shot.has_value(), c.fires) << c.name;
    }
}

TEST(NpcFire, HitReportAndShotMark) {
    NpcShip s = gunner();
    const auto hit = s.fire(kFrame, kAhead, 1200);
    ASSERT_TRUE(hit);
    // The near face of the cube stands at 20,000 - 1,200 = 18,800. The 50 is the power of a type 1
    // pulse, the type held in code 0x88.
    EXPECT_EQ(*hit, (LaserHit{"Tolvu 9", {0, 0, 18800}, 18800, 9, 50, false, 0x88}));
    // The mark's length is the distance in steps of 128, rounded down: 18,800 / 128 = 146.9, so
    // 146.
    EXPECT_EQ(s.shot, (ShotMark{0x88, 146, ShotMark::kShown}));

    // Reloading: refused, the mark stays as it was.
    EXPECT_FALSE(s.fire(kFrame, kAhead, 1200));
    EXPECT_EQ(s.shot, (ShotMark{0x88, 146, ShotMark::kShown}));

    // A miss draws a mark of 65,535.
    NpcShip m = gunner();
    EXPECT_FALSE(m.fire(kFrame, {50000, 0, 20000}, 1200));
    EXPECT_EQ(m.shot->length, ShotMark::kMiss);
}

TEST(NpcFire, ThePlayersCubeIsHeldToHalfSize8000) {
    const Triple64 beside{8500, 0, 20000};  // the nose passes 8,500 from its centre
    NpcShip s = gunner();
    // Held to 8,000, the cube spans x from 500 to 16,500 and the shot along x = 0 goes by it.
    EXPECT_FALSE(s.fire(kFrame, beside, 9000));
    NpcShip t = gunner();
    // fire_at takes the half size as given: 9,000 spans x from -500 to 17,500, and the same shot
    // hits.
    EXPECT_TRUE(t.fire_at(kFrame, beside, 9000));
}

TEST(NpcFire, AnAttackerCountsThreeHitsAPass) {
    NpcShip s = gunner();
    s.limits = thrust::Limits{};
    s.attack_phase = 2;
    for (int i = 0; i < 3; ++i) {
        // The shot before left the laser reloading, which would refuse this one and hide the hit
        // count.
        s.guns.refire = 0;
        EXPECT_TRUE(s.fire(kFrame, kAhead, 1200)) << i;
    }
    EXPECT_EQ(s.pass_hits, 3);
    s.guns.refire = 0;
    // Clearing the old mark proves that the one found below comes from the fourth shot, which
    // draws a mark but reports no hit.
    s.shot.reset();
    EXPECT_FALSE(s.fire(kFrame, kAhead, 1200));
    EXPECT_TRUE(s.shot);  // it still fired
    EXPECT_EQ(s.pass_hits, 3);
}

TEST(NpcFire, FireAtAnotherShip) {
    struct Case {
        State state;
        bool hostile;
        bool fires;
    };
    // Against another ship hostility isn't asked for: peaceful Trading and Jump ships fire, though
    // fire refuses both states against the player even when hostile. Evade and Escaped still
    // refuse, hostile or not.
    constexpr Case kCases[] = {
        {State::Trading, false, true},
        {State::Jump, false, true},
        {State::Evade, true, false},
        {State::Escaped, true, false},
    };
    for (const Case c : kCases) {
        NpcShip s = gunner(c.state);
        s.hostile = c.hostile;
        s.npc_target = 4;
        EXPECT_EQ(s.fire_at(kFrame, kAhead, 1200).has_value(), c.fires) << static_cast<int>(c.state);
    }
}

}  // namespace
}  // namespace orv_core::npc
