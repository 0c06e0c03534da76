// Ship construction from a hull description, the laser and equipment draws, and the
// translation between the mission scripts' AI codes and behaviour states.
#include "orv_core/npc/construction.hpp"

#include "orv_core/npc/spawn_tables.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <set>

namespace orv_core::npc {
namespace {

using Target = NpcShip::ScriptTarget;
const Target kPlayer{Target::Kind::Player, 0};
const Target kNoTarget{};
Target ship_target(std::uint32_t id) { return {Target::Kind::Ship, id}; }

// A ship in Transit somewhere, with a target, a leader and a formation of its own.
NpcShip busy_ship() {
    // The fields hold values that differ from each other and from the ship id 4 used as a target
    // below, so a test can tell a field that was overwritten from one that was cleared or left
    // alone.
    NpcShip s;
    s.id = 3;
    s.position = {100, 200, 300};
    s.anchor = {1, 2, 3};
    s.orbit_radius = 5000;
    s.npc_target = 9;
    s.leader = 8;
    s.formation = {4, 5, 6};
    return s;
}

// Each code starts from a new busy_ship(), so a state left by the previous code cannot hide a
// mistake. An unmapped code such as 16 must leave the ship equal to an untouched one, which covers
// the target, leader and formation as well as the state. Code 28 is unmapped here although
// ai_state() answers it for a dead ship: it can be read but not set.
TEST(AiCodes, CodeToState) {
    // Every code 0..40: the state it sets, or none for an unmapped code.
    constexpr std::optional<State> kWant[41] = {
        State::Transit, State::Attack, State::Attack, State::Pass, State::Attack, State::Attack, State::Hold,
        State::Depart, State::Transit, State::Trading, State::Escort, State::Escort, State::Evade, State::Hold,
        State::Hold, State::Hold, std::nullopt, State::Jump, State::Jump, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, State::Hold, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, State::Flee, std::nullopt, State::Launch, State::Docked, State::Launch, std::nullopt,
        State::Approach, State::Docked, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
    };
    for (std::uint8_t code = 0; code <= 40; ++code) {
        NpcShip s = busy_ship();
        s.set_ai(code, ship_target(4));
        if (kWant[code]) {
            EXPECT_EQ(s.state, *kWant[code]) << int(code);
            EXPECT_EQ(s.ai_code, code);
            EXPECT_EQ(s.ai_state(), code) << int(code);  // it stands for the state it set
        } else {
            EXPECT_EQ(s, busy_ship()) << int(code);  // nothing, not even ai_code
        }
    }
    // 255 is the largest code the argument can hold and lies far beyond the table, so it must be
    // ignored like the gaps inside it.
    NpcShip s = busy_ship();
    s.set_ai(255, kPlayer);
    EXPECT_EQ(s, busy_ship());
}

// The code decides which field the target reaches. Attack, pass and trade codes write npc_target,
// escort codes write leader, and a depart code writes neither. An attack or pass without a ship to
// aim at makes the ship hostile and clears npc_target.
TEST(AiCodes, TargetRules) {
    struct Case {
        const char* what;
        std::uint8_t code;
        Target target;
        bool hostile;
        std::optional<std::uint32_t> npc_target, leader;
        Triple64 formation;
    };
    // The "nothing" rows show where a missing target differs from the player. Trading with the
    // player clears npc_target, while trading with nothing keeps 9. Escorting the player clears
    // the leader and zeroes the formation, while escorting nothing keeps both. Escorting ship 4
    // changes the leader from 8 to 4 but leaves the formation offset as it was.
    const Case kCases[] = {
        {"attack a ship", 1, ship_target(4), false, 4, 8, {4, 5, 6}},
        {"attack the player", 1, kPlayer, true, std::nullopt, 8, {4, 5, 6}},
        {"attack nothing", 2, kNoTarget, true, std::nullopt, 8, {4, 5, 6}},
        {"pass the player", 3, kPlayer, true, std::nullopt, 8, {4, 5, 6}},
        {"trade with a ship", 9, ship_target(4), false, 4, 8, {4, 5, 6}},
        {"trade with the player", 9, kPlayer, false, std::nullopt, 8, {4, 5, 6}},
        {"trade with nothing", 9, kNoTarget, false, 9, 8, {4, 5, 6}},
        {"escort a ship", 10, ship_target(4), false, 9, 4, {4, 5, 6}},
        {"escort the player", 11, kPlayer, false, 9, std::nullopt, {0, 0, 0}},
        {"escort nothing", 10, kNoTarget, false, 9, 8, {4, 5, 6}},
        {"depart ignores the target", 7, kPlayer, false, 9, 8, {4, 5, 6}},
    };
    for (const Case& c : kCases) {
        NpcShip s = busy_ship();
        s.set_ai(c.code, c.target);
        EXPECT_EQ(s.hostile, c.hostile) << c.what;
        EXPECT_EQ(s.npc_target, c.npc_target) << c.what;
        EXPECT_EQ(s.leader, c.leader) << c.what;
        EXPECT_EQ(s.formation, c.formation) << c.what;
        // The anchor and orbit radius stay put for all of these codes; the Hold code 23 in the
        // next test is one that does rewrite them.
        EXPECT_EQ(s.anchor, (Triple64{1, 2, 3})) << c.what;
        EXPECT_EQ(s.orbit_radius, 5000) << c.what;
    }
}

// ai_state() prefers the stored code, but only while that code still belongs to the current state.
// Several codes can set one state, so the stored code keeps the distinction that the state alone
// would lose: 23 and 6 are both Hold.
TEST(AiCodes, HoldAndAnswers) {
    NpcShip s = busy_ship();
    s.set_ai(23, kNoTarget);
    EXPECT_EQ(s.state, State::Hold);
    EXPECT_EQ(s.anchor, s.position);  // holds where it is
    EXPECT_EQ(s.orbit_radius, 0);
    EXPECT_EQ(s.ai_state(), 23);
    s.state = State::Attack;  // the tick moves it on; the code stays
    EXPECT_EQ(s.ai_code, 23);
    // 23 belongs to Hold, so once the state is Attack it no longer counts and the default for
    // Attack, 1, is answered. The stored code itself is not changed by the question.
    EXPECT_EQ(s.ai_state(), 1);

    // Without a stored code each state answers its default.
    struct Row {
        State state;
        std::uint8_t code;
    };
    // These answers are not a reversible map: Transit and Escaped both give 0, so a state cannot
    // be recovered from its code alone.
    constexpr Row kDefaults[] = {
        {State::Transit, 0}, {State::Trading, 9}, {State::Approach, 35}, {State::Docked, 32}, {State::Launch, 31},
        {State::Depart, 7},  {State::Hold, 6},    {State::Escort, 10},   {State::Attack, 1},  {State::Pass, 3},
        {State::Evade, 12},  {State::Flee, 29},   {State::Jump, 17},     {State::Dead, 28},   {State::Escaped, 0},
    };
    for (const Row& r : kDefaults) {
        NpcShip ship;
        ship.state = r.state;
        EXPECT_EQ(ship.ai_state(), r.code) << int(r.code);
        // Of the states in the table only Hold may answer 23; the others must fall back to the
        // same default as with no stored code.
        ship.ai_code = 23;  // a code of another state
        EXPECT_EQ(ship.ai_state(), r.state == State::Hold ? 23 : r.code);
    }
    NpcShip dead;
    dead.state = State::Dead;
    // Code 1 stands for Attack, so a ship killed while attacking answers 28 and not the order it
    // last received.
    dead.ai_code = 1;
    EXPECT_EQ(dead.ai_state(), 28);
    dead.state = State::Escaped;
    dead.ai_code = 0;  // 0 stands for Transit, not Escaped
    EXPECT_EQ(dead.ai_state(), 0);
}

// The word 1 means the player, and 16 to 4095 mean a ship whose id is the word less 16, so 4095
// gives 4095 - 16 = 4079. The rows on either side of that range, 15 and 4096, and also 0 and -1,
// give no target, with the ship id left at 0.
TEST(AiCodes, ScriptTargetWord) {
    struct Row {
        std::int32_t word;
        Target::Kind kind;
        std::uint32_t ship;
    };
    constexpr Row kRows[] = {{1, Target::Kind::Player, 0}, {16, Target::Kind::Ship, 0}, {4095, Target::Kind::Ship, 4079},
                             {4096, Target::Kind::None, 0}, {15, Target::Kind::None, 0},  {0, Target::Kind::None, 0},
                             {-1, Target::Kind::None, 0}};
    for (const Row& r : kRows) {
        const Target t = Target::from_word(r.word);
        EXPECT_EQ(t.kind, r.kind) << r.word;
        EXPECT_EQ(t.ship, r.ship) << r.word;
    }
}

// The generator is compared after each call because a draw too many would shift every later draw
// of the ship being built. These five roles have a fixed answer and must leave it untouched.
TEST(ShipConstruction, LaserByRole) {
    ships::ShipSpec spec = orv_test::npc::ship_spec();
    struct Row {
        Role role;
        std::optional<std::uint8_t> code;
    };
    constexpr Row kRows[] = {{Role::Trader, std::nullopt}, {Role::Shuttle, std::nullopt}, {Role::Police, 0x91},
                             {Role::Pirate, 0x88},         {Role::Military, 0x91}};
    for (const Row& r : kRows) {
        RandomState rng{1, 2};
        EXPECT_EQ(laser_code(r.role, spec, rng), r.code);
        EXPECT_EQ(rng, (RandomState{1, 2}));  // no draw
    }
    // Without a mount: nothing for every role, and no draw.
    for (std::int8_t mount : {0, -1}) {
        spec.laser_mount = mount;
        // The bound comes from role_names(), so this also covers roles missing from the rows
        // above, among them Videveze, which does draw when a mount is present. The cast relies on
        // the roles being numbered from 0 without gaps.
        for (std::size_t role = 0; role < role_names().size(); ++role) {
            RandomState rng{1, 2};
            EXPECT_EQ(laser_code(static_cast<Role>(role), spec, rng), std::nullopt);
            EXPECT_EQ(rng, (RandomState{1, 2}));
        }
    }
}

// This role's laser depends on a random product of the hold's capacity. The two capacities are
// chosen so that the whole range of the draw falls on one side of the grade's limit, which makes
// the answer the same for every seed.
TEST(ShipConstruction, VidevezeLaserByCapacity) {
    // (178 + 0..50) x capacity: at most 228 for capacity 1 (no grade), 356..456 for 2.
    ships::ShipSpec spec = orv_test::npc::ship_spec();
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        for (auto [capacity, want] : {std::pair<std::uint16_t, std::optional<std::uint8_t>>{1, std::nullopt},
                                      {2, 0x88}}) {
            spec.capacity = capacity;
            RandomState rng{seed * 0x9E3779B9u, seed};
            RandomState copy = rng;
            EXPECT_EQ(laser_code(Role::Videveze, spec, rng), want) << seed;
            // The draw is made for capacity 1 as well, although no laser comes of it, so the
            // generator ends in the same place whatever the result.
            copy.pick_step();
            EXPECT_EQ(rng, copy);  // one draw
        }
    }
}

// Equipment is checked by replaying the expected draws on a copy of the generator and comparing
// both at the end. That catches a skipped or added draw even where the fitted equipment happens to
// be the same.
TEST(ShipConstruction, EquipmentDraws) {
    ships::ShipSpec spec = orv_test::npc::ship_spec();
    spec.missile_mountings = 0;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        // No mountings: no count draw, but the code draw all the same, then the last one.
        RandomState rng{seed, ~seed};
        RandomState replay = rng;
        const std::uint16_t ecm = replay.pick_step();
        replay.pick_step();  // the missile code
        replay.pick_step();  // the rare equipment
        const Equipment e = fit_equipment(spec, Role::Trader, false, 0, rng);
        EXPECT_EQ(rng, replay) << seed;
        EXPECT_EQ(e.pylons, (std::array<std::uint8_t, 10>{}));
        // The first draw splits the 16-bit range at 0x4000 and 0xC000: the lowest quarter adds
        // nothing to the base word 0x40000000, the middle half adds 0x00080000 and the top quarter
        // adds 0x00800000. A draw of 0xBFFF still belongs to the middle.
        const std::uint32_t want_ecm = ecm >= 0xC000 ? 0x40800000u : ecm >= 0x4000 ? 0x40080000u : 0x40000000u;
        // The bit 0x04000000 is masked out, so its value is left open here while all the other
        // bits are pinned.
        EXPECT_EQ(e.general & ~0x04000000u, want_ecm) << seed;
    }
    // Police never make the last draw; a hold of one tonne makes no ECM draw.
    spec.capacity = 1;
    RandomState rng{5, 6};
    RandomState replay = rng;
    // The missile code is the one draw left: the hold rules out the ECM draw, zero mountings rule
    // out the count, and the role rules out the last one.
    replay.pick_step();
    EXPECT_EQ(fit_equipment(spec, Role::Police, false, 0, rng).general, 0x40000000u);
    EXPECT_EQ(rng, replay);

