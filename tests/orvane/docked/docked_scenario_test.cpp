// A docked visit on a dockside double, every frame as the main loop runs it: the lists
// gathered, the keys dispatched, the pages built and drawn.
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/docked/dockside_commerce.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "support/docked/docked_frame.hpp"
#include "support/flight_view/world_front.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/screen/test_screen.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/names_text.hpp"

#include <gtest/gtest.h>

namespace orvane::docked {
namespace {

using S = station::Screen;

constexpr std::uint32_t kPlayerShip = 20;
constexpr std::size_t kLegalGoods = 20;

// A docked station: goods 20 and later illegal, two hulls for sale, tech level 100.
struct DocksideDouble final : station::Dockside {
    station::Legality legality{};
    std::vector<std::uint8_t> tables = orv_test::world::MarketTables().bytes();
    orv_core::market::Market stock;
    navigation::StationOffers offers;
    orv_core::npc::Legal legal_record;

    DocksideDouble() {
        for (std::size_t i = kLegalGoods; i < legality.size(); ++i) legality[i] = 0x80;
        for (std::size_t i = 0; i < stock.goods.size(); ++i)
            stock.goods[i] = {.availability = 50, .price = 100 + 10 * static_cast<std::int32_t>(i)};
        offers.hulls = {{.model = 19, .word = 5}, {.model = 21, .word = 9}};
    }

