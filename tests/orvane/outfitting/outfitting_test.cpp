/*
 * Checks fitting and removing ship equipment: the messages returned, the credits moved, and the
 * loadout and combat state left behind. A small ship bundle holds those three pieces of state and
 * hands them by reference to the functions under test, while a context carries the hull's limits
 * and any mounting the player picked. Refusals run from a table, each on a fresh ship that must
 * come out unchanged. The remaining tests follow successful fits and removals, the choice of gun
 * mounting, and the price factor by tech level.
 */
#include "orvane/outfitting/outfitting.hpp"

#include <gtest/gtest.h>

namespace orvane::outfitting {
namespace {

using orv_core::equipment::Loadout;

// Equipment table rows used here.
constexpr std::size_t kDummyMine = 0;      // missile, code 192, price 1
constexpr std::size_t kHomingMissile = 2;  // missile, code 130, price 5
constexpr std::size_t kMissileViewer = 10; // general, mass 0
constexpr std::size_t kCooling = 18;       // general, combat price, code 16
constexpr std::size_t kPulseLaser = 21;    // laser, code 136, price 90, resale 70
constexpr std::size_t kCabin = 25;
constexpr std::size_t kShieldGenerator = 27;
constexpr std::size_t kFuelScoop = 29;
constexpr std::size_t kCargoScoop = 30;
constexpr std::size_t kInterplanetary = 31;  // drive code 1
constexpr std::size_t kMiningMachine = 32;
constexpr std::size_t kHyperdrive = 34;      // drive code 2
constexpr std::size_t kRichRefund = 58;      // resale 92,000

// The code a mounting holds once the pulse laser row is fitted. A 0 marks an empty mounting, and
// the 160 used below is simply some other laser's code.
constexpr std::uint8_t kPulse = 136;

// A context that lets ordinary fits through, so each test changes only the limit it is about. With
// no upgrade factor given, combat items are priced by tech level like the rest.
FitContext room(std::int32_t free = 100) {
    return {.mount = std::nullopt,
            .upgrade_factor = std::nullopt,
            .gun_mounts = 4,
            .missile_pylons = 10,
            .free_capacity = free,
            .scoop_mounting = true,
            .drive_removable = true};
}

// Credits are in tenths, so the default is 1,000,000 whole credits, enough that money stops a fit
// only where a test lowers it. Both calls use tech level 100, which gives price factor 10.
struct Ship {
    Loadout loadout;
    combat::Combat combat;
    std::uint32_t credits = 10'000'000;

