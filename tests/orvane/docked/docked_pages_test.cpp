#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/docked/docked_pages.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::docked {
namespace {

using S = station::Screen;
namespace missions = orv_core::missions;

const station::Measure kFour = [](std::string_view t) { return std::uint64_t{4} * t.size(); };
const orv_test::navigation::Payloads kNoCache;

// Records what the docked menu asked of the commerce.
struct FakeCommerce final : Commerce {
    std::vector<std::string> calls;
    orv_core::Result<std::pair<std::size_t, std::size_t>> counts = std::pair<std::size_t, std::size_t>{2, 3};

    orv_core::Result<std::string> trade(std::size_t index, bool buy, std::uint32_t count) override {
        calls.push_back(orv_core::format("trade {} {} {}", index, buy ? "buy" : "sell", count));
        if (index == 99) return orv_core::Error{"no such commodity"};
        return std::string("Traded.");
    }
    std::string police_sting() override {
        calls.push_back("sting");
        return "Caught.";
    }
    std::string fit_or_remove(std::size_t row, bool remove, std::optional<std::size_t> mount,
                              station::DockState& dock) override {
        calls.push_back(orv_core::format("{} {} {}", remove ? "remove" : "fit", row, mount ? int(*mount) : -1));
        if (!mount && row == 1) {
            dock.mounting = station::Mounting{.item = 1, .flags = {true, true, false, false}, .remove = remove};
            return "Select Mounting.";
        }
        return "Fitted.";
    }
    std::pair<std::string, bool> buy_ship(std::size_t index) override {
        calls.push_back(orv_core::format("buy {}", index));
        return {"Bought.", index == 0};
    }
    std::string repair(const station::RepairRow& row) override {
        calls.push_back("repair " + row.label);
        return "Repaired.";
    }
    orv_core::Result<std::pair<std::size_t, std::size_t>> offer_counts() override { return counts; }
    std::string police_message() override { return "Police here."; }
    void read_page(std::size_t index) override { calls.push_back(orv_core::format("read {}", index)); }
};

Lists base_lists() {
    Lists l;
    l.station_name = "Hallam Port";
    l.hold = {.slots = {}, .capacity = 40, .used = 7};
    l.credits = 12'345;
    l.cabins_occupied = 1;
    l.cabins = 2;
    l.market_tables = true;
    return l;
}

std::vector<trade::Listing> listing(std::size_t n) {
    std::vector<trade::Listing> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({.name = "Good " + std::to_string(i), .index = i + 3, .price = 100, .stock = 9, .tonnes = 0});
    return rows;
}

Frame build(station::DockState& dock, const Lists& lists) {
    ShipClocks clocks;
    return build_frame(dock, lists, kNoCache, kFour, clocks);
}

std::vector<std::string> texts(const station::DockView& view) {
    std::vector<std::string> out;
    for (const auto& r : view.rows) out.push_back(r.text);
    return out;
}

// ---- Building the pages ----

TEST(DockedPages, MenusAndFigures) {
    station::DockState dock;
    dock.selected = 9;  // no clamping on the fixed menus
    Lists lists = base_lists();
    lists.credits = 3'000'000'000u;
    const Frame f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    EXPECT_FALSE(f.market);
    EXPECT_EQ(f.dock->title, "Hallam Port Services");
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Launch Request", "Shipyard", "Bulletin Board", "Stockmarket"}));
    EXPECT_EQ(f.dock->rows[0].detail, "(Request launch permission from traffic control)");
    EXPECT_EQ(f.dock->row_count, 4u);
    EXPECT_EQ(f.dock->cash, std::numeric_limits<std::int32_t>::max()) << "credits capped";
    EXPECT_EQ(std::tie(f.dock->cargo, f.dock->capacity, f.dock->cabins_occupied, f.dock->cabins),
              std::make_tuple(7, 40, 1, 2));
    EXPECT_EQ(dock.selected, 9u);
}

TEST(DockedPages, ASelectionPastAShrunkenListIsPulledBack) {
    Lists lists = base_lists();
    lists.repairs = {{.label = "Deluxe", .price = 80, .kind = {}, .target = 0},
                     {.label = "Hull", .price = 10, .kind = {}, .target = 0}};
    station::DockState dock;
    dock.open(S::Repairs);
    dock.selected = 7;
    dock.scroll = 5;
    const Frame f = build(dock, lists);
    EXPECT_EQ(dock.selected, 1u);
    EXPECT_EQ(dock.scroll, 0u);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(f.dock->rows[1].columns, (std::vector<station::DockColumn>{{292, "$10", 125}}));
    lists.repairs.clear();
    build(dock, lists);
    EXPECT_EQ(dock.selected, 0u);
}

TEST(DockedPages, Police) {
    Lists lists = base_lists();
    station::DockState dock;
    dock.open(S::Police);
    dock.selected = 3;
    Frame f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Hang up."}));
    EXPECT_EQ(f.dock->rows[0].detail, std::nullopt);
    EXPECT_EQ(f.dock->selected, 0u);
    lists.fine = 5'000;
    f = build(dock, lists);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Pay fine"}));
    EXPECT_EQ(f.dock->rows[0].detail, "$500.0 fine");
    EXPECT_EQ(f.dock->title, "Hallam Port Contact Local Police");
}

TEST(DockedPages, ShipsAndTheViewedHull) {
    Lists lists = base_lists();
    lists.ships = {{.name = "Corvid", .price = 5'000, .exchange = 1'200, .tonnes = 30, .model = 3, .seed = 7},
                   {.name = "Heron", .price = 900, .exchange = -350, .tonnes = 12, .model = 3, .seed = 8}};
    station::DockState dock;
    dock.open(S::Ships);
    Frame f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(f.dock->rows[1].columns, (std::vector<station::DockColumn>{
                                           {228, "$900", 125}, {258, "-$350", 125}, {306, "12t", 125}}));
    EXPECT_EQ(f.dock->rows[0].columns[1].text, "$1200");

    // Viewing a hull: its row alone; the ship page when its statistics are there.
    dock.viewed_ship = 1;
    orv_test::navigation::Payloads cache;
    cache.set("base:ship/stats", std::vector<std::uint8_t>(4 * 48, 0)).set("base:text/names", {});
    ShipClocks clocks{.session = 2.0, .page = 0.5, .step = 0.25};
    f = build_frame(dock, lists, cache, kFour, clocks);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Heron"}));
    EXPECT_EQ(f.dock->row_count, 1u);
    ASSERT_TRUE(f.ship_view);
    EXPECT_EQ(f.ship_view->model, 3u);
    EXPECT_EQ(f.ship_view->clock, 2u * 65'536u);
    EXPECT_EQ(f.ship_view->elapsed, 49'152u);  // 0.75 s: the page clock grew first
    EXPECT_EQ(clocks.page, 0.75);

    // A viewed hull that left the list goes back to it.
    lists.ships.pop_back();
    f = build(dock, lists);
    EXPECT_EQ(dock.viewed_ship, std::nullopt);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Corvid"}));
    EXPECT_FALSE(f.ship_view);
}

TEST(DockedPages, MilitaryHidesOffersHeld) {
    Lists lists = base_lists();
    missions::Offer held;
    held.text = "Deliver the crate";
    held.code = 38'990;
    held.seed = 5;
    missions::Offer fresh = held;
    fresh.text = "Strike the depot";
    fresh.seed = 6;
    lists.military = {held, fresh};
    lists.day = 40;
    ASSERT_TRUE(lists.missions.accept(held, 40, 1, "Tarn"));
    ASSERT_TRUE(lists.missions.is_offer_known(held, 40));
    station::DockState dock;
    dock.open(S::Military);
    const Frame f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Strike the depot"}));
    EXPECT_EQ(f.dock->title, "Military Missions");
}

TEST(DockedPages, JournalAndComms) {
    Lists lists = base_lists();
    lists.journals = {{.name = "Trade Gazette", .status = std::string("Subscribed")}, {.name = "Almanac", .status = {}}};
    lists.missions.journal = {{.day = 0, .kind = {}, .text = "Accepted a parcel"},
                              {.day = 1, .kind = {}, .text = "Delivered it"}};
    lists.missions.pages = {{.kind = {}, .day = 0, .text = "Hello", .unread = true}};
    station::DockState dock;
    dock.open(S::Journal);
    dock.selected = 3;
    Frame f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    const std::string day1 = galaxy_map::date_short_text(86'400);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Trade Gazette", "Almanac", day1 + ": Delivered it",
                                                        galaxy_map::date_short_text(0) + ": Accepted a parcel"}));
    EXPECT_EQ(f.dock->rows[0].columns, (std::vector<station::DockColumn>{{200, "Subscribed", 15}}));
    EXPECT_EQ(f.dock->title, "Ship Library Archives");

    // Opening an issue pulls the cursor and scroll to 0; the title is the journal's.
    dock.open_entry = 1;
    f = build(dock, lists);
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(std::size_t{0}, std::size_t{0}));
    EXPECT_TRUE(f.dock->rows.empty());
    EXPECT_EQ(f.dock->title, "Almanac");
    dock.open_entry = 5;
    EXPECT_EQ(build(dock, lists).dock->title, "Ship Library Archives");