    std::optional<std::size_t> docked() const override { return 0; }
    orv_core::Result<station::Legality> conditions(const orv_content::AssetLookup&) const override { return legality; }
    std::span<const std::uint8_t> market_bytes() const override { return tables; }
    orv_core::Result<orv_core::market::Market*> market(const orv_content::AssetLookup&, std::size_t) override {
        return &stock;
    }
    std::int32_t hold(const orv_content::AssetLookup&, std::uint32_t) const override { return 20; }
    std::optional<std::uint8_t> unbought_start() const override { return std::nullopt; }
    void mark_bought() override {}
    std::optional<std::uint32_t> tech_level(const orv_content::AssetLookup&) const override { return 100; }
    double clock() const override { return 3 * 86'400.0; }
    double start_clock() const override { return 0; }
    orv_core::Result<navigation::StationOffers*> station_offers(const orv_content::AssetLookup&,
                                                                 std::size_t) override {
        return &offers;
    }
    std::uint8_t hull_drive(const orv_content::AssetLookup&, std::uint32_t) const override { return 0; }
    orv_core::npc::Legal& legal() override { return legal_record; }
    std::uint32_t allegiance() const override { return 1; }
};

std::uint64_t fnv(std::uint64_t h, const std::vector<std::uint32_t>& words) {
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b) h = (h ^ ((w >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
    return h;
}

TEST(DockedScenario, AVisitOfTheStation) {
    DocksideDouble dockside;
    orv_test::navigation::Payloads cache;
    cache.set("base:ship/stats", std::vector<std::uint8_t>(72 * 48, 0))
        .set("base:text/names", orv_test::world::NamesText().bytes());
    model_viewer::ModelViewer front = orv_test::flight_view::world_front();
    orv_core::ships::ShipStats two_guns;
    two_guns.gun_mountings = 2;
    front.ship_stats.assign(72, std::nullopt);
    front.ship_stats[kPlayerShip] = two_guns;

    flight::Flight player;
    player.mode = flight::Mode::Docked;
    player.ship = kPlayerShip;
    player.credits = 20'000;
    player.hold.assign(38, 0);
    player.hull = {30, 40};

    screen::Screen s = orv_test::screen::coded_screen();
    const station::Measure measure = [&s](std::string_view t) { return s.measure(t); };
    DocksideCommerce commerce(dockside, cache, player, &front, "Pellam Station");
    station::DockState dock;
    ShipClocks clocks{.session = 0, .page = 0, .step = 0.05};
    std::uint64_t digest = 0xcbf29ce484222325ull;
    int step = 0;

    const auto frame = [&](const Keys& keys, bool sound) {
        ++step;
        const Lists before = orv_test::docked::gather(dockside, cache, player, dock, &front, "Pellam Station");
        Outcome out = dispatch(dock, before, commerce, keys, measure);
        EXPECT_EQ(out.menu_sound, sound) << "frame " << step;
        const Lists lists = orv_test::docked::gather(dockside, cache, player, dock, &front, "Pellam Station");
        clocks.session += 0.05;
        Frame f = build_frame(dock, lists, cache, measure, clocks);
        s.dock = f.dock;
        s.market = f.market;
        s.ship_view = f.ship_view;
        s.draw(player, screen::ViewRecord{}, nullptr);
        digest = fnv(digest, s.rgb);
        return std::pair{std::move(out), std::move(f)};
    };

    // Services; Key4 opens the market, kept at the 13 rows before its end.
    auto [idle, services] = frame({}, false);
    ASSERT_TRUE(services.dock);
    EXPECT_EQ(services.dock->title, "Pellam Station Services");
    auto [opened, market] = frame({.number = 3}, true);
    EXPECT_EQ(opened.status, "Choose Buy or Sell to trade one unit.");
    dock.scroll = 15;
    std::tie(idle, market) = frame({}, false);
    ASSERT_TRUE(market.market);
    EXPECT_EQ(market.market->rows.size(), kLegalGoods);
    EXPECT_EQ(market.market->scroll, 7u);
    EXPECT_EQ(dock.scroll, 7u);

    // Buy one unit of the first shown commodity (good 7) with its button.
    auto [bought, after_buy] = frame({.click = std::pair{124, 15}}, true);
    ASSERT_EQ(bought.log.size(), 1u);
    EXPECT_EQ(bought.log[0].first, kTradeLog);
    EXPECT_EQ(player.hold[7], 1u);
    EXPECT_EQ(player.credits, 20'000u - 170u);
    EXPECT_EQ(after_buy.market->rows[7].tonnes, 1u);

    auto [left, back_home] = frame({.backspace = true}, true);
    EXPECT_EQ(dock.screen, S::Services);
    EXPECT_EQ(left.status, "Which service do you require?");

    // Shipyard, Upgrades: fitting a laser on a two-gun hull asks for the mounting.
    frame({.number = 1}, true);
    auto [upgrades_open, upgrades] = frame({.number = 0}, true);
    EXPECT_EQ(dock.screen, S::Upgrades);
    const Lists now = orv_test::docked::gather(dockside, cache, player, dock, &front, "Pellam Station");
    std::size_t laser = now.upgrades.size();
    for (std::size_t i = 0; i < now.upgrades.size(); ++i)
        if (now.upgrades[i].index == 21) laser = i;
    ASSERT_LT(laser, now.upgrades.size());
    for (std::size_t i = 0; i < laser; ++i) frame({.down = true}, true);
    auto [asked, choice] = frame({.enter = true}, true);
    EXPECT_EQ(asked.status, "Select Mounting.");
    ASSERT_TRUE(dock.mounting);
    ASSERT_TRUE(choice.dock);
    std::vector<std::string> rows;
    for (const auto& r : choice.dock->rows) rows.push_back(r.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Front Gun Mounting", "Rear Gun Mounting"}));
    auto [cancelled, upgrades_again] = frame({.backspace = true}, true);
    EXPECT_FALSE(dock.mounting);
    EXPECT_EQ(dock.screen, S::Upgrades);
    EXPECT_EQ(dock.selected, laser);
    EXPECT_EQ(cancelled.status, "Choose Fit or Remove for required item.");

    // Ships: View shows the hull's page; going back returns to the list.
    frame({.backspace = true}, true);
    EXPECT_EQ(dock.screen, S::Shipyard);
    auto [ships_open, ships] = frame({.number = 2}, true);
    EXPECT_EQ(dock.screen, S::Ships);
    ASSERT_TRUE(ships.dock);
    EXPECT_EQ(ships.dock->row_count, 2u);
    auto [viewed, page] = frame({.click = std::pair{136, 15}}, true);
    EXPECT_EQ(dock.viewed_ship, 0u);
    ASSERT_TRUE(page.ship_view);
    EXPECT_EQ(page.ship_view->model, 19u);
    EXPECT_EQ(page.dock->row_count, 1u);
    std::tie(idle, page) = frame({}, false);
    ASSERT_TRUE(page.ship_view);
    frame({.backspace = true}, true);
    EXPECT_EQ(dock.viewed_ship, std::nullopt);
    EXPECT_EQ(dock.screen, S::Ships);

    // Police with no fine: "Hang up." goes back to the Shipyard.
    frame({.backspace = true}, true);
    auto [police_open, police] = frame({.number = 3}, true);
    EXPECT_EQ(police_open.status, "You have no outstanding fine in this jurisdiction.");
    ASSERT_TRUE(police.dock);
    ASSERT_EQ(police.dock->rows.size(), 1u);
    EXPECT_EQ(police.dock->rows[0].text, "Hang up.");
    auto [hung_up, shipyard] = frame({.number = 0}, true);
    EXPECT_EQ(dock.screen, S::Shipyard);
    EXPECT_EQ(hung_up.status, "Which service do you require?");

    EXPECT_EQ(digest, 0xddb45bdedf9689b2u) << std::hex << digest;
}

}  // namespace
}  // namespace orvane::docked