    // A laser heavier than the hold leaves nothing free: no ECM, no missiles, no last
    // draw (a 16-bit count would wrap to 65,534 tonnes and fit them all).
    spec.capacity = 1;
    // With mountings present the missile count is drawn again, so this case expects two draws
    // where the Police case above had one. Both are made although there is no room for a missile.
    spec.missile_mountings = 8;
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        RandomState heavy{seed * 0x9E3779B9u, seed};
        RandomState heavy_replay = heavy;
        heavy_replay.pick_step();  // the missile count
        heavy_replay.pick_step();  // the missile code
        // The laser 0x91 takes three tonnes of a one-tonne hold. The free space is 1 - 3 = -2,
        // which must be treated as none; kept in 16 unsigned bits it would read 65,534.
        const Equipment e = fit_equipment(spec, Role::Pirate, true, 0x91, heavy);
        EXPECT_EQ(e.general, 0x40000000u);
        EXPECT_EQ(e.pylons, (std::array<std::uint8_t, 10>{}));
        EXPECT_EQ(heavy, heavy_replay);
    }
}

TEST(ShipConstruction, MissilesFillThePylons) {
    ships::ShipSpec spec = orv_test::npc::ship_spec();
    spec.missile_mountings = 20;  // counted as 8: up to 8 missiles
    std::size_t most = 0;
    for (std::uint32_t seed = 0; seed < 500; ++seed) {
        RandomState rng{seed, seed * 7};
        const Equipment e = fit_equipment(spec, Role::Pirate, true, 0x88, rng);
        // A pylon byte of 0 is an empty pylon, so the count of nonzero bytes is the number of
        // missiles. The two loops below then require them to sit together from pylon 0 upward, all
        // with the same code.
        const auto filled = static_cast<std::size_t>(std::count_if(e.pylons.begin(), e.pylons.end(), [](auto c) { return c; }));
        most = std::max(most, filled);
        for (std::size_t i = 0; i < filled; ++i) EXPECT_EQ(e.pylons[i], e.pylons[0]);
        for (std::size_t i = filled; i < 10; ++i) EXPECT_EQ(e.pylons[i], 0);
    }
    // An exact 8 checks two things at once: the cap is never passed, although there are ten pylons
    // and 20 mountings, and it is reached at least once in 500 seeds.
    EXPECT_EQ(most, 8u);
}

