/*
 * Checks how the state of a flight is turned into the rows and flags of the status pages. The
 * tests set a few fields of a default flight or mission state, call one builder and compare the
 * finished text, so both the formatting and the choice of rows are fixed here. Asset data comes
 * from an in-memory cache that may be empty, and some builders also take pointers that may be
 * null. Several cases check that such gaps give plain fallback text instead of a failure.
 */
#include "orvane/status_view/status_builders.hpp"

#include "orv_core/world/equipment.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/flight_view/world_front.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/world/market_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace orvane {
namespace {

using orv_core::missions::Kind;
using orv_core::missions::Mission;
using orv_core::missions::Status;

// Gives missions the same client, places and reward, so that tests differ only in kind and status.
// The passenger count of 3 and the deadline day of 1 come back in the row tests as "3" and
// "2-Jan-3250".
Mission mission(Kind kind, Status status = Status::Active) {
    Mission m;
    m.kind = kind;
    m.status = status;
    m.client = "Tessa Brun";
    m.destination_name = "Hollin";
    m.origin_name = "Carrow";
    m.reward = 250;
    m.passengers = 3;
    m.deadline_day = 1;
    return m;
}

// Flags 0 and 1 are set in all these cases, even with nothing aboard. An active passenger or
// delivery mission sets flag 4, a strike or a script contract sets flag 5, and a mining machine
// sets flag 6 whether it is fitted or already placed. A completed parcel sets nothing, and neither
// does a hold full of goods.
TEST(StatusSections, Flags) {
    struct Case { const char* label; std::function<void(flight::Flight&)> change; screen::StatusFlags want; };
    const Case cases[] = {
        {"nothing aboard", [](flight::Flight&) {}, {1, 1, 0, 0, 0, 0, 0}},
        {"a hold without a navigator", [](flight::Flight& f) { f.hold.assign(38, 5); }, {1, 1, 0, 0, 0, 0, 0}},
        {"a passenger", [](flight::Flight& f) { f.missions.missions = {mission(Kind::Passenger)}; },
         {1, 1, 0, 0, 1, 0, 0}},
        {"a military delivery", [](flight::Flight& f) { f.missions.missions = {mission(Kind::MilitaryDelivery)}; },
         {1, 1, 0, 0, 1, 0, 0}},
        {"a finished parcel", [](flight::Flight& f) { f.missions.missions = {mission(Kind::Parcel, Status::Complete)}; },
         {1, 1, 0, 0, 0, 0, 0}},
        {"a strike", [](flight::Flight& f) { f.missions.missions = {mission(Kind::MilitaryStrike)}; },
         {1, 1, 0, 0, 0, 1, 0}},
        {"a script contract", [](flight::Flight& f) { f.missions.script_contracts = {{.id = 1, .system = 9}}; },
         {1, 1, 0, 0, 0, 1, 0}},
        {"a mining machine fitted", [](flight::Flight& f) { f.loadout.mining[0] = 1; }, {1, 1, 0, 0, 0, 0, 1}},
        {"a mining machine placed", [](flight::Flight& f) { f.mining.emplace_back(); }, {1, 1, 0, 0, 0, 0, 1}},
    };
    const orv_test::navigation::Payloads cache;
    for (const Case& c : cases) {
        // A new flight for each case keeps one case's missions or machines from setting flags in
        // the next.
        flight::Flight player;
        c.change(player);
        EXPECT_EQ(status_sections(cache, player, nullptr), c.want) << c.label;
    }
}

// The step goes to the next higher page whose flag is exactly 1, and back to page 0 when there is
// none. With pages 0, 1, 3 and 5 on, page 1 leads to 3 and 3 leads to 5. A current value of 255,
// beyond the seven pages, also gives 0.
TEST(StatusSections, Stepping) {
    struct Case { std::uint8_t current; screen::StatusFlags flags; std::uint8_t want; };
    const Case cases[] = {
        {0, {1, 1, 0, 0, 0, 0, 0}, 1},
        {1, {1, 1, 0, 0, 0, 0, 0}, 0},   // only pages 0 and 1
        {1, {1, 1, 0, 1, 0, 1, 0}, 3},
        {3, {1, 1, 0, 1, 0, 1, 0}, 5},
        {5, {1, 1, 0, 1, 0, 1, 1}, 6},
        {6, {1, 1, 1, 1, 1, 1, 1}, 0},   // after the last page, the first
        {255, {1, 1, 1, 1, 1, 1, 1}, 0},
        {1, {1, 1, 2, 0, 0, 0, 0}, 0},   // a flag must be 1
    };
    // The braces widen the byte to int, since a std::uint8_t would be printed as a character.
    for (const Case& c : cases) EXPECT_EQ(screen::next_status_section(c.current, c.flags), c.want) << int{c.current};
}

// With both pointers null, the two ranges read 0.00 and the front mounting is the only one listed.
// The hull line is the current value over the maximum: 31 / 40 = 77.5%.
TEST(EquipmentStatus, LinesItemsAndOneMountWithoutAModelFront) {
    flight::Flight player;
    player.hull = {31, 40};
    player.loadout.drive = 2;
    player.loadout.shield_generators = 3;
    namespace eq = orv_core::equipment;
    // The codes are set out of order on purpose of the ordering check below: the page lists 16,
    // 23, 25 and 27 in that order. Five bits are set, but only four items come out.
    for (std::uint8_t code : {27, 16, 25, 23, 30}) player.loadout.general |= 1u << eq::general_bit(code);
    player.combat.lasers = {136, 0, 0, 0};
    const auto page = equipment_status(orv_test::navigation::Payloads{}, player, nullptr, nullptr);
    EXPECT_EQ(page.title, "SHIP EQUIPMENT STATUS - ");
    EXPECT_EQ(page.lines, (std::vector<std::string>{"Drive System:\tClass 1 Hyperdrive (max.0.00 ly)",
                                                    "Hull Condition:\t77.5%\t(current 0.00 ly)",
                                                    "Shield Generators:\t3 unit(s)"}));
    std::vector<std::string> names;
    for (const auto& [name, flag] : page.items) {
        names.push_back(name);
        EXPECT_FALSE(flag);
    }
    // Ascending codes; code 30 (bit 14) has no general item.
    EXPECT_EQ(names, (std::vector<std::string>{"Laser Cooling Booster", "Auto targetter", "Missile Viewer",
                                               "Chaff Dispenser"}));
    // Stops the test here if the list is empty, because the next lines index its first element.
    ASSERT_EQ(page.mounts.size(), 1u);
    EXPECT_EQ(page.mounts[0].label, "Front Gun Mounting");
    EXPECT_EQ(page.mounts[0].value, "1MW Pulse Laser");
    EXPECT_EQ(page.mounts[0].x, 90u);
    EXPECT_EQ(page.scroll, 0u);
}

// A maximum hull of 0 shows as 100.0% instead of dividing by zero, and 1 of 3 is rounded to 33.3%.
// Drive 99 has no name and reads "None", just like drive 0.
TEST(EquipmentStatus, HullAndDrive) {
    struct Case { std::array<std::uint16_t, 2> hull; std::uint8_t drive; const char* hull_line; const char* drive_line; };
    const Case cases[] = {
        {{40, 40}, 0, "Hull Condition:\t100.0%\t(current 0.00 ly)", "Drive System:\tNone (max.0.00 ly)"},
        {{0, 0}, 99, "Hull Condition:\t100.0%\t(current 0.00 ly)", "Drive System:\tNone (max.0.00 ly)"},
        {{1, 3}, 1, "Hull Condition:\t33.3%\t(current 0.00 ly)", "Drive System:\tInterplanetary drive (max.0.00 ly)"},
    };
    for (const Case& c : cases) {
        flight::Flight player;
        player.hull = c.hull;
        player.loadout.drive = c.drive;
        const auto page = equipment_status(orv_test::navigation::Payloads{}, player, nullptr, nullptr);
        EXPECT_EQ(page.lines[1], c.hull_line);
        EXPECT_EQ(page.lines[0], c.drive_line);
    }
}

// The value is in hundredths and always shows two decimals, so 5 becomes "0.05" with its zero
// filled in. No unit and no thousands separator are added.
TEST(EquipmentStatus, RangeText) {
    struct Case { std::int32_t r; const char* want; };
    const Case cases[] = {{1234, "12.34"}, {0, "0.00"}, {5, "0.05"}, {300, "3.00"}, {100'000, "1000.00"}};
    for (const Case& c : cases) EXPECT_EQ(range_text(c.r), c.want);
}

// The number of mountings decides which rows appear. Three gives front, rear and top; four folds
// both turrets into one row, which starts further left at x 52 to hold two names; six lists top
// and bottom separately. A mounting without a known laser is still listed, as "Empty".
TEST(EquipmentStatus, Mountings) {
    using Mounts = std::vector<std::tuple<std::string, std::string, std::size_t>>;
    struct Case { std::uint8_t mountings; Mounts want; };
    const Case cases[] = {
        {4, {{"Front Gun Mounting", "Empty", 90}, {"Rear Gun Mounting", "Empty", 90},
             {"Turrets T-B", "5MW Pulse Laser - 1MW Beam Laser", 52}}},
        {3, {{"Front Gun Mounting", "Empty", 90}, {"Rear Gun Mounting", "Empty", 90},
             {"Top Turret Mounting", "5MW Pulse Laser", 90}}},
        {0, {}},
        {0xFE, {}},  // a negative byte counts as 0
        {6, {{"Front Gun Mounting", "Empty", 90}, {"Rear Gun Mounting", "Empty", 90},
             {"Top Turret Mounting", "5MW Pulse Laser", 90}, {"Bottom Turret Mounting", "1MW Beam Laser", 90}}},
    };
    auto front = orv_test::flight_view::world_front();
    flight::Flight player;
    // The four slots are front, rear, top and bottom. Slot 0 is empty, and 145 and 160 are the
    // lasers that the turret rows name.
    player.combat.lasers = {0, 99, 145, 160};  // 99 is no laser
    for (const Case& c : cases) {
        orv_core::ships::ShipStats stats;
        stats.gun_mountings = c.mountings;
        // Sizes the table so that the player's ship is a valid index, and clears what the previous
        // case stored, since one front object serves the whole loop.
        front.ship_stats.assign(player.ship + 1, std::nullopt);
        front.ship_stats[player.ship] = stats;
        const auto page = equipment_status(orv_test::navigation::Payloads{}, player, nullptr, &front);
        Mounts got;
        for (const auto& m : page.mounts) got.emplace_back(m.label, m.value, m.x);
        EXPECT_EQ(got, c.want) << int{c.mountings};
    }
}

// The position in the hold is the number of the good, and goods with a count of 0 are left out:
// counts 4 and 12 at positions 1 and 3 give two rows. The same cache is tried without tables, with
// valid ones and with three bytes that do not decode. The names fall back to "?", but the counts
// are kept.
TEST(CargoInventory, NamesFromTheMarketTables) {
    const std::vector<std::uint16_t> hold = {0, 4, 0, 12};
    orv_test::navigation::Payloads cache;
    using Rows = std::vector<std::pair<std::string, std::uint16_t>>;
    EXPECT_EQ(cargo_inventory(cache, hold), (Rows{{"?", 4}, {"?", 12}}));
    cache.set("base:market/tables", orv_test::world::MarketTables{}.bytes());
    EXPECT_EQ(cargo_inventory(cache, hold), (Rows{{"Good 1", 4}, {"Good 3", 12}}));
    cache.set("base:market/tables", {1, 2, 3});
    EXPECT_EQ(cargo_inventory(cache, hold), (Rows{{"?", 4}, {"?", 12}}));
}

// Active missions split into two lists. Passengers, parcels and military deliveries go to the
// roster in their stored order, while the assassination and the script contracts go to the
// contracts. The failed passenger mission and the expired strike appear in neither.
TEST(MissionRows, RosterAndContracts) {
    orv_core::missions::State state;
    Mission delivery = mission(Kind::MilitaryDelivery);
    Mission navy = mission(Kind::MilitaryDelivery);
    // This value is the only difference from the other delivery, and it turns the client text from
    // "Fed.Military" into "Imp. Navy".
    navy.basic_data = 0x4000;
    state.missions = {mission(Kind::Passenger), mission(Kind::Parcel), delivery, navy,
                      mission(Kind::Passenger, Status::Failed), mission(Kind::Assassination),
                      mission(Kind::MilitaryStrike, Status::Expired)};
    state.script_contracts = {{.id = 3, .system = 1}, {.id = 4, .system = 1}};

    const auto roster = mission_roster(state);
    // The fixed indexes below need four rows, so a wrong count ends the test first.
    ASSERT_EQ(roster.size(), 4u);
    EXPECT_EQ(std::tie(roster[0].client, roster[0].group, roster[0].destination, roster[0].payment),
              std::make_tuple(std::string("Tessa Brun"), std::string("3"), std::string("Hollin"), 250u));
    EXPECT_EQ(roster[1].group, "Parcel");
    EXPECT_EQ(roster[2].client, "Fed.Military (by 2-Jan-3250)");
    EXPECT_EQ(roster[2].group, "-");
    EXPECT_EQ(roster[3].client, "Imp. Navy (by 2-Jan-3250)");

    // Knows only contract 3. Contract 4 gets no text and is dropped from the list instead of
    // showing as an empty row.
    const ContractText text = [](std::int32_t id) -> std::optional<std::string> {
        if (id == 3) return std::string("Escort the barge");
        return std::nullopt;
    };
    const auto contracts = mission_contracts(state, text);
    ASSERT_EQ(contracts.size(), 2u);
    // Index 5 is the assassination, the only active mission of the seven that belongs among the
    // contracts.
    EXPECT_EQ(contracts[0].description, state.missions[5].row_text());
    EXPECT_EQ(contracts[0].location, "Hollin");
    EXPECT_EQ(contracts[0].location_detail, "Carrow");
    EXPECT_EQ(contracts[0].deadline, "2-Jan-3250");
    EXPECT_EQ(contracts[0].payment, 250u);
    EXPECT_FALSE(contracts[0].full_width);
    EXPECT_EQ(contracts[1].description, "Escort the barge");
    EXPECT_EQ(contracts[1].payment, 0u);
    EXPECT_TRUE(contracts[1].full_width);
    // Without a text function no script contract can be described, so only the assassination
    // remains.
    EXPECT_EQ(mission_contracts(state, nullptr).size(), 1u);
}

}  // namespace
}  // namespace orvane