    dock.open(S::Comms);
    f = build(dock, lists);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{galaxy_map::date_short_text(0) + ": Hello"}));
}

TEST(DockedPages, Market) {
    Lists lists = base_lists();
    lists.listing = listing(20);
    station::DockState dock;
    dock.open(S::Market);
    dock.scroll = 15;
    dock.selected = 30;
    Frame f = build(dock, lists);
    EXPECT_FALSE(f.dock);
    ASSERT_TRUE(f.market);
    EXPECT_EQ(dock.scroll, 7u);
    EXPECT_EQ(dock.selected, 19u);
    EXPECT_EQ(f.market->scroll, 7u);
    EXPECT_EQ(f.market->title, "Hallam Port");
    EXPECT_EQ(f.market->rows.size(), 20u);
    EXPECT_FALSE(f.market->rows[0].has_average) << "without the enhancement";
    EXPECT_EQ(std::tie(f.market->cash, f.market->cargo, f.market->capacity), std::make_tuple(12'345, 7, 40));

    // A black market's dealer: its company's name, unless that is empty.
    dock.open_black_market(false, 42);
    lists.company_name = "Brightwater Holdings";
    EXPECT_EQ(build(dock, lists).market->title, "Brightwater Holdings");
    EXPECT_TRUE(build(dock, lists).market->black_market);
    lists.company_name = "";
    EXPECT_EQ(build(dock, lists).market->title, "Hallam Port");

    // A failing listing builds no page; missing tables an empty docked page.
    lists.listing.reset();
    f = build(dock, lists);
    EXPECT_FALSE(f.dock || f.market || f.ship_view);
    lists.market_tables = false;
    f = build(dock, lists);
    ASSERT_TRUE(f.dock);
    EXPECT_TRUE(f.dock->rows.empty());
    EXPECT_EQ(f.dock->screen, S::Market);
}

TEST(DockedPages, TextScreens) {
    Lists lists = base_lists();
    lists.script_rows = {"Yes", "No", "Maybe"};
    lists.script_title = "A stranger hails you";
    station::DockState dock;
    dock.open(S::Script);
    Frame f = build(dock, lists);
    EXPECT_EQ(dock.scroll, 0u) << "every row fits";
    EXPECT_EQ(f.dock->title, "A stranger hails you");

    // The walk starts at the first visible row itself, so the bound never pulls it back
    // inside the list; it only stops it past the end.
    lists.script_rows.assign(20, "Row");
    dock.scroll = 15;
    dock.selected = 25;
    build(dock, lists);
    EXPECT_EQ(dock.scroll, 15u);
    EXPECT_EQ(dock.selected, 19u);
    dock.scroll = 25;
    build(dock, lists);
    EXPECT_EQ(dock.scroll, 20u);

    const std::vector<std::int32_t> heights = {30, 10, 40, 10};
    EXPECT_EQ(text_scroll_bound(heights, 0), 0u);  // 15, 45, 55, 95: all four
    EXPECT_EQ(text_scroll_bound(heights, 4), 4u);
    const std::vector<std::int32_t> tall = {60, 70, 60};
    EXPECT_EQ(text_scroll_bound(tall, 0), 1u);  // 75 + 70 + 10 > 147: two rows counted
}

TEST(DockedPages, Briefings) {
    Lists lists = base_lists();
    station::DockState dock;
    dock.open(S::Briefing);
    EXPECT_EQ(build(dock, lists).dock->title, "Military Missions") << "no briefing";
    for (const auto& [code, want] : {std::pair<std::uint16_t, const char*>{38'943, "Video Link"},
                                     {38'946, "Video Link"},
                                     {38'947, "Military Missions"},
                                     {38'942, "Military Missions"}}) {
        missions::Briefing briefing;
        briefing.offer.code = code;
        dock.open_briefing(briefing);
        EXPECT_EQ(build(dock, lists).dock->title, want) << code;
    }
}

TEST(DockedPages, ScriptMenusOverTheBoard) {
    Lists lists = base_lists();
    lists.posts = {"Advert zero", "Advert one"};
    using orv_core::script::menu::Entry;
    lists.board_menu = ScriptMenu{
        .entries = {Entry{.code = 1, .words = {0x4E415456, 1, 0}, .flags = 0, .ship = 0, .extra = {}},
                    Entry{.code = 40'000, .words = {}, .flags = 0, .ship = 0, .extra = {}}},
        .texts = {"A script line"}};
    station::DockState dock;
    dock.open(S::Bulletin);
    EXPECT_EQ(texts(*build(dock, lists).dock), (std::vector<std::string>{"Advert one", "A script line"}));
}

// The scripts' menu over a list: only a menu of the list's type covers it, and its own
// entries take the Script screen's texts at their places (the built-in ones take the
// list's rows), in order.
TEST(DockedPages, TheScriptMenuOverAListTakesTheTextsOfItsOwnEntries) {
    using orv_core::script::menu::Entry;
    const auto native = [](std::int32_t index) {
        return Entry{.code = index, .words = {0x4E415456, index, 0}, .flags = 0, .ship = 0, .extra = {}};
    };
    const Entry own{.code = 0x9A01, .words = {}, .flags = 0, .ship = 0, .extra = {}};
    orv_core::script::menu::Menu menu;
    menu.screen = kBoardMenu;
    menu.entries = {native(0), own, native(1), own};
    const std::vector<std::string> script_texts = {"[0]", "Crew sought", "[1]", "Cargo run"};

    struct Case {
        const char* label;
        std::int32_t kind;
        std::size_t texts;  // how many of the Script screen's texts there are
        std::optional<std::vector<std::string>> want;
    };
    const Case cases[] = {
        {"board menu", kBoardMenu, 4, std::vector<std::string>{"Crew sought", "Cargo run"}},
        {"texts not rebuilt yet", kBoardMenu, 2, std::vector<std::string>{"Crew sought", ""}},
        {"another type", kMilitaryMenu, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto over = script_menu_over(menu, c.kind, std::span(script_texts).first(c.texts));
        ASSERT_EQ(over.has_value(), c.want.has_value()) << c.label;
        if (!over) continue;
        EXPECT_EQ(over->entries, menu.entries) << c.label;
        EXPECT_EQ(over->texts, *c.want) << c.label;
    }

    // On the Bulletin screen the posts take the built-in rows.
    Lists lists = base_lists();
    lists.posts = {"Advert zero", "Advert one"};
    lists.board_menu = script_menu_over(menu, kBoardMenu, script_texts);
    station::DockState dock;
    dock.open(S::Bulletin);
    EXPECT_EQ(texts(*build(dock, lists).dock),
              (std::vector<std::string>{"Advert zero", "Crew sought", "Advert one", "Cargo run"}));
}

// ---- The key dispatch ----

TEST(DockDispatch, NumberKeysOnServices) {
    Lists lists = base_lists();
    FakeCommerce commerce;
    station::DockState dock;
    const Outcome out = dispatch(dock, lists, commerce, {.number = 3}, kFour);
    EXPECT_EQ(dock.screen, S::Market);
    EXPECT_EQ(out.status, "Choose Buy or Sell to trade one unit.");
    EXPECT_TRUE(out.menu_sound);

    dock = {};
    const Outcome launch = dispatch(dock, lists, commerce, {.number = 0}, kFour);
    ASSERT_EQ(launch.pending.size(), 1u);
    EXPECT_EQ(launch.pending[0].kind, ActionKind::Launch);
    EXPECT_TRUE(launch.menu_sound);
    EXPECT_EQ(dock.screen, S::Services);
}

TEST(DockDispatch, KeysThatDoNothing) {
    Lists lists = base_lists();
    lists.listing = listing(5);
    lists.script_rows = {"One", "Two"};
    FakeCommerce commerce;
    struct Case { const char* label; S screen; Keys keys; };
    const Case cases[] = {
        {"Key3 with two rows", S::Script, {.number = 2}},
        {"Enter on Market", S::Market, {.enter = true}},
        {"Key5 does not exist", S::Services, {.number = 4}},
    };
    for (const Case& c : cases) {
        station::DockState dock;
        dock.open(c.screen);
        const station::DockState before = dock;
        const Outcome out = dispatch(dock, lists, commerce, c.keys, kFour);
        EXPECT_EQ(dock, before) << c.label;
        EXPECT_FALSE(out.menu_sound) << c.label;
        EXPECT_TRUE(out.pending.empty()) << c.label;
        EXPECT_TRUE(commerce.calls.empty()) << c.label;
    }
}

TEST(DockDispatch, BackspaceOnAnOpenJournalEntryClosesIt) {
    Lists lists = base_lists();
    lists.journals = {{.name = "Gazette", .status = {}}};
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Journal);
    dispatch(dock, lists, commerce, {.enter = true}, kFour);
    EXPECT_EQ(dock.open_entry, 0u);
    const Outcome out = dispatch(dock, lists, commerce, {.backspace = true}, kFour);
    EXPECT_EQ(dock.screen, S::Journal);
    EXPECT_EQ(dock.open_entry, std::nullopt);
    EXPECT_TRUE(out.menu_sound);
    dispatch(dock, lists, commerce, {.backspace = true}, kFour);
    EXPECT_EQ(dock.screen, S::Services);
}

TEST(DockDispatch, PoliceWithoutAFineHangsUp) {
    Lists lists = base_lists();
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Shipyard);
    Outcome out = dispatch(dock, lists, commerce, {.number = 3}, kFour);
    EXPECT_EQ(dock.screen, S::Police);
    EXPECT_EQ(out.status, "Police here.");
    out = dispatch(dock, lists, commerce, {.enter = true}, kFour);
    EXPECT_EQ(dock.screen, S::Shipyard);
    EXPECT_EQ(out.status, "Which service do you require?");
    lists.fine = 100;
    dock.open(S::Police);
    out = dispatch(dock, lists, commerce, {.number = 0}, kFour);
    ASSERT_EQ(out.pending.size(), 1u);
    EXPECT_EQ(out.pending[0].kind, ActionKind::PayFine);
}

TEST(DockDispatch, OpeningPrompts) {
    Lists lists = base_lists();
    FakeCommerce commerce;
    station::DockState dock;
    Outcome out = dispatch(dock, lists, commerce, {.number = 2}, kFour);
    EXPECT_EQ(out.status, "Please choose advertisement. Direct link will be made with advertiser.");
    commerce.counts = orv_core::Error{"no system tables"};
    dock = {};
    out = dispatch(dock, lists, commerce, {.number = 2}, kFour);
    EXPECT_EQ(out.status, "Station offers unavailable: no system tables");
    dock.open(S::Shipyard);
    out = dispatch(dock, lists, commerce, {.number = 0}, kFour);
    EXPECT_EQ(out.status, "Choose Fit or Remove for required item.");
    out = dispatch(dock, lists, commerce, {.journal = true}, kFour);
    EXPECT_EQ(out.status, "Journal Entries. Contract details and their completion messages.");
    out = dispatch(dock, lists, commerce, {.comms = true}, kFour);
    EXPECT_EQ(dock.screen, S::Comms);
    EXPECT_EQ(out.status, "Messages received. Select one to read it.");
}

TEST(DockDispatch, MarketTrades) {
    Lists lists = base_lists();
    lists.listing = listing(3);
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Market);
    Outcome out = dispatch(dock, lists, commerce, {.click = std::pair{125, 26}}, kFour);
    EXPECT_EQ(commerce.calls, (std::vector<std::string>{"trade 4 buy 1"}));
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kTradeLog, "Traded."}}));
    EXPECT_TRUE(out.menu_sound);
    out = dispatch(dock, lists, commerce, {.shift = true, .click = std::pair{140, 35}}, kFour);
    EXPECT_EQ(commerce.calls.back(), "trade 5 sell 10");
    lists.listing->at(0).index = 99;
    out = dispatch(dock, lists, commerce, {.click = std::pair{124, 15}}, kFour);
    EXPECT_EQ(out.status, "Trade failed: no such commodity");
    dock.open_black_market(true, std::nullopt);
    out = dispatch(dock, lists, commerce, {.click = std::pair{124, 15}}, kFour);
    EXPECT_EQ(commerce.calls.back(), "sting");
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kStingLog, "Caught."}}));
}

