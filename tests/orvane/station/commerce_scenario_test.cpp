/*
 * Runs station commerce with a DocksideDouble in place of the station: fitting equipment, trading,
 * repairing and buying a hull. The scenario carries one player through these in turn, so each step
 * starts from the credits, cargo and loadout the previous one left. The later tests use fresh
 * players and cover refusals and the drive rules. Upgrade rows are found by name and passed on by
 * index, and the list behind that index is built from the current loadout. Cash is counted in
 * tenths of a credit, repair and hull prices in whole credits.
 */
#include "orvane/actions/station_commerce.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/station/upgrades.hpp"
#include "orvane/trade/trade.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/player/records.hpp"
#include "support/render/payloads.hpp"
#include "support/station/dockside_double.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using orv_test::station::DocksideDouble;

constexpr std::uint32_t kStartHull = 20;
constexpr std::uint32_t kSaleHull = 14;

// A model front with one prepared model and these hull statistics by model number.
model_viewer::ModelViewer front_with(std::vector<std::pair<std::uint32_t, orv_core::ships::ShipStats>> hulls) {
    auto front = std::move(*model_viewer::ModelViewer::from_models(
        {model_viewer::ViewerModel::create(kStartHull, 2, 0, orv_test::render::vertex_records({{0, 0, 0, 0}}), {}, {}, 2)},
        {}));
    // The loop below indexes without a bounds check, so a model number passed in must stay below
    // 72. Numbers not listed keep default statistics.
    front.ship_stats.resize(72);
    for (auto& [model, stats] : hulls) front.ship_stats[model] = stats;
    return front;
}

orv_core::ships::ShipStats two_guns() {
    orv_core::ships::ShipStats s;
    s.gun_mountings = 2;
    s.missile_pylons = 2;
    s.fuel_scoop = true;
    return s;
}

// The list depends on the player's loadout and lasers, so look the index up again after either
// changes. EXPECT is used because the fatal ASSERT macros cannot return from a function with a
// result. A missing name fails the test and yields rows.size(), which fit_or_remove answers with
// "No such equipment."
std::size_t row_of(const flight::Flight& player, std::uint16_t tech, std::string_view name) {
    const auto rows = station::upgrades_with(tech, player.loadout, player.combat.lasers, std::nullopt);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
    EXPECT_NE(it, rows.end()) << name;
    return static_cast<std::size_t>(it - rows.begin());
}