TEST(ShipConstruction, NewShipFields) {
    const ships::ShipSpec spec = orv_test::npc::ship_spec();
    // Mind the names: create() consumes `replay`, while `rng` is stepped by hand below to find the
    // values that create() should have used.
    RandomState rng{0x1234, 0x5678};
    RandomState replay = rng;
    const NpcShip s = NpcShip::create(spec, Role::Trader, {1, 2, 3}, {4, 5, 6}, replay);

    // The draws in their order: two, the equipment's (ECM, count, code, rare), one.
    const std::uint16_t s1 = rng.pick_step();
    const std::uint16_t s2 = rng.pick_step();
    // The equipment is fitted by the same function that create() is expected to match, so this
    // test depends on where those draws fall and not on how many there are.
    const Equipment e = fit_equipment(spec, Role::Trader, false, 0, rng);
    const std::uint16_t s3 = rng.pick_step();
    EXPECT_EQ(replay, rng);

    EXPECT_EQ(s.id, 0u);
    EXPECT_EQ(s.model, 30u);
    EXPECT_EQ(s.name, "Tolvu");
    EXPECT_EQ(s.type_name, "Tolvu");
    EXPECT_EQ(s.position, (Triple64{1, 2, 3}));
    EXPECT_EQ(s.anchor, (Triple64{4, 5, 6}));
    EXPECT_EQ(s.forward, (Vector{0, 0, 1}));
    EXPECT_EQ(s.up, (Vector{0, 1, 0}));
    // The hull is four times the mass of 100, which gives the 400 here; hull_per_mille() later
    // measures against the same product.
    EXPECT_EQ(s.damage, (laser::DamageState{0x80, 0x80, 400, 100}));
    EXPECT_EQ(s.shield_strength, 0x120);
    EXPECT_EQ(s.rating, 12);
    EXPECT_EQ(s.cargo, 100);
    EXPECT_EQ(s.state, State::Hold);
    EXPECT_FALSE(s.hostile);
    // The draw is scaled to less than 1,000,000 by a multiply and a shift: the largest, 65,535,
    // adds 999,984. The product needs 64 bits, since 65,535 x 1,000,000 does not fit in 32.
    EXPECT_EQ(s.orbit_radius, 2500000.0 + ((std::uint64_t{s2} * 1000000) >> 16));
    // The 16-bit draw is a fraction of a full turn, so 0x4000 gives a quarter turn, and the phase
    // stays below two pi.
    EXPECT_DOUBLE_EQ(s.phase, s1 / 65536.0 * 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(s.max_speed, 2840.0);  // 71 x 4,000 / 100
    EXPECT_DOUBLE_EQ(s.accel, 2840.0 / 3);
    EXPECT_EQ(s.turn_rate, 1.2);
    EXPECT_EQ(s.limits, spec.limits);
    EXPECT_EQ(s.motion.model, 30u);
    EXPECT_EQ(s.motion.drift, 60);
    EXPECT_EQ(s.laser, std::nullopt);
    EXPECT_EQ(s.guns, (laser::State{0, 0, 64u << 24}));
    EXPECT_EQ(s.general, e.general);
    EXPECT_EQ(s.pylons, e.pylons);
    // The missile generator is seeded wholly from the last draw, so two ships whose earlier draws
    // stay in step receive the same one.
    EXPECT_EQ(s.missile_rng, (RandomState{s3, (std::uint32_t{s3} << 13) ^ 0x456789ABu}));
    EXPECT_EQ(s.think_tics, 49710u);
    EXPECT_EQ(s.bounty, 0u);
    EXPECT_EQ(s.class_flags, 0x81);
    EXPECT_EQ(s.drive, 3);
    EXPECT_EQ(s.collision_radius, 900);
    EXPECT_EQ(s.hull_per_mille(), 1000u);
    EXPECT_EQ(s.shield_percent(), 100u);
}

// A Pirate draws once more than the Trader above, after the draw that seeds missile_rng. Placed
// any earlier, the bounty would shift the draws behind it.
TEST(ShipConstruction, PirateBountyIsTheLastDraw) {
    const ships::ShipSpec spec = orv_test::npc::ship_spec();
    std::set<std::uint32_t> seen;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        RandomState rng{seed * 0x9E3779B9u, seed * 0x85EBCA6Bu + 1};
        const NpcShip s = NpcShip::create(spec, Role::Pirate, {}, {}, rng);
        EXPECT_EQ(s.state, State::Attack);
        EXPECT_TRUE(s.hostile);
        EXPECT_EQ(s.laser, 0x88);
        // Replay all but the last draw, then read the bounty from it.
        RandomState replay{seed * 0x9E3779B9u, seed * 0x85EBCA6Bu + 1};
        replay.pick_step();
        replay.pick_step();
        (void)fit_equipment(spec, Role::Pirate, true, 0x88, replay);
        replay.pick_step();
        // The top four bits of the 16-bit draw pick the row. Draws below 0xC000 give rows 0 to 11
        // and no bounty, so about three Pirates in four carry none; 0xC000 gives row 12 and 50,
        // and 0xF000 gives row 15 and 150.
        const std::uint32_t code = (replay.pick_step() >> 12) & 15;
        constexpr std::uint32_t kBounty[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 100, 125, 150};
        EXPECT_EQ(s.bounty, kBounty[code]) << seed;
        EXPECT_EQ(rng, replay);
        seen.insert(s.bounty);
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 50, 100, 125, 150}));
}