TEST(DockDispatch, MountingChoice) {
    Lists lists = base_lists();
    lists.upgrades = {{.name = "Pod", .index = 0, .price = 5, .resale = 4, .mass = 1, .state = 0},
                      {.name = "Pulse", .index = 21, .price = 90, .resale = 70, .mass = 1, .state = 1}};
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Upgrades);
    Outcome out = dispatch(dock, lists, commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Select Mounting.");
    ASSERT_TRUE(dock.mounting);
    EXPECT_EQ(texts(*build(dock, lists).dock), (std::vector<std::string>{"Front Gun Mounting", "Rear Gun Mounting"}));

    out = dispatch(dock, lists, commerce, {.backspace = true}, kFour);
    EXPECT_FALSE(dock.mounting);
    EXPECT_EQ(dock.screen, S::Upgrades);
    EXPECT_EQ(dock.selected, 1u);
    EXPECT_EQ(out.status, "Choose Fit or Remove for required item.");

    dispatch(dock, lists, commerce, {.number = 1}, kFour);
    out = dispatch(dock, lists, commerce, {.click = std::pair{124, 25}}, kFour);  // the rear gun
    EXPECT_EQ(commerce.calls.back(), "fit 1 1");
    EXPECT_FALSE(dock.mounting);
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kOutfittingLog, "Fitted."}}));

    // The Remove button of the fitted row.
    dispatch(dock, lists, commerce, {.click = std::pair{136, 25}}, kFour);
    EXPECT_EQ(commerce.calls.back(), "remove 1 -1");
}