// The credits form a chain: 20,000 at the start, 11,000 after the laser, 10,700 after the cargo,
// 10,600 after the repair, then less ten times the hull's price. Changing one step shifts the
// figures of those after it.
TEST(StationCommerceScenario, OutfitTradeRepairAndBuyAHull) {
    // Start type 0 with its standard equipment, 20 t of hull capacity, tech 100, 17 t of
    // good 5 aboard and 2,000.0 credits.
    orv_test::world::ModelTables models;
    models.stat(kSaleHull, 20, 1, 2);  // the hull for sale: drive word 1, a removable drive
    orv_test::navigation::Payloads cache;
    cache.set("base:ship/stats", models.stats_blocks());
    DocksideDouble dock;
    dock.new_game = orv_test::station::new_game(0);
    dock.offers = navigation::StationOffers{};
    dock.offers->hulls = {{.model = kSaleHull, .word = 0}};
    dock.drives[kSaleHull] = 1;
    dock.live.goods[5] = {.availability = 50, .price = 100};
    auto player = orv_test::player::fitted({.cargo = {{5, 17}}, .hull = {30, 40}});
    player.mode = flight::Mode::Docked;
    player.ship = kStartHull;
    player.credits = 20'000;
    player.loadout = trade::baseline(dock, cache, player);
    player.combat.drive = player.loadout.drive;
    player.combat.missiles = player.loadout.missiles;
    const auto front = front_with({{kStartHull, two_guns()}});
    station::DockState menu;
    menu.open(station::Screen::Upgrades);

    // The laser on a hull with two empty gun mountings: the player picks one.
    const std::size_t laser = row_of(player, 100, "1MW Pulse Laser");
    // No slot is given and two mountings are free, so the call only asks: it fills menu.mounting
    // and takes no money. The second call repeats the same row with the chosen slot.
    EXPECT_EQ(fit_or_remove(dock, cache, player, &front, laser, false, std::nullopt, menu), "Select Mounting.");
    ASSERT_TRUE(menu.mounting);
    EXPECT_EQ(*menu.mounting, (station::Mounting{.item = laser, .flags = {true, true, false, false}, .remove = false}));
    EXPECT_EQ(player.credits, 20'000u);

    // slots() lists the indexes of the set flags, here {0, 1}, so entry 1 is slot 1. It is read
    // before the reset, which destroys the mounting it comes from.
    const std::size_t rear = menu.mounting->slots()[1];
    menu.mounting.reset();
    EXPECT_EQ(fit_or_remove(dock, cache, player, &front, laser, false, rear, menu), "Fitting 1MW Pulse Laser.");
    EXPECT_EQ(player.combat.lasers, (orv_core::equipment::Mounts{0, 136, 0, 0}));
    EXPECT_EQ(player.credits, 11'000u);

    // Three more tonnes fit: the lasers count on both sides of the capacity.
    const auto bought = trade::trade(dock, cache, player, 3, 5, true, 10);
    // An order filled only in part still succeeds: of ten tonnes three fit, 17 + 3 = 20, and only
    // those are charged, 3 x 100 = 300 tenths.
    ASSERT_TRUE(bought);
    EXPECT_EQ(*bought, "Your cargo hold is full.");
    EXPECT_EQ(player.hold[5], 20);
    EXPECT_EQ(player.credits, 10'700u);

    // Hull 30 of 40: 250 kg for 10 credits.
    const auto rows = station_repairs(player, &front);
    const auto step = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.kind == station::RepairKind::HullStep; });
    ASSERT_NE(step, rows.end());
    // A hull step needs no hull statistics, so none are passed. It adds one unit, and its price of
    // 10 credits takes 100 tenths.
    EXPECT_EQ(station::apply_repair(player, std::nullopt, *step, 0), "Your repair has been completed, and payment deducted.");
    EXPECT_EQ(player.hull[0], 31);
    EXPECT_EQ(player.credits, 10'600u);

    // The hull for sale, viewed from the Ships list and bought.
    menu.open(station::Screen::Ships);
    menu.saved_selected = 0;
    menu.viewed_ship = 0;
    // The price is read first, because the purchase changes what it depends on: the player's hull
    // and drive, and entry 0, which becomes the hull handed in.
    const auto price = dock.offers->rows({.model = player.ship, .drive = player.loadout.drive}).at(0).price;
    dock.now = 3 * 86'400.0;
    EXPECT_EQ(buy_ship(dock, cache, player, 0),
              "Congratulations on your purchase. Call our upgrade department for the latest in additional equipment.");
    EXPECT_EQ(player.ship, kSaleHull);
    EXPECT_EQ(std::int64_t{player.credits}, 10'600 - price * 10);
    orv_core::equipment::Loadout drive_only;
    drive_only.drive = 1;
    EXPECT_EQ(player.loadout, drive_only);
    EXPECT_TRUE(dock.new_game->bought);
    EXPECT_EQ(dock.offers->hulls.at(0).model, kStartHull);  // taken in part exchange
    EXPECT_EQ(player.combat.lasers, orv_core::equipment::Mounts{});
    EXPECT_EQ(player.combat.energy, 536'870'912u);
    EXPECT_EQ(player.combat.drive, 1);
    // Index 1 of the counters and index 0 of the days both belong to the drive, as the two arrays
    // are in opposite order. A clock of 3 x 86,400 s gives day 3.
    EXPECT_EQ(player.damage.service_counters[1], 500u);
    EXPECT_EQ(player.service_days[0], 3u);
    EXPECT_EQ(player.hull, (std::array<std::uint16_t, 2>{0, 0}));
    // The interplanetary drive weighs 4 t; the standard equipment is no longer counted.
    EXPECT_EQ(trade::capacity(dock, cache, player), 16);

    // buy_ship is not given the menu, so the hull is still on view. The three steps lead to the
    // Ships list, the Shipyard and Services.
    menu.back();
    EXPECT_EQ(menu.screen, station::Screen::Ships);
    menu.back();
    menu.back();
    EXPECT_EQ(menu.screen, station::Screen::Services);
}

// Fitting the first drive sets the drive counter to 500 and its service day to the current one,
// and clears the empty-fuel flag, while the equipment's counter and day stay. The clock stands at
// 2 x 86,400 + 5 s, and only whole days count, so the day is 2.
TEST(FitOrRemove, AFirstDriveStartsAFreshDriveService) {
    orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    dock.now = 2 * 86'400.0 + 5;
    auto player = orv_test::player::fitted({});
    player.credits = 1'000'000;
    player.damage.service_counters = {7, 8};
    player.damage.fuel_empty = true;
    player.service_days = {0, 0};
    station::DockState menu;
    const std::size_t drive = row_of(player, 100, "Class 1 Hyperdrive");
    EXPECT_EQ(fit_or_remove(dock, cache, player, nullptr, drive, false, std::nullopt, menu), "Fitting Class 1 Hyperdrive.");
    EXPECT_EQ(player.damage.service_counters, (std::array<std::uint32_t, 2>{7, 500}));
    EXPECT_FALSE(player.damage.fuel_empty);
    EXPECT_EQ(player.service_days, (std::array<std::uint32_t, 2>{2, 0}));

    // A second drive is refused and the service state stays.
    player.damage.service_counters = {7, 8};
    // Looked up again, since the fitted drive is now part of the loadout the rows are built from.
    const std::size_t other = row_of(player, 100, "Interplanetary drive");
    EXPECT_EQ(fit_or_remove(dock, cache, player, nullptr, other, false, std::nullopt, menu),
              "You may have only one drive system.");
    EXPECT_EQ(player.damage.service_counters, (std::array<std::uint32_t, 2>{7, 8}));
}

TEST(FitOrRemove, TheHullsFactsAndTheRowList) {
    orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    dock.hull_capacity = 10;
    auto player = orv_test::player::fitted({.cargo = {{0, 4}}, .drive = 2});
    player.credits = 1'000'000;
    station::DockState menu;
    const auto rows = station::upgrades_with(100, player.loadout, player.combat.lasers, std::nullopt);
    EXPECT_EQ(fit_or_remove(dock, cache, player, nullptr, rows.size(), false, std::nullopt, menu), "No such equipment.");

    // 10 t of hull, the 10 t drive and 4 t of cargo: nothing more fits.
    const std::size_t scanner = row_of(player, 100, "Scanner");
    // The room left is 10 - 10 - 4 = -4 t, so it has to be treated as a signed figure; wrapped to
    // unsigned it would look like ample space.
    EXPECT_EQ(fit_or_remove(dock, cache, player, nullptr, scanner, false, std::nullopt, menu),
              "You do not have enough space in your ship for a Scanner.");

    // A negative gun-mountings byte counts as none; a negative drive word is built in.
    dock.hull_capacity = 100;
    orv_core::ships::ShipStats odd;
    odd.gun_mountings = 0xF0;
    odd.drive = -2;
    const auto front = front_with({{player.ship, odd}});
    EXPECT_EQ(fit_or_remove(dock, cache, player, &front, row_of(player, 100, "1MW Pulse Laser"), false, std::nullopt,
                            menu),
              "Your ship does not have a gun mounting.");
    EXPECT_EQ(fit_or_remove(dock, cache, player, &front, row_of(player, 100, "Class 1 Hyperdrive"), true, std::nullopt,
                            menu),
              "The drive is an integral part of your ship.");
    EXPECT_EQ(fit_or_remove(dock, cache, player, &front, row_of(player, 100, "Fuel Scoop"), false, std::nullopt, menu),
              "Your ship does not have a fuel scoop mounting.");
}

// Each case meets one refusal and checks that player, offers and the bought flag stay as they
// were. The player has no money in any of them, so the first three messages also show that those
// checks come before the price check.
TEST(BuyShip, RefusalsChangeNothing) {
    orv_test::navigation::Payloads cache;
    auto player = orv_test::player::fitted({.drive = 2});
    player.ship = kSaleHull;
    player.credits = 0;
    struct Case {
        const char* what;
        void (*prepare)(DocksideDouble&);
        std::size_t index;
        const char* message;
    };
    const Case cases[] = {
        {"in flight", [](DocksideDouble& d) { d.docked_at.reset(); }, 0, "Not docked."},
        {"no offers", [](DocksideDouble& d) { d.offers.reset(); }, 0, "no station offers"},
        {"past the list", [](DocksideDouble&) {}, 1, "That hull is no longer on the list."},
        {"too dear", [](DocksideDouble&) {}, 0, "You cannot afford that ship, even with the part exchange."},
    };
    for (const auto& c : cases) {
        DocksideDouble dock;
        dock.new_game = orv_test::station::new_game(0);
        dock.offers = navigation::StationOffers{};
        dock.offers->hulls = {{.model = 30, .word = 0}};
        c.prepare(dock);
        const auto before_player = player;
        const auto before_offers = dock.offers;
        auto p = player;
        EXPECT_EQ(buy_ship(dock, cache, p, c.index), c.message) << c.what;
        EXPECT_EQ(p, before_player) << c.what;
        EXPECT_EQ(dock.offers, before_offers) << c.what;
        EXPECT_FALSE(dock.new_game->bought) << c.what;
    }
}

// No drive is set in the double for this hull, so the purchase leaves an empty loadout, and the
// service counters and days keep their old values. No new game is set either, which buy_ship has
// to accept.
TEST(BuyShip, AHullWithoutDriveSkipsTheDriveService) {
    orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    dock.offers = navigation::StationOffers{};
    dock.offers->hulls = {{.model = kSaleHull, .word = 0}};
    auto player = orv_test::player::fitted({.drive = 2});
    player.credits = 1'000'000;
    player.damage.service_counters = {7, 8};
    player.service_days = {4, 5};
    buy_ship(dock, cache, player, 0);
    EXPECT_EQ(player.loadout, orv_core::equipment::Loadout{});
    EXPECT_EQ(player.combat.drive, 0);
    EXPECT_EQ(player.damage.service_counters, (std::array<std::uint32_t, 2>{7, 8}));
    EXPECT_EQ(player.service_days, (std::array<std::uint32_t, 2>{4, 5}));
    // The Upgrades rows then offer the drives for fitting.
    const auto rows = station::upgrades_with(100, player.loadout, player.combat.lasers, std::nullopt);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.name == "Class 1 Hyperdrive" && r.state == 0; }));
}

}  // namespace
}  // namespace orvane
