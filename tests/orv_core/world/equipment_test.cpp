/*
 * Checks the equipment table, the loadout of a craft and the list of items on offer at a tech
 * level. Rows of kTable tie a name, kind and code to prices, mass and tech level. A Loadout stores
 * what is fitted as bits, counts and slots of codes, while the gun mounts are passed separately to
 * the calls that need them. Expected masses and prices are worked out by hand from the table's
 * figures, so changing a row can break tests well away from the table test.
 */
#include "orv_core/world/equipment.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace orv_core::equipment {
namespace {

// Value-initialised, so each mount holds code 0, which counts as empty and adds no mass.
constexpr Mounts kNoMounts{};

// Finds a row by name so that cases need not quote row numbers. ADD_FAILURE marks the test as
// failed but lets it run on, so a misspelt name returns kItems, an index that must not be used to
// read kTable.
std::size_t row(std::string_view name) {
    for (std::size_t i = 0; i < kItems; ++i)
        if (kTable[i].name == name) return i;
    ADD_FAILURE() << "no row " << name;
    return kItems;
}

// In the cabin row, 150 is the price that outfitting multiplies, 5 the mass in tonnes, 0 the code
// and 19 the tech level: the cabin is missing at tech 18 and offered at 22.
TEST(EquipmentTable, RowsAsListed) {
    EXPECT_EQ(kTable[0], (Item{"XB13 Dummy Prox. Mine", 1, 1, 1, 192, 255, Kind::Missile, true}));
    EXPECT_EQ(kTable[25], (Item{"Extra Passenger Cabin", 150, 100, 5, 0, 19, Kind::Cabin, false}));
    EXPECT_EQ(kTable[59], (Item{"\"Dezedirezo\" fighter", 10000, 9000, 14, 19, 255, Kind::General, false}));
    EXPECT_EQ(kTable[65], (Item{"Videveze Laser", 1000, 1000, 50, 213, 255, Kind::Laser, true}));
    // Codes are unique within a kind only.
    EXPECT_EQ(kTable[8].code, kTable[21].code);
    // No two general items share a bit, and none uses bits 14 to 16.
    std::uint32_t seen = 0;
    // A shared bit would make fitting one item look like fitting another, so seen gathers the bits
    // taken so far. The mask 0x1C000 is 0x4000 + 0x8000 + 0x10000, that is bits 14, 15 and 16.
    for (const Item& item : kTable) {
        if (item.kind != Kind::General) continue;
        const std::uint32_t bit = std::uint32_t{1} << general_bit(item.code);
        EXPECT_EQ(seen & bit, 0u) << item.name;
        EXPECT_EQ(bit & 0x1C000u, 0u) << item.name;
        seen |= bit;
    }
}

TEST(EquipmentLoadout, MassCountAndFitted) {
    EXPECT_EQ(Loadout{}.mass(kNoMounts), 0u);
    EXPECT_TRUE(Loadout{}.validate());

    Loadout l;
    l.general = (1u << general_bit(4)) | (1u << general_bit(27));  // fuel scoop 6 t, chaff 1 t
    l.cabins = 2;                                                  // 2 x 5 t
    l.shield_generators = 3;                                       // 3 x 4 t
    l.missiles = {130, 130, 193};                                  // 3 x 1 t
    l.drive = 3;                                                   // class 2 hyperdrive, 25 t
    l.mining = {17, 18};                                           // 30 t + 20 t
    const Mounts mounts = {136, 0, 169, 136};                      // 1 + 20 + 1 t
    // The terms follow the order of the fields above and come to 129 t; the empty second mount
    // adds nothing.
    EXPECT_EQ(l.mass(mounts), 6u + 1 + 10 + 12 + 3 + 25 + 50 + 22);
    EXPECT_TRUE(l.validate());

    struct Case {
        std::string_view name;
        std::uint32_t count;
        bool fitted;
    };
    // Missiles and mines share the pylons, so {130, 130, 193} counts as two of one row and one of
    // another. A general item has a single bit and so counts 0 or 1. The drive slot holds one
    // code, which is why only one hyperdrive row can be fitted.
    const Case kCases[] = {
        {"Fuel Scoop", 1, true},
        {"Scanner", 0, false},
        {"Extra Passenger Cabin", 2, true},
        {"1MW Pulse Laser", 2, true},
        {"4MW Beam Laser", 1, true},
        {"5MW Pulse Laser", 0, false},
        {"Class 2 Hyperdrive", 1, true},
        {"Class 1 Hyperdrive", 0, false},
        {"Shield Generator", 3, true},
        {"KL760 Homing Missile", 2, true},
        {"XB74 Proximity Mine", 1, true},
        {"NN500 Naval Missile", 0, false},
        // Every filled mining slot counts, whatever machine it holds.
        {"MB4 Mining Machine", 2, true},
        {"Vaccine Mining Machine", 2, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(l.count(row(c.name), mounts), c.count) << c.name;
        EXPECT_EQ(l.fitted(row(c.name), mounts), c.fitted) << c.name;
    }
    // Index 66 is one past the highest row read above; it must answer zero and false, not fail.
    EXPECT_EQ(l.count(66, mounts), 0u);
    EXPECT_FALSE(l.fitted(66, mounts));
}

TEST(EquipmentLoadout, Validation) {
    struct Case {
        const char* what;
        Loadout loadout;
        bool valid;
    };
    // Starts from an empty loadout, which is valid by itself, so a refusal can only come from the
    // fields the case changes.
    auto with = [](auto change) {
        Loadout l;
        change(l);
        return l;
    };
    // Several cases sit in pairs on either side of a limit: 10 shield generators pass and 11 fail,
    // drive code 13 passes and 14 fails. The slot cases use a late slot, such as mining[9], so a
    // check that stopped at the first slots would be caught.
    const Case kCases[] = {
        {"bit 16 of the general word", with([](Loadout& l) { l.general = 1u << 16; }), false},
        {"bit 14", with([](Loadout& l) { l.general = 1u << 14; }), false},
        {"occupied cabins above cabins", with([](Loadout& l) { l.cabins = 2; l.occupied_cabins = 3; }), false},
        {"eleven shield generators", with([](Loadout& l) { l.shield_generators = 11; }), false},
        {"ten shield generators", with([](Loadout& l) { l.shield_generators = 10; }), true},
        {"101 cabins", with([](Loadout& l) { l.cabins = 101; }), false},
        {"a laser code in a pylon", with([](Loadout& l) { l.missiles[4] = 160; }), false},
        {"a missile code in a pylon", with([](Loadout& l) { l.missiles[4] = 137; }), true},
        {"a drive code that is none", with([](Loadout& l) { l.drive = 14; }), false},
        {"the class 4 military drive", with([](Loadout& l) { l.drive = 13; }), true},
        {"a machine code that is none", with([](Loadout& l) { l.mining[9] = 19; }), false},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.loadout.validate(), c.valid) << c.what;
}

TEST(EquipmentLoadout, MiningSlots) {
    Loadout l;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(l.add_mining(17)) << i;
    EXPECT_EQ(l.mining_count(), 10u);
    const Loadout full = l;
    // With all ten slots taken, the call reports false and must leave the loadout exactly as it
    // was.
    EXPECT_FALSE(l.add_mining(18));
    EXPECT_EQ(l, full);

    Loadout some;
    some.mining = {17, 17, 17};
    // The new machine goes into the first empty slot, index 3, and removal takes the last filled
    // one, so the 18 just added comes out again and its slot returns to 0.
    EXPECT_TRUE(some.add_mining(18));
    EXPECT_EQ(some.mining[3], 18);
    EXPECT_EQ(some.remove_mining(), std::optional<std::uint8_t>(18));
    EXPECT_EQ(some.mining[3], 0);
    EXPECT_EQ(some.mining_count(), 3u);
    // Filled slots need not be next to each other: removal passes the empty last slot shown here
    // and finds the 17 at index 2. After that nothing is left, and the answer is empty.
    some.mining = {0, 0, 17, 0};
    EXPECT_EQ(some.remove_mining(), std::optional<std::uint8_t>(17));
    EXPECT_FALSE(some.remove_mining().has_value());
}

// Capacity is the hull figure plus the mass of the base loadout less the mass of the current one,
// held at zero or above. With a 25 t drive in the base and a further 30 t machine, 100 + 25 - 55 =
// 70.
TEST(EquipmentLoadout, CapacityGivesBackTheBaseAndNeverGoesBelowZero) {
    Loadout machine;
    machine.mining[0] = 17;  // 30 t
    EXPECT_EQ(machine.capacity(10, Loadout{}, kNoMounts), 0);
    EXPECT_EQ(machine.capacity(100, Loadout{}, kNoMounts), 70);
    Loadout drive;
    drive.drive = 3;  // 25 t, included in the hull figure
    Loadout fitted = drive;
    fitted.mining[0] = 17;
    EXPECT_EQ(fitted.capacity(100, drive, kNoMounts), 70);
    // Giving back the drive's 25 t would pass the largest 32-bit signed value, so the result must
    // stop there instead of wrapping to a negative capacity.
    EXPECT_EQ(Loadout{}.capacity(2147483647, drive, kNoMounts), 2147483647);
}

TEST(EquipmentGeneral, ItemOfABit) {
    EXPECT_EQ(general_for_bit(0)->name, "Laser Cooling Booster");
    EXPECT_EQ(general_for_bit(17)->name, "Cargo Bay Life Support");
    EXPECT_EQ(general_for_bit(13)->name, "Tracking Device");
    // Bits 14 to 16 belong to no item, and 32 lies outside the 32-bit word, so a shift by it would
    // be undefined.
    for (std::uint32_t bit : {14u, 15u, 16u, 32u}) EXPECT_FALSE(general_for_bit(bit).has_value()) << bit;
}

TEST(EquipmentOutfitting, RowsByTechLevelAndFactor) {
    struct Case {
        const char* what;
        std::uint16_t tech;
        std::int32_t price_switch, price_factor;
        std::string_view name;
        std::optional<std::uint32_t> want_price;
    };
    const Case kCases[] = {
        {"tech 204: 12 times", 204, 0, 0, "Tractor Beam Cargo Scoop", 950 * 12},
        {"tech 203: 11 times", 203, 0, 0, "Scanner", 70 * 11},
        {"tech 178: 10 times", 178, 0, 0, "Scanner", 70 * 10},
        {"tech 22: 9 times", 22, 0, 0, "Extra Passenger Cabin", 150 * 9},
        {"tech 18: not offered", 18, 0, 0, "Extra Passenger Cabin", std::nullopt},
        {"tech 254: no tech-255 item", 254, 0, 0, "Military Cameras", std::nullopt},
        {"tech 255 offers it", 255, 0, 0, "Military Cameras", 1000 * 12},
        {"combat items take the caller's factor", 120, 1, 3, "5MW Pulse Laser", 900},
        {"other items do not", 120, 1, 3, "Scanner", 700},
        {"switch 2 ignores the factor", 120, 2, 3, "5MW Pulse Laser", 3000},
        {"prices saturate", 255, 1, -1, "Large Plasma Accelerator", 4294967295u},
    };
    // Code 2 is the scanner, the one item fitted here, which is why the loop below expects fitted
    // for that name alone.
    Loadout l;
    l.general = 1u << general_bit(2);
    for (const Case& c : kCases) {
        const auto rows = outfitting_with(c.tech, l, kNoMounts, c.price_switch, c.price_factor);
        std::optional<OutfittingRow> found;
        for (const OutfittingRow& r : rows)
            if (kTable[r.index].name == c.name) found = r;
        // ASSERT leaves the test on a mismatch, so past the next line both optionals hold a value
        // and want_price can be read.
        ASSERT_EQ(found.has_value(), c.want_price.has_value()) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->price, *c.want_price) << c.what;
        EXPECT_EQ(found->mass, kTable[found->index].mass) << c.what;
        EXPECT_EQ(found->fitted, c.name == "Scanner") << c.what;
        // Strictly rising indices prove both table order and that no row is listed twice.
        for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_LT(rows[k - 1].index, rows[k].index) << "table order";
    }
    for (const OutfittingRow& r : outfitting_with(204, l, kNoMounts, 0, 0))
        if (r.index == row("Scanner")) {
            // Resale value is scaled by the same tech factor as the price: 55 x 12 = 660 at tech
            // 204.
            EXPECT_EQ(r.resale, 55u * 12);
        }
}

}  // namespace
}  // namespace orv_core::equipment
