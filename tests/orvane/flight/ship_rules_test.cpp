/*
 * Checks the rules of a Flight record through tables of cases: damage to shields, hull and
 * systems, fuel, cargo slots, thrust limits, and what passing seconds do. A typical test builds a
 * record with fitted(), calls one method and compares the result and the fields it writes. Shields
 * and hull are pairs of current value and maximum, and the drive class in combat.drive and
 * loadout.drive has to agree. The record carries its own random words, so tests step a copy by
 * hand: the number and order of draws belong to the rules.
 */
#include "orvane/flight/flight.hpp"

#include "orv_core/world/collision.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

namespace orvane::flight {
namespace {

using damage::SystemEvent;
using damage::SystemEventKind;
using orv_test::player::fitted;
using orv_test::player::Fitting;
using Limits = std::array<std::int16_t, 6>;

// Energy that one unit of hydrogen puts in the tank. A class 3 tank holds two of them, 0x40000000.
constexpr std::uint32_t kUnit = 0x20000000;
// Mask of one item in loadout.general and damage.equipment. The bit number is also the index an
// equipment event reports. n must stay below 32, as a larger shift is undefined.
constexpr std::uint32_t bit(std::uint32_t n) { return 1u << n; }

// take_damage() spends a hit on the shields first and the rest on the hull: 100 against shields of
// 60 leaves 40, and 200 - 40 = 160. The result pairs a code with the hull left: 0 when the shields
// took it all, 1 when the hull was reached and survives, 2 when it is gone. A hit equal to the
// shields, 60 on 60, still counts as held; one equal to shields plus hull, 260, destroys.
TEST(ShipRules, Hits) {
    struct Case {
        const char* label;
        std::array<std::uint16_t, 2> shields, hull;
        std::uint8_t generators;
        std::uint16_t mass;
        std::uint32_t amount;
        HitResult want;
        std::array<std::uint16_t, 2> want_shields, want_hull;
    };
    // Missing maxima are filled in before the hit counts. Three generators give 3 x 64 = 192, less
    // 10 is 182. A hull maximum of 0 becomes 4 x mass, held to 65,535: mass 16,383 gives 65,532,
    // 16,384 is capped, and mass 0 gives 4. A current value above its maximum is cut first, so
    // shields of 90 over 64 absorb just 64. A hit capped at 65,535 loses 100 to the shields, and
    // the other 65,435 leave a hull of 65,535 at 100.
    const Case cases[] = {
        {"into the hull", {60, 64}, {200, 200}, 0, 50, 100, {1, 160}, {0, 64}, {160, 200}},
        {"through the hull", {60, 64}, {200, 200}, 0, 50, 300, {2, 0}, {0, 64}, {0, 200}},
        {"exactly shields and hull", {60, 64}, {200, 200}, 0, 50, 260, {2, 0}, {0, 64}, {0, 200}},
        {"the shields hold", {60, 64}, {200, 200}, 0, 50, 60, {0, 200}, {0, 64}, {200, 200}},
        {"first hit fills the shields", {0, 0}, {200, 200}, 3, 50, 10, {0, 200}, {182, 192}, {200, 200}},
        {"mass 0: a hull of 4", {0, 0}, {0, 0}, 0, 0, 1, {1, 3}, {0, 0}, {3, 4}},
        {"mass 20000: a hull of 65535", {0, 0}, {0, 0}, 0, 20000, 1, {1, 65534}, {0, 0}, {65534, 65535}},
        {"mass 16384: a hull of 65535", {0, 0}, {0, 0}, 0, 16384, 35, {1, 65500}, {0, 0}, {65500, 65535}},
        {"mass 16383", {0, 0}, {0, 0}, 0, 16383, 0, {0, 65532}, {0, 0}, {65532, 65532}},
        // Low 16 bits would make these 0 and 1: a crash must not do nothing.
        {"65,536 counts as 65,535", {0, 0}, {200, 200}, 0, 50, 65536, {2, 0}, {0, 0}, {0, 200}},
        {"65,737 counts as 65,535", {100, 100}, {65535, 65535}, 0, 50, 65737, {1, 100}, {0, 100}, {100, 65535}},
        {"current above the maximum", {90, 64}, {250, 200}, 0, 50, 64, {0, 200}, {0, 64}, {200, 200}},
    };
    for (const Case& c : cases) {
        Flight f = fitted({.shield_generators = c.generators, .shields = c.shields, .hull = c.hull});
        EXPECT_EQ(f.take_damage(c.amount, c.mass), c.want) << c.label;
        EXPECT_EQ(f.shields, c.want_shields) << c.label;
        EXPECT_EQ(f.hull, c.want_hull) << c.label;
        EXPECT_EQ(f.hull_display, 30u) << c.label;
    }
}

// take_contact_damage() turns a sweep's 64-bit total into a hit. A total of 0 or less gives code
// 255 with the present hull, and the record must stay as it was, so the display keeps its 7 where
// a hit sets 30.
TEST(ShipRules, ContactDamage) {
    struct Case { std::int64_t total; HitResult want; std::uint32_t want_display; };
    const Case cases[] = {
        {0, {255, 200}, 7},
        {-40, {255, 200}, 7},
        {40, {1, 160}, 30},
        {5'000'000'000, {2, 0}, 30},
    };
    for (const Case& c : cases) {
        Flight f = fitted({.hull = {200, 200}});
        f.hull_display = 7;
        const Flight before = f;
        orv_core::collision::Sweep contact;
        contact.total = c.total;
        EXPECT_EQ(f.take_contact_damage(contact, 50), c.want) << c.total;
        EXPECT_EQ(f.hull_display, c.want_display) << c.total;
        if (c.want.code == 255) {
            EXPECT_EQ(f, before) << c.total;
        }
    }
}

// take_damage_with_systems() packs its result in one word: the hit code in the low byte, the
// struck system's kind in the next, its index from bit 16 up. 0x170001 is code 1, kind 0, index
// 0x17 = 23; a kind byte of 0xFF says that nothing was struck.
TEST(ShipRules, AHitStrikesASystemFromTheRecordsRandomWords) {
    const Flight start = fitted({.general = bit(23), .hull = {200, 200}});

    Flight f = start;
    // Roll 35,436 (an equipment item), thruster index 1, and the first pick finds bit 23.
    EXPECT_EQ(f.take_damage_with_systems(60, 50), 0x170001u);
    EXPECT_EQ(f.hull[0], 140);
    EXPECT_EQ(f.loadout.general, 0u);
    EXPECT_EQ(f.damage.equipment, bit(23));
    EXPECT_EQ(f.random, (orv_core::RandomState{0xFFE642DA, 0xBCDCCF1B}));

    // A small hit draws its chance: 0x8A6C against 10 x 32,768 / 47 = 6,971 misses.
    f = start;
    EXPECT_EQ(f.take_damage_with_systems(10, 50), 0xFF01u);
    orv_core::RandomState once = start.random;
    // 0x8A6C is 35,436, the same first word that the hit of 60 used as its roll. Here it goes to
    // the chance, and the step stays spent although nothing is struck.
    EXPECT_EQ(once.pick_step(), 0x8A6C);
    EXPECT_EQ(f.random, once);
    EXPECT_EQ(f.loadout.general, bit(23));

    // Shields that hold, and a hull that goes, strike nothing and draw nothing.
    for (std::uint32_t amount : {0u, 200u, 1000u}) {
        f = start;
        const std::uint32_t code = amount == 0 ? 0 : 2;
        EXPECT_EQ(f.take_damage_with_systems(amount, 50), code | 0xFF00u) << amount;
        EXPECT_EQ(f.random, start.random) << amount;
    }
}

// The 16-bit roll picks what is struck: up to 7,280 the drive, 7,281 to 21,844 a thruster, from
// 21,845 an equipment item. Within the drive's share, up to 2,183 destroys it (class 0, tank
// emptied) and the rest leaves class 1. A thruster index of 6 is past the last of the six limits
// and strikes nothing.
TEST(ShipRules, SubsystemRolls) {
    const Limits limits{4905, -4905, 4905, -4905, 16350, -4905};
    struct Case {
        const char* label;
        std::uint16_t roll;
        std::uint8_t index;
        Fitting fitting;
        std::optional<SystemEvent> want;
        std::uint8_t want_drive;
        std::uint16_t want_wreck;  // hold slot 30
    };
    // The wreck in slot 30 depends on the drive that was lost: class 7 leaves 246 when damaged and
    // 250 when destroyed, class 3 leaves 21 and 25, class 14 nothing. With no drive fitted the
    // event is still reported, but the class stays 0 and does not rise to 1.
    const Case cases[] = {
        {"21844: a thruster", 21844, 3, {.drive = 7, .thrusters = limits}, SystemEvent{SystemEventKind::ThrusterDamaged, 3}, 7, 0},
        {"21845: an equipment item", 21845, 3, {.general = bit(23), .drive = 7, .thrusters = limits},
         SystemEvent{SystemEventKind::EquipmentDamaged, 23}, 7, 0},
        {"21845 with nothing fitted", 21845, 3, {.drive = 7}, std::nullopt, 7, 0},
        {"7280: class 7 damaged", 7280, 0, {.drive = 7}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 1, 246},
        {"2183: class 7 destroyed", 2183, 0, {.drive = 7, .energy = 500}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 0, 250},
        {"class 3 damaged", 2184, 0, {.drive = 3}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 1, 21},
        {"class 3 destroyed", 0, 0, {.drive = 3}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 0, 25},
        {"no drive to damage", 7280, 0, {}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 0, 0},
        {"class 14 damaged adds nothing", 7280, 0, {.drive = 14}, SystemEvent{SystemEventKind::DriveDamaged, 0}, 1, 0},
        {"7281 without thruster limits", 7281, 0, {.drive = 7}, std::nullopt, 7, 0},
        {"thruster index 6", 10000, 6, {.drive = 7, .thrusters = limits}, std::nullopt, 7, 0},
    };
    for (const Case& c : cases) {
        Flight f = fitted(c.fitting);
        EXPECT_EQ(f.apply_subsystem_roll(c.roll, c.index), c.want) << c.label;
        EXPECT_EQ(f.combat.drive, c.want_drive) << c.label;
        EXPECT_EQ(f.loadout.drive, c.want_drive) << c.label;
        EXPECT_EQ(f.hold[30], c.want_wreck) << c.label;
        if (c.want_drive == 0 && c.fitting.drive != 0) {
            EXPECT_EQ(f.combat.energy, 0u) << c.label;
        }
        if (c.want && c.want->kind == SystemEventKind::ThrusterDamaged) {
            Limits want = limits;
            want[c.index] = 0;
            EXPECT_EQ(f.damage.thrusters, want) << c.label;
        }
    }
}

TEST(ShipRules, EquipmentPicksThatMissKeepTheirSteps) {
    // Bit 13 is never picked: 29 picks miss, and each took one step.
    Flight f = fitted({.general = bit(13)});
    // The roll is passed in, so the picks are the only draws on the record's words. A search that
    // stopped early or took one step more would shift the draws that follow.
    orv_core::RandomState want = f.random;
    for (int i = 0; i < 29; ++i) want.pick_step();
    EXPECT_EQ(f.apply_subsystem_roll(30000, 0), std::nullopt);
    EXPECT_EQ(f.random, want);
    EXPECT_EQ(f.loadout.general, bit(13));
}

TEST(ShipRules, DriveWreckLengthensAnEmptyHold) {
    Flight f = fitted({.drive = 7});
    // With no slots at all there is no slot 30 to write, so the hold has to grow to its full 38
    // slots first.
    f.hold.clear();
    f.apply_subsystem_roll(0, 0);
    ASSERT_EQ(f.hold.size(), 38u);
    EXPECT_EQ(f.hold[30], 250);
    EXPECT_TRUE(f.validate().ok());
}

TEST(ShipRules, MisjumpLeavesAClassOneDrive) {
    struct Case { std::uint8_t drive; std::uint16_t want_wreck; };
    // A misjump sets class 1 whatever was fitted, even from class 0. The wreck can differ from
    // that of a damaging roll: class 7 leaves 246 both ways, but class 3 leaves 8 here and 21
    // there.
    const Case cases[] = {{7, 246}, {3, 8}, {2, 2}, {1, 0}, {0, 0}, {14, 0}, {20, 0}};
    for (const Case& c : cases) {
        Flight f = fitted({.drive = c.drive});
        f.misjump_drive();
        EXPECT_EQ(f.combat.drive, 1) << int{c.drive};
        EXPECT_EQ(f.loadout.drive, 1) << int{c.drive};
        EXPECT_EQ(f.hold[30], c.want_wreck) << int{c.drive};
    }
}

// GCC 12 (-O2 and above) takes the members of the case table it destroys for unset: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(ShipRules, TankDraws) {
    struct Case {
        const char* label;
        Fitting fitting;
        std::size_t hold_size;
        std::uint32_t charge, cost;
        bool want;
        std::uint32_t want_energy;
        std::vector<std::pair<std::size_t, std::uint16_t>> want_cargo;
        std::size_t want_hold_size;
        bool want_failed;
    };
    // charge_shot() stores what is left of the charge it is handed: 100 - 40 = 60. When the cost
    // uses up or exceeds the charge, the tank goes to 0 and, with bit 1 fitted, one unit of
    // hydrogen fills it with kUnit. A return of true is the empty-tank warning.
    const Case cases[] = {
        {"covered", {.drive = 5}, 38, 100, 40, false, 60, {}, 38, false},
        {"exactly 0 refills from slot 19", {.cargo = {{19, 3}}, .general = bit(1), .drive = 5}, 38, 40, 40, false, kUnit,
         {{19, 2}}, 38, true},
        {"class 12 refills from slot 20 into 29", {.cargo = {{20, 1}}, .general = bit(1), .drive = 12}, 21, 0, 1, false,
         kUnit, {{20, 0}, {29, 1}}, 38, true},
        {"a 20-slot hold has no slot 20", {.cargo = {{19, 4}}, .general = bit(1), .drive = 12}, 20, 0, 1, true, 0,
         {{19, 4}}, 20, true},
        {"no automatic refill", {.cargo = {{19, 3}}, .drive = 5}, 38, 10, 40, true, 0, {{19, 3}}, 38, true},
        {"no hydrogen", {.general = bit(1), .drive = 5}, 38, 10, 40, true, 0, {}, 38, true},
    };
    for (const Case& c : cases) {
        Flight f = fitted(c.fitting);
        // Cuts the hold short after fitting. With 21 slots the fuel in slot 20 is in reach, and
        // the hold grows to 38 to take the unit added in slot 29; with 20 slots there is no slot
        // 20, so the draw warns and keeps the length.
        f.hold.resize(c.hold_size);
        f.damage.engine_failed = true;  // a covered draw clears it, a refill leaves it
        EXPECT_EQ(f.charge_shot(c.charge, c.cost), c.want) << c.label;
        EXPECT_EQ(f.combat.energy, c.want_energy) << c.label;
        EXPECT_EQ(f.hold.size(), c.want_hold_size) << c.label;
        for (const auto& [slot, units] : c.want_cargo) EXPECT_EQ(f.hold.at(slot), units) << c.label << " slot " << slot;
        EXPECT_EQ(f.damage.engine_failed, c.want_failed) << c.label;
    }
}
#pragma GCC diagnostic pop

TEST(ShipRules, TheEmptyTankWarnsOnceUntilARefuel) {
    Flight f = fitted({.drive = 3});
    EXPECT_TRUE(f.charge_shot(0, 0));
    // The first call set fuel_empty, which silences this one. Refuelling clears it, so the last
    // draw below, 10 - 10 = 0, warns again.
    EXPECT_FALSE(f.charge_shot(0, 0));
    EXPECT_TRUE(f.damage.fuel_empty);
    f.hold[19] = 1;
    EXPECT_EQ(f.refuel_from_hold(), Refuel::Moved);
    EXPECT_FALSE(f.damage.fuel_empty);
    EXPECT_FALSE(f.damage.engine_failed);
    EXPECT_TRUE(f.charge_shot(10, 10));
}

TEST(ShipRules, ThrustBurnsFuelByMassAndSeconds) {
    // (100 x 5,120) >> 9 = 1,000 a second.
    Flight f = fitted({.drive = 3, .energy = 5000});
    EXPECT_FALSE(f.spend_thrust_energy(2, 100, 5120));
    EXPECT_EQ(f.combat.energy, 3000u);
    EXPECT_TRUE(f.spend_thrust_energy(1, -100, 5120));  // a negative cost wraps: the tank runs dry
    EXPECT_EQ(f.combat.energy, 0u);
    // Adds the three magnitudes: 32,768 + 1 + 1. The magnitude of -32,768 does not fit in 16
    // signed bits, so the values must be widened before the sign is dropped.
    EXPECT_EQ(thrust_sum(-32768, 1, -1), 32770u);
    EXPECT_EQ(thrust_sum(0, 0, 0), 0u);
}

TEST(ShipRules, Refuelling) {
    struct Case {
        const char* label;
        std::uint8_t drive;
        std::uint32_t charge;
        std::vector<std::pair<std::size_t, std::uint16_t>> cargo;
        Refuel want;
        std::uint32_t want_energy;
        std::vector<std::pair<std::size_t, std::uint16_t>> want_cargo;
    };
    // A unit adds 0x20000000 and the sum is held to the capacity: 0x30000000 would reach
    // 0x50000000 and stops at 0x40000000, with the whole unit used. Five percent of a unit is
    // 0x1999999, so a class 3 tank counts as full from 0x3E666667, and 0x3E666666 still takes a
    // unit. Class 9 needs a sum wider than 32 bits: 0xF0000000 + 0x20000000 would wrap to
    // 0x10000000.
    const Case cases[] = {
        {"clamps to the capacity", 3, 0x30000000, {{19, 2}}, Refuel::NowFull, 0x40000000, {{19, 1}}},
        {"within 5% of a unit", 3, 0x3E800000, {{19, 2}}, Refuel::AlreadyFull, 0x3E800000, {{19, 2}}},
        {"just below the margin", 3, 0x3E666666, {{19, 2}}, Refuel::NowFull, 0x40000000, {{19, 1}}},
        {"a unit in", 3, 0, {{19, 2}}, Refuel::Moved, kUnit, {{19, 1}}},
        {"class 0 has no tank", 0, 0, {{19, 2}}, Refuel::AlreadyFull, 0, {{19, 2}}},
        {"class 20 has no tank", 20, 0, {{19, 2}}, Refuel::AlreadyFull, 0, {{19, 2}}},
        {"no hydrogen", 3, 0, {{20, 2}}, Refuel::NoFuel, 0, {{20, 2}}},
        {"class 12 burns slot 20", 12, 0, {{19, 2}, {20, 2}}, Refuel::Moved, kUnit, {{19, 2}, {20, 1}, {29, 1}}},
        {"class 9 past 32 bits", 9, 0xF0000000, {{19, 1}}, Refuel::NowFull, 0xFFFFFFFF, {{19, 0}}},
    };
    for (const Case& c : cases) {
        Flight f = fitted({.cargo = c.cargo, .drive = c.drive, .energy = c.charge});
        // Set beforehand to show that moving fuel clears it and that the other outcomes leave it
        // set.
        f.damage.fuel_empty = true;
        EXPECT_EQ(f.refuel_from_hold(), c.want) << c.label;
        EXPECT_EQ(f.combat.energy, c.want_energy) << c.label;
        for (const auto& [slot, units] : c.want_cargo) EXPECT_EQ(f.hold.at(slot), units) << c.label << " slot " << slot;
        const bool moved = c.want == Refuel::Moved || c.want == Refuel::NowFull;
        EXPECT_EQ(f.damage.fuel_empty, !moved) << c.label;
    }
}

TEST(ShipRules, Scoop) {
    Flight f = orv_test::player::in_flight();
    // The argument acts as a ceiling on the load: 0 takes nothing and leaves the hold without
    // slots, 1 accepts the first unit and refuses a second. Under a ceiling of 100,000 the scoop
    // succeeds, but the 16-bit slot stays at 65,535 and does not wrap to 0.
    EXPECT_FALSE(f.scoop_hydrogen(0));
    EXPECT_TRUE(f.hold.empty());
    EXPECT_TRUE(f.scoop_hydrogen(1));
    ASSERT_EQ(f.hold.size(), 38u);
    EXPECT_EQ(f.hold[19], 1);
    EXPECT_FALSE(f.scoop_hydrogen(1));
    f.hold[19] = 65535;
    EXPECT_TRUE(f.scoop_hydrogen(100'000));
    EXPECT_EQ(f.hold[19], 65535);
}

TEST(ShipRules, Jettison) {
    Flight f = fitted({.cargo = {{4, 2}}});
    EXPECT_TRUE(f.jettison(4));
    EXPECT_EQ(f.hold[4], 1);
    // An empty slot must not wrap below 0, and 38 is one past the last slot of a full hold.
    EXPECT_FALSE(f.jettison(5));
    EXPECT_FALSE(f.jettison(38));
}

// limits() has an order of precedence: a failed engine gives zeros, then limits stored in
// damage.thrusters win over the hull's statistics, and with neither of them fixed defaults apply.
TEST(ShipRules, Limits) {
    const auto stats = orv_test::player::hull(12000, -3000);
    const Limits damaged{0, -4905, 4905, -4905, 16350, -4905};
    Flight f = orv_test::player::in_flight();
    EXPECT_EQ(f.limits(std::nullopt), (Limits{4905, -4905, 4905, -4905, 16350, -4905}));
    // Forward thrust fills just the fifth entry; the other five take the reverse thrust of 3,000,
    // each with its own sign.
    EXPECT_EQ(f.limits(stats), (Limits{3000, -3000, 3000, -3000, 12000, -3000}));
    f.damage.thrusters = damaged;
    EXPECT_EQ(f.limits(stats), damaged);
    f.damage.engine_failed = true;
    EXPECT_EQ(f.limits(stats), Limits{});
}

// Statistics of a 50-tonne hull with thrust 12,000 forward and -3,000 reverse.
orv_core::ships::ShipStats stats50() { return orv_test::player::hull(12000, -3000, 50, {}); }

TEST(ShipRules, PlayerEventsOfNoSecondsDoNothing) {
    Flight f = fitted({.drive = 3, .energy = 100, .hull = {10, 200}});
    f.hull_display = 30;
    const Flight before = f;
    EXPECT_EQ(f.player_events(0, 0, stats50(), 900), PlayerEvents{});
    EXPECT_EQ(f, before);
}

TEST(ShipRules, TheFirstSecondStartsAServicePeriod) {
    Flight f = fitted({.drive = 3, .energy = kUnit});
    const PlayerEvents out = f.player_events(1, 0, stats50(), 0);
    EXPECT_EQ(out, PlayerEvents{});
    EXPECT_EQ(f.damage.service_timer, 107'998u);
    EXPECT_EQ(f.damage.service_counters, (std::array<std::uint32_t, 2>{499, 499}));
    // Then nothing until the timer runs out.
    const orv_core::RandomState words = f.random;
    // 107,998 - 107,997 = 1, so this call stops one second short of the period's end and must not
    // draw from the random words.
    f.player_events(107'997, 0, stats50(), 0);
    EXPECT_EQ(f.damage.service_timer, 1u);
    EXPECT_EQ(f.random, words);
}

TEST(ShipRules, PlayerEvents) {
    struct Case {
        const char* label;
        std::uint32_t seconds;
        std::uint8_t mode;
        std::uint32_t general;
        std::array<std::uint16_t, 2> shields, hull;
        std::uint16_t heat;
        std::uint32_t hull_heat, hull_display;
        std::array<std::uint16_t, 2> want_shields, want_hull;
        std::uint16_t want_heat;
        std::uint32_t want_hull_heat, want_display, want_energy;
    };
    constexpr std::uint32_t kFull = 2 * kUnit;
    // 50 tonnes x thrust 1,024 >> 9 = 100 a second.
    const Case cases[] = {
        {"plain", 3, 0, 0, {10, 64}, {190, 200}, 10000, 1000, 30, {13, 64}, {190, 200}, 6928, 616, 27, kFull - 300},
        {"boosters", 3, 0, bit(0) | bit(28) | bit(30) | bit(31), {10, 64}, {190, 200}, 10000, 1000, 30, {16, 64},
         {193, 200}, 0, 0, 27, kFull - 300},
        {"mode 2", 3, 2, bit(0) | bit(28) | bit(31), {10, 64}, {190, 200}, 10000, 1000, 30, {10, 64}, {190, 200}, 10000,
         616, 27, kFull},
        {"the hull maximum set", 1, 0, 0, {0, 0}, {0, 0}, 0, 0, 0, {0, 0}, {200, 200}, 0, 0, 0, kFull - 100},
        {"display and heat stop at 0", 70000, 2, 0, {0, 0}, {200, 200}, 0, 9, 5, {0, 0}, {200, 200}, 0, 0, 0, kFull},
        {"display counts 16 bits of seconds", 65537, 2, 0, {0, 0}, {200, 200}, 0, 0, 5, {0, 0}, {200, 200}, 0, 0, 4, kFull},
        {"repair stops at 4 x mass", 30, 0, bit(31), {0, 0}, {190, 200}, 0, 0, 0, {0, 0}, {200, 200}, 0, 0, 0,
         kFull - 3000},
    };
    for (const Case& c : cases) {
        Flight f = fitted({.general = c.general, .drive = 3, .energy = kFull, .shields = c.shields, .hull = c.hull});
        // Far from 0, so that no service failure changes the outcome.
        f.damage.service_counters = {1000, 1000};
        f.combat.heat = c.heat;
        f.hull_heat = c.hull_heat;
        f.hull_display = c.hull_display;
        const PlayerEvents out = f.player_events(c.seconds, c.mode, stats50(), 1024);
        EXPECT_EQ(out, PlayerEvents{}) << c.label;
        EXPECT_EQ(f.shields, c.want_shields) << c.label;
        EXPECT_EQ(f.hull, c.want_hull) << c.label;
        EXPECT_EQ(f.combat.heat, c.want_heat) << c.label;
        EXPECT_EQ(f.hull_heat, c.want_hull_heat) << c.label;
        EXPECT_EQ(f.hull_display, c.want_display) << c.label;
        EXPECT_EQ(f.combat.energy, c.want_energy) << c.label;
        // Mode 2 also updates the booster flag from bit 0 and stores the limits worked out from
        // the hull's statistics.
        EXPECT_EQ(f.combat.cooling_booster, (c.general & 1) != 0) << c.label;
        EXPECT_EQ(f.damage.thrusters, (Limits{3000, -3000, 3000, -3000, 12000, -3000})) << c.label;
    }
}

TEST(ShipRules, SelfRepairWaitsForAHullMass) {
    // The DOS engine would set this hull to min(100 + 1, 0) = 0.
    Flight f = fitted({.general = bit(31), .drive = 3, .energy = kUnit, .hull = {100, 100}});
    f.player_events(1, 0, orv_test::player::hull(12000, -3000, 0, {}), 0);
    EXPECT_EQ(f.hull, (std::array<std::uint16_t, 2>{100, 100}));
}

TEST(ShipRules, PlayerEventsWarnOfTheEmptyTank) {
    Flight f = fitted({.drive = 3, .energy = 50});
    f.damage.service_counters = {1000, 1000};
    // A second costs 100 and the tank has 50, so it runs dry and warns once. Mode 2 spends no
    // fuel.
    EXPECT_TRUE(f.player_events(1, 0, stats50(), 1024).fuel_warning);
    EXPECT_FALSE(f.player_events(1, 0, stats50(), 1024).fuel_warning);
    EXPECT_FALSE(f.player_events(1, 2, stats50(), 1024).fuel_warning);
}

// When the timer runs out, service_events() starts a new period of 108,000 seconds and lowers both
// counters by 1, the first for equipment and the second for the drive. A counter that lands on 0
// has its test, which takes one xor step; equipment then makes up to 29 picks for a fitted item.
// Equipment goes first and the drive's test uses the words it left, so the copies below must take
// their steps in that order.
TEST(ShipRules, ServiceFailures) {
    // A counter that reaches 0 fails on any xor result above 0 (mod 256).
    const auto failing = [](Fitting fitting, std::array<std::uint32_t, 2> counters) {
        Flight f = fitted(fitting);
        f.damage.service_counters = counters;
        f.damage.service_timer = 1;
        return f;
    };

    Flight f = failing({.general = bit(25), .drive = 7}, {1, 1000});
    orv_core::RandomState words = f.random;
    words.xor_step();
    for (int i = 0; i < 3; ++i) words.pick_step();  // picks 5, 0, then 25
    EXPECT_EQ(f.service_events(1), (SystemEvent{SystemEventKind::EquipmentFailure, 25}));
    EXPECT_EQ(f.random, words);
    EXPECT_EQ(f.damage.equipment, bit(25));
    EXPECT_EQ(f.loadout.general, 0u);
    EXPECT_EQ(f.combat.drive, 7) << "no drive test in a period with an equipment failure";
    EXPECT_EQ(f.damage.service_timer, 108'000u);
    EXPECT_EQ(f.damage.service_counters, (std::array<std::uint32_t, 2>{0, 999}));

    // Twenty-nine picks that miss, then the drive's test on the words they left.
    f = failing({.general = bit(13), .drive = 7, .energy = 77}, {1, 1});
    words = f.random;
    words.xor_step();
    for (int i = 0; i < 29; ++i) words.pick_step();
    words.xor_step();
    // The equipment search found no item, so the drive can still fail in this period. It is lost
    // as by a destroying roll: class 0, empty tank, 250 in slot 30.
    EXPECT_EQ(f.service_events(1), (SystemEvent{SystemEventKind::DriveFailure, 0}));
    EXPECT_EQ(f.random, words);
    EXPECT_EQ(f.combat.drive, 0);
    EXPECT_EQ(f.loadout.drive, 0);
    EXPECT_EQ(f.combat.energy, 0u);
    EXPECT_EQ(f.hold[30], 250);

    // Counters wrap below 0 and from then on nothing fails.
    f = failing({.general = bit(23), .drive = 7}, {0, 0});
    EXPECT_EQ(f.service_events(1), std::nullopt);
    EXPECT_EQ(f.damage.service_counters, (std::array<std::uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF}));
}

}  // namespace
}  // namespace orvane::flight