    std::string fit(std::size_t index, const FitContext& c = room()) {
        return outfitting::fit(index, 100, loadout, combat, credits, c);
    }
    std::string remove(std::size_t index, const FitContext& c = room()) {
        return outfitting::remove(index, 100, loadout, combat, credits, c);
    }
    // Compares loadout, combat state and credits together, so the refusal test notices a change in
    // any of them.
    friend bool operator==(const Ship&, const Ship&) = default;
};

struct Refusal {
    const char* what;
    bool remove;
    std::size_t index;
    // A plain function pointer, so the lambdas in the table can capture nothing and must do their
    // setup through the two arguments.
    void (*prepare)(Ship&, FitContext&);
    const char* message;
};

const Refusal kRefusals[] = {
    {"fit past the table", false, 66, [](Ship&, FitContext&) {}, "No such equipment."},
    {"remove past the table", true, 66, [](Ship&, FitContext&) {}, "No such equipment."},
    {"short of money", false, kPulseLaser, [](Ship& s, FitContext&) { s.credits = 8999; },
     "You cannot afford 1MW Pulse Laser."},
    {"short of space", false, kShieldGenerator, [](Ship&, FitContext& c) { c.free_capacity = 3; },
     "You do not have enough space in your ship for a Shield Generator."},
    {"money before space", false, kShieldGenerator,
     [](Ship& s, FitContext& c) {
         // Both limits fail at once, and the expected message shows that the price is checked
         // first.
         s.credits = 0;
         c.free_capacity = 0;
     },
     "You cannot afford Shield Generator."},
    {"a general item twice", false, kCooling, [](Ship& s, FitContext&) { s.loadout.general = 1u << 0; },
     "Laser Cooling Booster already fitted."},
    {"no scoop mounting", false, kFuelScoop, [](Ship&, FitContext& c) { c.scoop_mounting = false; },
     "Your ship does not have a fuel scoop mounting."},
    {"conversion without a scoop", false, kCargoScoop, [](Ship&, FitContext&) {},
     "You need a fuel scoop to be fitted."},
    {"every mounting taken", false, kPulseLaser,
     [](Ship& s, FitContext& c) {
         // The array has four places but this hull only two, so the empty places 2 and 3 must not
         // be offered.
         c.gun_mounts = 2;
         s.combat.lasers = {160, 160, 0, 0};
     },
     "Your ship does not have a gun mounting."},
    {"a picked mounting in use", false, kPulseLaser,
     [](Ship& s, FitContext& c) {
         // Mounting 0 is empty, yet the laser is not moved there: a pick within the hull's
         // mountings is refused when it is occupied.
         c.mount = 1;
         s.combat.lasers = {0, 160, 0, 0};
     },
     "You already have a weapon on your Rear Gun mounting."},
    {"a second drive", false, kHyperdrive, [](Ship& s, FitContext&) { s.loadout.drive = 1; },
     "You may have only one drive system."},
    {"no pylon free", false, kHomingMissile,
     [](Ship& s, FitContext& c) {
         // Eight places in the array are still 0, but they lie past this hull's two pylons.
         c.missile_pylons = 2;
         s.loadout.missiles = {130, 130, 0, 0, 0, 0, 0, 0, 0, 0};
     },
     "You have no empty missile positions."},
    {"ten mining machines", false, kMiningMachine, [](Ship& s, FitContext&) { s.loadout.mining.fill(17); },
     "Mining Machine list full"},
    {"a general item not fitted", true, kCooling, [](Ship&, FitContext&) {},
     "You have no Laser Cooling Booster to remove."},
    {"no cabin", true, kCabin, [](Ship&, FitContext&) {}, "You have no Extra Passenger Cabin to remove."},
    {"an occupied cabin", true, kCabin,
     [](Ship& s, FitContext&) {
         // Both cabins are occupied, so there is no empty one to give up.
         s.loadout.cabins = 2;
         s.loadout.occupied_cabins = 2;
     },
     "You cannot remove an occupied cabin."},
    {"no such laser", true, kPulseLaser, [](Ship&, FitContext&) {}, "You have no 1MW Pulse Laser to remove."},
    {"another drive", true, kHyperdrive, [](Ship& s, FitContext&) { s.loadout.drive = 1; },
     "You have no Class 1 Hyperdrive to remove."},
    {"an integral drive", true, kHyperdrive,
     [](Ship& s, FitContext& c) {
         // The fitted drive matches the row, so the refusal can come only from the hull's flag.
         s.loadout.drive = 2;
         c.drive_removable = false;
     },
     "The drive is an integral part of your ship."},
    {"no shield generator", true, kShieldGenerator, [](Ship&, FitContext&) {},
     "You have no Shield Generator to remove."},
    {"no such missile", true, kHomingMissile, [](Ship& s, FitContext&) { s.loadout.missiles[0] = 131; },
     "You have no KL760 Homing Missile to remove."},
    {"no mining machine", true, kMiningMachine, [](Ship&, FitContext&) {},
     "You have no MB4 Mining Machine to remove."},
};

TEST(Outfitting, EveryRefusalChangesNothing) {
    for (const auto& r : kRefusals) {
        Ship ship;
        FitContext context = room();
        r.prepare(ship, context);
        // The copy is taken after the setup, so the comparison sees only what the refused call
        // did.
        const Ship before = ship;
        EXPECT_EQ(r.remove ? ship.remove(r.index, context) : ship.fit(r.index, context), r.message) << r.what;
        EXPECT_EQ(ship, before) << r.what;
    }
}

TEST(Outfitting, FittingTakesTheCostAndMirrorsTheLoadout) {
    Ship ship;
    ship.credits = 100'000;
    EXPECT_EQ(ship.fit(kHyperdrive), "Fitting Class 1 Hyperdrive.");
    EXPECT_EQ(ship.credits, 20'000u);  // 800 x factor 10, in tenths
    EXPECT_EQ(ship.loadout.drive, 2);
    EXPECT_EQ(ship.combat.drive, 2);

    // A nonzero value first, so the zero below is proved to come from removing the drive.
    ship.combat.energy = 77;
    EXPECT_EQ(ship.remove(kHyperdrive), "Removing Class 1 Hyperdrive.");
    EXPECT_EQ(ship.credits, 95'000u);  // 750 x 10 back
    EXPECT_EQ(ship.loadout.drive, 0);
    EXPECT_EQ(ship.combat.drive, 0);
    EXPECT_EQ(ship.combat.energy, 0u);
}

// With three pylons the first missile goes to place 2 and the mine to place 1, leaving place 0
// empty.
TEST(Outfitting, MissilesFillTheHighestEmptyPylonTheHullHas) {
    Ship ship;
    FitContext three = room();
    three.missile_pylons = 3;
    ship.fit(kHomingMissile, three);
    ship.fit(kDummyMine, three);
    const std::array<std::uint8_t, 10> want{0, 192, 130, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ship.loadout.missiles, want);
    EXPECT_EQ(ship.combat.missiles, want);
    ship.loadout.missiles[7] = 130;
    EXPECT_EQ(ship.remove(kHomingMissile), "Removing KL760 Homing Missile.");
    EXPECT_EQ(ship.loadout.missiles, want);  // the highest one holding the code went
}

TEST(Outfitting, LasersAndTheirMountings) {
    FitContext two = room();
    two.gun_mounts = 2;
    const orv_core::equipment::Mounts empty{};
    // A list comes back only when there is something to ask: a laser, no mounting picked yet, and
    // more than one candidate.
    EXPECT_EQ(mount_choice(kPulseLaser, empty, two, false), (std::vector<std::size_t>{0, 1}));
    FitContext picked = two;
    picked.mount = 1;
    EXPECT_EQ(mount_choice(kPulseLaser, empty, picked, false), std::nullopt);
    EXPECT_EQ(mount_choice(kCooling, empty, two, false), std::nullopt);

    // One empty mounting: no choice, the laser goes there.
    Ship ship;
    ship.combat.lasers = {160, 0, 0, 0};
    EXPECT_EQ(mount_choice(kPulseLaser, ship.combat.lasers, two, false), std::nullopt);
    EXPECT_EQ(ship.fit(kPulseLaser, two), "Fitting 1MW Pulse Laser.");
    EXPECT_EQ(ship.combat.lasers, (orv_core::equipment::Mounts{160, kPulse, 0, 0}));

    // Removing looks at all four mountings, whatever the hull has.
    ship.combat.lasers = {kPulse, 0, kPulse, 0};
    EXPECT_EQ(mount_choice(kPulseLaser, ship.combat.lasers, two, true), (std::vector<std::size_t>{0, 2}));
    FitContext top = two;
    // Mounting 2 is past the two the hull has, but a removal still honours the pick, so the laser
    // on mounting 0 stays.
    top.mount = 2;
    EXPECT_EQ(ship.remove(kPulseLaser, top), "Removing 1MW Pulse Laser.");
    EXPECT_EQ(ship.combat.lasers, (orv_core::equipment::Mounts{kPulse, 0, 0, 0}));
    EXPECT_EQ(mount_choice(kPulseLaser, ship.combat.lasers, two, true), std::nullopt);
    EXPECT_EQ(ship.remove(kPulseLaser, two), "Removing 1MW Pulse Laser.");
    EXPECT_EQ(ship.combat.lasers, orv_core::equipment::Mounts{});
}

TEST(PickMount, PickedMountings) {
    const orv_core::equipment::Mounts lasers{0, kPulse, 0, 0};
    FitContext c = room();
    c.gun_mounts = 2;
    c.mount = 3;  // past the hull's mountings: the first candidate
    // The result is either a mounting's index or a refusal text, hence the variant.
    EXPECT_EQ(pick_mount(kPulse, lasers, c, false), (std::variant<std::size_t, std::string>{std::size_t{0}}));
    c.mount = 0;  // removing from an empty mounting: the first that holds it
    EXPECT_EQ(pick_mount(kPulse, lasers, c, true), (std::variant<std::size_t, std::string>{std::size_t{1}}));
    // Code 0 searches for empty mountings, and a count of 9 is limited to the four that exist.
    EXPECT_EQ(laser_mounts(lasers, 9, 0), (std::vector<std::size_t>{0, 2, 3}));
}

TEST(Outfitting, MasslessItemsNeedNoSpace) {
    Ship ship;
    // The ship is already 5 over its capacity, and an item of mass 0 still goes in.
    EXPECT_EQ(ship.fit(kMissileViewer, room(-5)), "Fitting Missile Viewer.");
    EXPECT_EQ(ship.loadout.general, 1u << orv_core::equipment::general_bit(25));
}

TEST(Outfitting, TheConversionNeedsTheFuelScoop) {
    Ship ship;
    // Must come first: the same conversion on a bare ship is refused in the table above.
    ship.fit(kFuelScoop);
    EXPECT_EQ(ship.fit(kCargoScoop), "Fitting Cargo Scoop Conversion.");
}

TEST(Outfitting, ARefundCapsTheCredits) {
    Ship ship;
    ship.credits = 999'000'000;
    // The drive code the removed row must match, or the call would be refused as another drive.
    ship.loadout.drive = 9;
    EXPECT_EQ(ship.remove(kRichRefund), "Removing Class 8 Hyperdrive.");
    // The refund is 92,000 x 10 in tenths, or 9,200,000, which would make 1,008,200,000; the total
    // stops at 1,000,000,000.
    EXPECT_EQ(ship.credits, 1'000'000'000u);
}

TEST(PriceFactor, TechLevelsAndTheScreensFactor) {
    // Pairs on both sides of each step: factor 9 up to level 22, 10 up to 178, 11 up to 203, then
    // 12.
    constexpr std::pair<std::uint16_t, std::uint32_t> kTech[] = {{0, 9},    {22, 9},   {23, 10}, {178, 10},
                                                                 {179, 11}, {203, 11}, {204, 12}};
    for (const auto& [tech, factor] : kTech) EXPECT_EQ(price_factor(kFuelScoop, tech, room()), factor) << tech;
    FitContext screen = room();
    // The screen's factor replaces the tech level's for combat items only, so the fuel scoop keeps
    // the 10 of level 100.
    screen.upgrade_factor = 3;
    EXPECT_EQ(price_factor(kPulseLaser, 100, screen), 3u);  // a combat item
    EXPECT_EQ(price_factor(kFuelScoop, 100, screen), 10u);
}

}  // namespace
}  // namespace orvane::outfitting