TEST(DockDispatch, ShipsRepairsAndMessages) {
    Lists lists = base_lists();
    lists.ships = {{.name = "Corvid", .price = 1, .exchange = 1, .tonnes = 1, .model = 3, .seed = 1},
                   {.name = "Heron", .price = 1, .exchange = 1, .tonnes = 1, .model = 4, .seed = 2}};
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Ships);
    Outcome out = dispatch(dock, lists, commerce, {.click = std::pair{137, 16}}, kFour);
    EXPECT_EQ(dock.viewed_ship, 0u);
    EXPECT_EQ(out.status, "");
    out = dispatch(dock, lists, commerce, {.enter = true}, kFour);
    EXPECT_EQ(commerce.calls.back(), "buy 0");
    EXPECT_TRUE(out.bought);
    EXPECT_EQ(dock.viewed_ship, std::nullopt) << "back to the list";
    EXPECT_EQ(dock.screen, S::Ships);
    out = dispatch(dock, lists, commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Bought.");
    EXPECT_FALSE(out.bought);

    dock.open(S::Repairs);
    lists.repairs = {{.label = "Hull", .price = 10, .kind = {}, .target = 0}};
    out = dispatch(dock, lists, commerce, {.number = 0}, kFour);
    EXPECT_EQ(commerce.calls.back(), "repair Hull");
    EXPECT_EQ(out.log.size(), 1u);

    lists.missions.pages = {{.kind = missions::PageKind::Rank, .day = 0, .text = "Promoted", .unread = true},
                            {.kind = missions::PageKind::Message, .day = 1, .text = "Newer", .unread = true}};
    dock.open(S::Comms);
    out = dispatch(dock, lists, commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Promoted");
    EXPECT_EQ(commerce.calls.back(), "read 0");
    EXPECT_EQ(out.music, Music::MessagePage);
}

TEST(DockDispatch, CursorKeysAndArrows) {
    Lists lists = base_lists();
    lists.repairs.assign(20, {.label = "Row", .price = 1, .kind = {}, .target = 0});
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Repairs);
    Outcome out = dispatch(dock, lists, commerce, {.up = true}, kFour);
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(std::size_t{19}, std::size_t{7}));
    EXPECT_TRUE(out.menu_sound) << "the state changed";
    dispatch(dock, lists, commerce, {.click = std::pair{140, 150}}, kFour);  // the up arrow
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(std::size_t{6}, std::size_t{6}));
    dispatch(dock, lists, commerce, {.wheel = -7.4}, kFour);
    EXPECT_EQ(dock.scroll, 7u);
    out = dispatch(dock, lists, commerce, {}, kFour);
    EXPECT_FALSE(out.menu_sound);
}

}  // namespace
}  // namespace orvane::docked
