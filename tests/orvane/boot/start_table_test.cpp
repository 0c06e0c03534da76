/*
 * Pins the fixed table of start types and what is derived from a row. StartSpec::get turns a type
 * number into a row or an error, and the row's combat() and loadout() then make the two equipment
 * records of a new commander. The tests compare whole values, so a field changed in the table or
 * in either method shows up here.
 */
#include "orvane/boot/start_table.hpp"

#include <gtest/gtest.h>

#include <array>

namespace orvane::boot {
namespace {

// General equipment words by their bits: 5, 13, 18, 21 and 30 for the pad starts of types
// 0 and 1; type 2 lacks 18, type 3 lacks 13 and 30.
constexpr std::uint32_t kPadStartEquipment = 0x40242020;

TEST(StartSpec, Rows) {
    struct Case {
        std::uint8_t type;
        StartSpec want;
    };
    // Types 1, 4 and 5 have the same row as type 0; 2 and 3 differ. The third number is a power of
    // two, 2^29 or 2^30.
    const Case kCases[] = {
        {0, {2, kPadStartEquipment, 536870912, 1, 48, 2, 136}},
        {1, {2, kPadStartEquipment, 536870912, 1, 48, 2, 136}},
        {2, {2, 0x40202020, 1073741824, 0, 48, 1, 160}},
        {3, {4, 0x00240020, 1073741824, 4, 42, 3, 136}},
        {4, {2, kPadStartEquipment, 536870912, 1, 48, 2, 136}},
        {5, {2, kPadStartEquipment, 536870912, 1, 48, 2, 136}},
    };
    for (const Case& c : kCases) {
        auto row = StartSpec::get(c.type);
        // The type is widened to int for the message, because a std::uint8_t would be printed as a
        // character.
        ASSERT_TRUE(row.ok()) << int{c.type};
        EXPECT_EQ(*row, c.want) << int{c.type};
    }
    // Ties the row of type 3 to the named constant, apart from the plain numbers above.
    EXPECT_EQ(StartSpec::get(3)->start_place, kStartDocked);
}

TEST(StartSpec, TypesFromSixAreRefused) {
    // The first number past the table and the largest a byte can hold, so both ends of the refused
    // range are tried.
    for (std::uint8_t type : {std::uint8_t{6}, std::uint8_t{255}}) {
        auto row = StartSpec::get(type);
        ASSERT_FALSE(row.ok());
        EXPECT_EQ(row.error().text, "Unsupported source start type " + std::to_string(type) + ".");
    }
}

TEST(StartSpec, CombatAndLoadoutOfANewCommander) {
    using Pylons = std::array<std::uint8_t, 10>;
    struct Case {
        std::uint8_t type;
        Pylons missiles;
    };
    // The values left out of a Pylons list are 0: type 0 fills two of the ten pylons and type 3
    // four.
    for (const Case& c : {Case{0, Pylons{130, 130}}, Case{3, Pylons{130, 130, 130, 130}}}) {
        const StartSpec row = *StartSpec::get(c.type);
        const combat::Combat combat = row.combat();
        // A new commander has a laser at the front mounting alone, no heat, and just the top bit
        // of pending_events set.
        EXPECT_EQ(combat, (combat::Combat{.lasers = {row.front_laser, 0, 0, 0},
                                          .missiles = c.missiles,
                                          .energy = row.energy,
                                          .heat = 0,
                                          .refire = 0,
                                          .drive = row.drive,
                                          .cooling_booster = false,
                                          .pending_events = 0x80000000u}))
            << int{c.type};
        // Missiles and drive appear in both records and must come from the same row, or the two
        // would disagree from the start.
        EXPECT_EQ(row.loadout(), (orv_core::equipment::Loadout{.general = row.general_equipment,
                                                                .missiles = c.missiles,
                                                                .shield_generators = 0,
                                                                .cabins = 0,
                                                                .occupied_cabins = 0,
                                                                .drive = row.drive,
                                                                .mining = {}}))
            << int{c.type};
    }
    // More than ten missiles fill the ten pylons and no more.
    StartSpec many = *StartSpec::get(0);
    many.missile_count = 12;
    // The row asks for 12, so without the cap at ten the fill would run past the end of the array.
    EXPECT_EQ(many.combat().missiles, (Pylons{130, 130, 130, 130, 130, 130, 130, 130, 130, 130}));
}

}  // namespace
}  // namespace orvane::boot