TEST(ShipConstruction, HullLimits) {
    struct Row {
        std::uint16_t mass;
        std::int16_t thrust;
        std::uint32_t model;
        std::uint16_t hull;
        std::uint32_t per_mille;
        double max_speed, turn_rate;
    };
    // The speed is 71 x thrust / mass held between 2,000 and 80,000: a mass of 16,384 works out
    // near 17 and is raised, while 71 x 30,000 / 10 = 213,000 is lowered. The hull of 16,384 x 4 =
    // 65,536 is cut to 65,535, hence 999 per mille. A mass of 0 must give 0 per mille without a
    // division by zero. The turn rate depends on the model, stepping down between 52 and 53 and
    // again between 58 and 59.
    const Row kRows[] = {
        {16384, 4000, 52, 65535, 999, 2000, 1.2},         // the hull word held to 16 bits
        {16383, 4000, 53, 65532, 1000, 2000, 0.6},
        {100, 0, 58, 400, 1000, 2000, 0.6},               // no thrust: the least top speed
        {100, -5, 59, 400, 1000, 2000, 0.3},
        {0, 4000, 70, 0, 0, 80000, 0.3},                  // a mass of 0 counts 1 for the speed
        {10, 30000, 30, 40, 1000, 80000, 1.2},
    };
    for (const Row& r : kRows) {
        ships::ShipSpec spec = orv_test::npc::ship_spec();
        spec.mass = r.mass;
        spec.thrust = r.thrust;
        spec.model = r.model;
        RandomState rng{1, 1};
        const NpcShip s = NpcShip::create(spec, Role::Police, {}, {}, rng);
        EXPECT_EQ(s.damage.hull, r.hull) << r.mass;
        EXPECT_EQ(s.hull_per_mille(), r.per_mille) << r.mass;
        EXPECT_EQ(s.max_speed, r.max_speed) << r.mass;
        EXPECT_EQ(s.accel, r.max_speed / 3) << r.mass;
        EXPECT_EQ(s.turn_rate, r.turn_rate) << r.model;
    }
}

