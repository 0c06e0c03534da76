// A docked visit of the synthetic installation's station (a type-3 new game), every frame
// as the main loop runs it: the lists gathered from the game, the keys dispatched, the
// pages built and drawn.
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/docked/dockside_commerce.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "support/app/run_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace orvane::docked {
namespace {

using S = station::Screen;

// Each word is folded in byte by byte, low byte first, so the value does not depend on the host's
// byte order. The caller passes the running hash in, which lets successive frames chain into one
// digest.
std::uint64_t fnv(std::uint64_t h, const std::vector<std::uint32_t>& words) {
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b) h = (h ^ ((w >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
    return h;
}

TEST(DockedScenario, AVisitOfTheStation) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("orv-docked-scenario-" + std::to_string(::getpid()));
    // The process id in the directory name keeps test processes running at the same time out of
    // each other's saves.
    std::filesystem::create_directories(root / "saves");
    orv_test::app::Loop loop = orv_test::app::docked_loop(root / "saves");
    ASSERT_TRUE(loop.state);
    RunState& state = *loop.state;
    navigation::Navigator& nav = *state.navigator;
    flight::Flight& player = state.player;
    player.credits = 200'000;
    // An empty hold makes the later check exact: one purchase must leave a count of 1.
    player.hold.assign(38, 0);
    const orv_content::CacheLookup cache(*state.cache);
    const model_viewer::ModelViewer* front = &*state.model_viewer;
    const std::string name = nav.bodies[*nav.docked].name;

    screen::Screen& s = state.screen;
    const station::Measure measure = [&s](std::string_view t) { return s.measure(t); };
    station::NavigatorDockside dockside(nav);
    DocksideCommerce commerce(dockside, cache, player, front, name);
    station::DockState dock;
    ShipClocks clocks{.session = 0, .page = 0, .step = 0.05};
    std::uint64_t digest = 0xcbf29ce484222325ull;
    int step = 0;
    // The sources point into the loop state, so `loop` has to outlive every frame.
    const Sources sources{.front = front, .messages = &*state.message_table, .market_average = false, .military = nullptr};

    // Runs one frame and returns what the keys did together with the pages built. The lists are
    // gathered twice: dispatch works on what the player saw before the keys, while the page needs
    // the state that dispatch left behind, such as a new screen or a changed hold.
    const auto frame = [&](const Keys& keys, bool sound) {
        ++step;
        const Lists before = gather(nav, cache, player, dock, sources);
        Outcome out = dispatch(dock, before, commerce, keys, measure);
        EXPECT_EQ(out.menu_sound, sound) << "frame " << step;
        const Lists lists = gather(nav, cache, player, dock, sources);
        // Time moves by a fixed step instead of the wall clock, so the pixels of a frame can be
        // repeated.
        clocks.session += 0.05;
        Frame f = build_frame(dock, lists, cache, measure, clocks);
        // All three pages are assigned each time, empty ones included, so a page that has been
        // left does not stay on the screen.
        s.dock = f.dock;
        s.market = f.market;
        s.ship_view = f.ship_view;
        s.draw(player, screen::ViewRecord{}, nullptr);
        // Pixels of every frame enter the digest, so an added, removed or reordered frame changes
        // the final value too.
        digest = fnv(digest, s.rgb);
        return std::pair{std::move(out), std::move(f)};
    };

    // Services; Key4 opens the market, kept at the 13 rows before its end.
    auto [idle, services] = frame({}, false);
    ASSERT_TRUE(services.dock);
    EXPECT_EQ(services.dock->title, name + " Services");
    // `number` counts from zero, so 3 stands for Key4.
    auto [opened, market] = frame({.number = 3}, true);
    EXPECT_EQ(opened.status, "Choose Buy or Sell to trade one unit.");
    ASSERT_TRUE(market.market);
    const std::size_t goods = market.market->rows.size();
    // The unsigned `goods - 13` below would wrap on a shorter list, and there would be nothing to
    // scroll.
    ASSERT_GT(goods, 13u);
    // Scroll is set past the end on purpose. With 20 goods, 20 must come back as 7, both in the
    // page and in the dock state itself.
    dock.scroll = goods;
    std::tie(idle, market) = frame({}, false);
    ASSERT_TRUE(market.market);
    EXPECT_EQ(market.market->scroll, goods - 13);
    EXPECT_EQ(dock.scroll, goods - 13);

    // Buy one unit of the first shown good with its button.
    const trade::Listing good = gather(nav, cache, player, dock, sources).listing->at(goods - 13);
    const std::uint32_t credits = player.credits;
    auto [bought, after_buy] = frame({.click = std::pair{124, 15}}, true);
    ASSERT_EQ(bought.log.size(), 1u);
    EXPECT_EQ(bought.log[0].first, kTradeLog);
    // The hold is indexed by the good's own index, while the market rows below are indexed by
    // position in the listing.
    EXPECT_EQ(player.hold[good.index], 1u);
    EXPECT_EQ(player.credits, credits - static_cast<std::uint32_t>(good.price));
    EXPECT_EQ(after_buy.market->rows[goods - 13].tonnes, 1u);

    auto [left, back_home] = frame({.backspace = true}, true);
    EXPECT_EQ(dock.screen, S::Services);
    EXPECT_EQ(left.status, "Which service do you require?");

    // Shipyard, Upgrades: fitting a laser on a hull with two empty gun mountings asks for
    // the mounting.
    frame({.number = 1}, true);
    auto [upgrades_open, upgrades] = frame({.number = 0}, true);
    EXPECT_EQ(dock.screen, S::Upgrades);
    const Lists now = gather(nav, cache, player, dock, sources);
    // The list size stands for "not found", so the assertion after the loop stops the test before
    // any key is pressed for a missing item.
    std::size_t laser = now.upgrades.size();
    for (std::size_t i = 0; i < now.upgrades.size(); ++i)
        if (now.upgrades[i].index == 21) laser = i;
    ASSERT_LT(laser, now.upgrades.size());
    // One Down per row moves the selection to the laser. Each press is a drawn frame, so the
    // laser's place in the list also shapes the digest.
    for (std::size_t i = 0; i < laser; ++i) frame({.down = true}, true);
    auto [asked, choice] = frame({.enter = true}, true);
    EXPECT_EQ(asked.status, "Select Mounting.");
    ASSERT_TRUE(dock.mounting);
    ASSERT_TRUE(choice.dock);
    std::vector<std::string> rows;
    for (const auto& r : choice.dock->rows) rows.push_back(r.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Rear Gun Mounting", "Top Turret Mounting"}));
    auto [cancelled, upgrades_again] = frame({.backspace = true}, true);
    // Backspace drops only the pending mounting choice: the screen stays on Upgrades and the
    // selection is the laser again, not a row of the mounting list.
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
    const std::vector<ShipRow> hulls = gather(nav, cache, player, dock, sources).ships;
    ASSERT_FALSE(hulls.empty());
    EXPECT_EQ(ships.dock->row_count, hulls.size());
    auto [viewed, page] = frame({.click = std::pair{136, 15}}, true);
    // The viewed ship is an index into the gathered hulls, so 0 must show the model of `hulls[0]`.
    EXPECT_EQ(dock.viewed_ship, 0u);
    ASSERT_TRUE(page.ship_view);
    EXPECT_EQ(page.ship_view->model, hulls[0].model);
    EXPECT_EQ(page.dock->row_count, 1u);
    // A frame without keys must keep the ship's page open and make no sound.
    std::tie(idle, page) = frame({}, false);
    ASSERT_TRUE(page.ship_view);
    frame({.backspace = true}, true);
    // The ship's page is a state within the Ships screen: the first Backspace clears
    // `viewed_ship`, and a second one is needed to reach the Shipyard.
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

    // One value pins the pixels of the whole visit. A mismatch prints the computed digest in hex
    // but not the frame that differs, so the checks above are the place to look first.
    EXPECT_EQ(digest, 0x97011dd121caa9b3u) << std::hex << digest;
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orvane::docked