TEST(ShipConstruction, PirateAndTraderShareTheirDraws) {
    // A Pirate's laser weighs one tonne: with 100 tonnes it changes no equipment draw and
    // the two ships share missile_rng; with 2 tonnes the Pirate has no room for the ECM
    // draw and the generator parts ways.
    for (auto [capacity, same_rng] : {std::pair<std::uint16_t, bool>{100, true}, {2, false}}) {
        ships::ShipSpec spec = orv_test::npc::ship_spec();
        spec.capacity = capacity;
        // Without mountings there is no missile count draw, which leaves the ECM draw as the point
        // where the two ships can differ.
        spec.missile_mountings = 0;
        RandomState a{0xC0FFEE, 0x1234567};
        RandomState b = a;
        const NpcShip pirate = NpcShip::create(spec, Role::Pirate, {}, {}, a);
        const NpcShip trader = NpcShip::create(spec, Role::Trader, {}, {}, b);
        // Orbit and phase come from the first two draws, made before the equipment, so they agree
        // even with the small hold. There the Pirate's laser leaves one of the two tonnes free,
        // and one tonne is too little for an ECM draw.
        EXPECT_EQ(pirate.orbit_radius, trader.orbit_radius);
        EXPECT_EQ(pirate.phase, trader.phase);
        EXPECT_EQ(pirate.missile_rng == trader.missile_rng, same_rng) << capacity;
    }
}

TEST(ShipConstruction, SmallOperations) {
    NpcShip s;
    spawn::Outfit outfit;
    outfit.laser = 0;
    outfit.equipment = 0x40080000;
    outfit.drive = 4;
    outfit.fuel = 12;
    // The outfit lists eleven missiles but a ship has ten pylons: the first entry, 9, goes to no
    // pylon and the other ten fill them in order.
    outfit.missiles = {9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    s.laser = 0x91;
    s.apply_outfit(outfit);
    // In an outfit a laser of 0 means none, and it must remove the laser the ship already has.
    EXPECT_EQ(s.laser, std::nullopt);
    EXPECT_EQ(s.general, 0x40080000u);
    EXPECT_EQ(s.drive, 4);
    EXPECT_EQ(s.cargo_fuel, 12);
    EXPECT_EQ(s.pylons, (std::array<std::uint8_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
    outfit.laser = 0xA9;
    s.apply_outfit(outfit);
    EXPECT_EQ(s.laser, 0xA9);

    s.up = {0, 1, 0};
    s.forward = {0, 0, 1};
    // The axes are side, up and forward, with the side being up x forward: (0,1,0) x (0,0,1) =
    // (1,0,0).
    EXPECT_EQ(s.axes(), (Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    // Parallel vectors have a cross product of zero, which has no direction, so the side falls
    // back to (1,0,0).
    s.up = {0, 0, 2};  // parallel to forward
    EXPECT_EQ(s.axes()[0], (Vector{1, 0, 0}));
    s.up = {0, 2, 0};
    s.forward = {2, 0, 0};
    EXPECT_EQ(s.axes()[0], (Vector{0, 0, -1}));  // normalised, up and forward as stored
    EXPECT_EQ(s.axes()[1], (Vector{0, 2, 0}));

    // With both maxima at zero the two ratios must answer 0 and not divide by zero.
    s.damage = {0, 0, 0, 0};
    EXPECT_EQ(s.hull_per_mille(), 0u);
    EXPECT_EQ(s.shield_percent(), 0u);
    // The shield is 33 of 100. The hull is 7 of 3 x 4 = 12, which is 583.3 per mille and is
    // rounded down.
    s.damage = {33, 100, 7, 3};
    EXPECT_EQ(s.shield_percent(), 33u);
    EXPECT_EQ(s.hull_per_mille(), 583u);
}

}  // namespace
}  // namespace orv_core::npc
