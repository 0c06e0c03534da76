// The docked pages and the docked menu's dispatch over the lists the main loop gathers from
// a game docked at the synthetic installation's station (a type-3 new game): every list a
// page shows comes from the game itself, so a list the game never fills fails here.
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/docked/docked_stage.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/trade/trade.hpp"
#include "support/app/run_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace orvane::docked {
namespace {

using S = station::Screen;
namespace missions = orv_core::missions;

// Every character is 4 units wide, so text widths in these tests depend on the length of the text
// alone and not on a font.
const station::Measure kFour = [](std::string_view t) { return std::uint64_t{4} * t.size(); };

// The game docked at the synthetic installation's station; its lists gathered as the main
// loop gathers them each frame.
struct Station {
    // Declared before the loop because members are initialised in this order and the loop's save
    // folder is built from this path.
    std::filesystem::path root;
    orv_test::app::Loop loop;

    // The folder name joins the process id and the running test's name, so tests run side by side
    // do not share saves. That name exists only while a test runs, so a Station must be made
    // inside a test body. The comma expression creates the saves folder before docked_loop is
    // given its path.
    Station()
        : root(std::filesystem::temp_directory_path() /
               ("orv-docked-pages-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::docked_loop(root / "saves"))) {}
    ~Station() { std::filesystem::remove_all(root); }
    // A copy would name the same folder, and whichever of the two was destroyed first would delete
    // it under the other.
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The accessors below dereference the state without a check, so each test asserts this before
    // using them.
    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }
    navigation::Navigator& nav() { return *s().navigator; }
    std::string name() { return nav().bodies[*nav().docked].name; }

    // Gathers afresh on every call, so a change a test makes to the player, the navigator or the
    // configuration shows in the next lists. The sources hold pointers into the loop's state and
    // are used for this call alone. With military null, no desk is kept from one call to the next.
    Lists lists(const station::DockState& dock) {
        const orv_content::CacheLookup lookup(*s().cache);
        const Sources sources{.front = &*s().model_viewer,
                              .messages = s().message_table ? &*s().message_table : nullptr,
                              .market_average = s().config.enhancements.market_average,
                              .military = nullptr};
        return gather(nav(), lookup, s().player, dock, sources);
    }
    // The dock state is passed by reference because build_frame also corrects it: a selection or
    // scroll past the end is pulled back in the caller's object, and the tests read it there. The
    // ship clocks start new on each call, so a test that checks them calls build_frame itself.
    Frame build(station::DockState& dock) {
        const orv_content::CacheLookup lookup(*s().cache);
        ShipClocks clocks;
        return build_frame(dock, lists(dock), lookup, kFour, clocks);
    }
    // The station's bulletin posts.
    std::vector<orv_core::bulletin::Post> posts() {
        const orv_content::CacheLookup lookup(*s().cache);
        auto offers = nav().station_offers(lookup, *nav().docked);
        EXPECT_TRUE(offers.ok()) << (offers.ok() ? "" : offers.error().text);
        return offers.ok() ? (*offers)->posts : std::vector<orv_core::bulletin::Post>{};
    }
};

// Records what the docked menu asked of the commerce.
struct FakeCommerce final : Commerce {
    // One line for each request in the order it came, such as "trade 4 buy 1", so a test can tell
    // both what the dispatch asked for and that it asked for nothing.
    std::vector<std::string> calls;
    // A success by default. A test puts an error here to see how the dispatch reports offers that
    // cannot be counted.
    orv_core::Result<std::pair<std::size_t, std::size_t>> counts = std::pair<std::size_t, std::size_t>{2, 3};

    orv_core::Result<std::string> trade(std::size_t index, bool buy, std::uint32_t count) override {
        calls.push_back(orv_core::format("trade {} {} {}", index, buy ? "buy" : "sell", count));
        // Index 99 is the failing commodity: a test gives a listing row this index to reach the
        // error path.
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
        // Row 1 asked for without a mount opens the choice of front and rear mountings instead of
        // fitting. Asked again with a mount, it goes straight to the result, which gives the
        // dispatch both halves of the exchange.
        if (!mount && row == 1) {
            dock.mounting = station::Mounting{.item = 1, .flags = {true, true, false, false}, .remove = remove};
            return "Select Mounting.";
        }
        return "Fitted.";
    }
    std::pair<std::string, bool> buy_ship(std::size_t index) override {
        calls.push_back(orv_core::format("buy {}", index));
        // The text is the same for every hull, and the flag is true for the first alone. That lets
        // a test show that the outcome's bought mark follows the flag and not the text.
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

// The row texts alone, in order, so that a whole page can be compared with one list.
std::vector<std::string> texts(const station::DockView& view) {
    std::vector<std::string> out;
    for (const auto& r : view.rows) out.push_back(r.text);
    return out;
}

// ---- Building the pages ----

TEST(DockedPages, MenusAndFigures) {
    Station st;
    ASSERT_TRUE(st.ready());
    // More than a signed 32-bit number holds (2,147,483,647), so the cash on the page has to be
    // capped rather than wrap to a negative figure.
    st.s().player.credits = 3'000'000'000u;
    st.s().player.loadout.cabins = 2;
    st.s().player.loadout.occupied_cabins = 1;
    st.s().player.hold.assign(38, 0);
    st.s().player.hold[4] = 3;
    station::DockState dock;
    dock.selected = 9;  // no clamping on the fixed menus
    const Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    EXPECT_FALSE(f.market);
    EXPECT_EQ(f.dock->title, st.name() + " Services");
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Launch Request", "Shipyard", "Bulletin Board", "Stockmarket"}));
    EXPECT_EQ(f.dock->rows[0].detail, "(Request launch permission from traffic control)");
    EXPECT_EQ(f.dock->row_count, 4u);
    EXPECT_EQ(f.dock->cash, std::numeric_limits<std::int32_t>::max()) << "credits capped";
    const orv_content::CacheLookup lookup(*st.s().cache);
    // Worked out by the trade code instead of written as a number, so the test does not depend on
    // the ship's size. It must be above 3 so that cargo and capacity cannot be mistaken for each
    // other.
    const std::int32_t capacity = trade::capacity(station::NavigatorDockside(st.nav()), lookup, st.s().player);
    EXPECT_GT(capacity, 3);
    EXPECT_EQ(std::tie(f.dock->cargo, f.dock->capacity, f.dock->cabins_occupied, f.dock->cabins),
              std::make_tuple(3, capacity, 1, 2));
    EXPECT_EQ(dock.selected, 9u);
}

TEST(DockedPages, ASelectionPastAShrunkenListIsPulledBack) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Upgrades);
    const std::size_t rows = st.lists(dock).upgrades.size();
    ASSERT_GT(rows, 13u) << "a list longer than the page";
    // Both positions start beyond the end. With 20 rows, selection 25 would become 19 and scroll
    // 20 would become 7, so that the page of 13 ends on the last row.
    dock.selected = rows + 5;
    dock.scroll = rows;
    const Frame f = st.build(dock);
    EXPECT_EQ(dock.selected, rows - 1);
    EXPECT_EQ(dock.scroll, rows - 13);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(f.dock->rows.size(), 13u);

    // An empty list gives selection 0: no messages yet.
    dock.open(S::Comms);
    dock.selected = 3;
    st.build(dock);
    EXPECT_EQ(dock.selected, 0u);
}

TEST(DockedPages, Police) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Police);
    dock.selected = 3;
    Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Hang up."}));
    EXPECT_EQ(f.dock->rows[0].detail, std::nullopt);
    EXPECT_EQ(f.dock->selected, 0u);
    // The fine is looked up by the station's allegiance, with the remainder keeping the index
    // inside the table. Amounts are in tenths of a credit, so 5,000 is shown as $500.0.
    st.nav().legal.fines[st.nav().allegiance % orv_core::npc::kAllegiances] = 5'000;
    f = st.build(dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Pay fine"}));
    EXPECT_EQ(f.dock->rows[0].detail, "$500.0 fine");
    EXPECT_EQ(f.dock->title, st.name() + " Contact Local Police");
}

TEST(DockedPages, ShipsAndTheViewedHull) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Ships);
    const Lists lists = st.lists(dock);
    ASSERT_GE(lists.ships.size(), 2u) << "hulls for sale";
    Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    ASSERT_EQ(f.dock->rows.size(), lists.ships.size());
    for (std::size_t i = 0; i < lists.ships.size(); ++i) {
        const ShipRow& hull = lists.ships[i];
        EXPECT_FALSE(hull.name.empty()) << i;
        EXPECT_EQ(f.dock->rows[i].text, hull.name);
        // The sign goes before the dollar: an exchange of -480 reads "-$480", where formatting the
        // number directly would give "$-480".
        const std::string exchange = hull.exchange < 0 ? orv_core::format("-${}", -hull.exchange)
                                                       : orv_core::format("${}", hull.exchange);
        EXPECT_EQ(f.dock->rows[i].columns,
                  (std::vector<station::DockColumn>{{228, orv_core::format("${}", hull.price), 125},
                                                    {258, exchange, 125},
                                                    {306, orv_core::format("{}t", hull.tonnes), 125}}))
            << i;
    }

    // Viewing a hull: its row alone, and its information page.
    dock.viewed_ship = 1;
    const orv_content::CacheLookup lookup(*st.s().cache);
    // The page clock grows by the step before the view is built, and both clocks are handed on in
    // units of 1/65,536 second: 2.0 s gives 131,072, and 0.5 + 0.25 = 0.75 s gives 49,152.
    ShipClocks clocks{.session = 2.0, .page = 0.5, .step = 0.25};
    f = build_frame(dock, st.lists(dock), lookup, kFour, clocks);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{lists.ships[1].name}));
    EXPECT_EQ(f.dock->row_count, 1u);
    ASSERT_TRUE(f.ship_view);
    EXPECT_EQ(f.ship_view->model, lists.ships[1].model);
    EXPECT_EQ(f.ship_view->clock, 2u * 65'536u);
    EXPECT_EQ(f.ship_view->elapsed, 49'152u);  // 0.75 s: the page clock grew first

    // A viewed hull that left the list goes back to it.
    dock.viewed_ship = lists.ships.size();
    // One past the last index, as when the list has shrunk since the hull was opened. The build
    // has to clear the view before it looks up a row.
    f = st.build(dock);
    EXPECT_EQ(dock.viewed_ship, std::nullopt);
    EXPECT_EQ(f.dock->rows.size(), lists.ships.size());
    EXPECT_FALSE(f.ship_view);
}

// The Military desk lists the station's offers, less those the player holds already; the
// desk opens from the board's recruitment advert.
TEST(DockedPages, MilitaryOffersLessThoseHeld) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Military);
    const Lists lists = st.lists(dock);
    ASSERT_FALSE(lists.military.empty()) << "the station's military desk has offers";
    Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(f.dock->title, "Military Missions");
    // The page holds four offers at most, while row_count further down counts the whole list.
    ASSERT_EQ(f.dock->rows.size(), std::min<std::size_t>(lists.military.size(), 4));
    for (std::size_t i = 0; i < f.dock->rows.size(); ++i) {
        EXPECT_FALSE(lists.military[i].text.empty()) << i;
        EXPECT_EQ(f.dock->rows[i].text, lists.military[i].text) << i;
    }

    // Accepting the first takes it off the desk.
    const std::uint32_t today = st.nav().today();
    // Accepting changes the player's missions and not the lists already gathered. The old list can
    // therefore still say which offer should now come first on the page built next.
    ASSERT_TRUE(st.s().player.missions.accept(lists.military[0], today, lists.system, lists.system_name));
    f = st.build(dock);
    EXPECT_EQ(f.dock->row_count, lists.military.size() - 1);
    if (lists.military.size() > 1) {
        EXPECT_EQ(f.dock->rows[0].text, lists.military[1].text);
    }

    // Only the desk's screens make the offers.
    dock.open(S::Services);
    EXPECT_TRUE(st.lists(dock).military.empty());
}

// The desk's offers are made again when what they are made of changes: more military
// points open a further row of deliveries.
TEST(DockedPages, TheMilitaryDeskIsMadeAgainForMorePoints) {
    // The second call with the same points must give the same offers, and the call with 20 points
    // must not return the stored ones. The last check compares the remade desk with offers taken
    // straight from the navigator, so what the desk keeps can never differ from what it would make
    // anew.
    Station st;
    ASSERT_TRUE(st.ready());
    const orv_content::CacheLookup lookup(*st.s().cache);
    MilitaryDesk desk;
    // Held as a vector of its own, so remaking the desk in a later call cannot change what this
    // one is compared with.
    const std::vector<missions::Offer> first = military_desk(desk, st.nav(), lookup, 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(military_desk(desk, st.nav(), lookup, 0), first);
    const std::vector<missions::Offer> more = military_desk(desk, st.nav(), lookup, 20);
    EXPECT_GT(more.size(), first.size());
    EXPECT_EQ(more, *st.nav().military_offers(lookup, *st.nav().docked, 20));
}

// The reply dialog's rows name the current system.
TEST(DockedPages, TheReplyRowsNameTheCurrentSystem) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    const Lists lists = st.lists(dock);
    EXPECT_EQ(lists.system, st.nav().system_code());
    // Checked before the index is used, since reading past the entries on the next line would be
    // undefined.
    ASSERT_LT(st.nav().system_index, st.nav().entries.size());
    EXPECT_EQ(lists.system_name, st.nav().entries[st.nav().system_index].name);
    EXPECT_FALSE(lists.system_name.empty());

    missions::Offer offer;
    offer.code = 38'938;
    offer.kind = missions::Kind::Passenger;
    offer.destination_name = "Far Reach";
    dock.open_reply(offer, 0, false);
    const Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    // The expected rows come from the reply itself, given the system the lists report. The test
    // therefore fails if the page passes on another system, and not when the wording of the rows
    // changes.
    std::vector<std::string> want;
    for (const auto& r : dock.reply->rows(lists.system, lists.system_name)) want.push_back(r.text);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(texts(*f.dock), want);
}

TEST(DockedPages, JournalAndComms) {
    Station st;
    ASSERT_TRUE(st.ready());
    st.s().player.missions.journal = {{.day = 0, .kind = {}, .text = "Accepted a parcel"},
                                      {.day = 1, .kind = {}, .text = "Delivered it"}};
    st.s().player.missions.pages = {{.kind = {}, .day = 0, .text = "Hello", .unread = true}};
    station::DockState dock;
    dock.open(S::Journal);
    dock.selected = 3;
    const Lists lists = st.lists(dock);
    ASSERT_EQ(lists.journals.size(), 1u) << "the scripts' news journal";
    Frame f = st.build(dock);
    ASSERT_TRUE(f.dock);
    // The function takes seconds, and 86,400 of them make day 1. The page puts the news journals
    // first and then the player's entries with the newest on top, so day 1 comes before day 0
    // although it is stored after it.
    const std::string day1 = galaxy_map::date_short_text(86'400);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{"Gateway Courier", day1 + ": Delivered it",
                                                        galaxy_map::date_short_text(0) + ": Accepted a parcel"}));
    // A subscription of 60 days from today with an issue every 7 days: 59 / 7 issues to come.
    ASSERT_EQ(f.dock->rows[0].columns.size(), 1u);
    EXPECT_EQ(f.dock->rows[0].columns[0].text, "Subscribed: 8 issues to come");
    EXPECT_EQ(f.dock->rows[0].columns, (std::vector<station::DockColumn>{{200, "Subscribed: 8 issues to come", 15}}));
    EXPECT_EQ(f.dock->title, "Ship Library Archives");

    // Opening an issue pulls the cursor and scroll to 0; the title is the journal's.
    dock.open_entry = 0;
    f = st.build(dock);
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(std::size_t{0}, std::size_t{0}));
    EXPECT_TRUE(f.dock->rows.empty());
    EXPECT_EQ(f.dock->title, "Gateway Courier");
    // There is no sixth journal, so the title falls back to that of the archive instead of reading
    // past the list.
    dock.open_entry = 5;
    EXPECT_EQ(st.build(dock).dock->title, "Ship Library Archives");

    // Unsubscribed, the line says so.
    st.s().player.scripts->library.unsubscribe(lists.journals[0].index);
    // Opening the screen again also drops the open entry left at 5, so the list and its
    // subscription column are built once more.
    dock.open(S::Journal);
    EXPECT_EQ(st.build(dock).dock->rows[0].columns,
              (std::vector<station::DockColumn>{{200, "Not subscribed", 15}}));

    dock.open(S::Comms);
    f = st.build(dock);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{galaxy_map::date_short_text(0) + ": Hello"}));
}

// The market page: its rows from the station's listing, kept at the 13 rows before the
// end; the galactic average price of each good only with the market_average enhancement.
TEST(DockedPages, MarketAndTheAveragePriceColumn) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Market);
    const Lists lists = st.lists(dock);
    ASSERT_TRUE(lists.listing);
    const std::size_t goods = lists.listing->size();
    ASSERT_GT(goods, 13u);
    dock.scroll = goods;
    // Both positions are past the end again: the market page fills f.market instead of f.dock and
    // must apply the same limits by itself. With 38 goods, scroll 38 would become 25 and selection
    // 42 would become 37.
    dock.selected = goods + 4;
    Frame f = st.build(dock);
    EXPECT_FALSE(f.dock);
    ASSERT_TRUE(f.market);
    EXPECT_EQ(dock.scroll, goods - 13);
    EXPECT_EQ(dock.selected, goods - 1);
    EXPECT_EQ(f.market->title, st.name());
    ASSERT_EQ(f.market->rows.size(), goods);

    struct Case {
        const char* label;
        bool enhancement;
    };
    for (const Case c : {Case{"enhancement off", false}, Case{"enhancement on", true}}) {
        // The switch is read when the lists are gathered, so setting it between two builds is
        // enough to show or hide the averages.
        st.s().config.enhancements.market_average = c.enhancement;
        f = st.build(dock);
        ASSERT_TRUE(f.market) << c.label;
        for (std::size_t i = 0; i < goods; ++i) {
            const screen::MarketRow& row = f.market->rows[i];
            const trade::Listing& good = (*lists.listing)[i];
            EXPECT_EQ(std::tie(row.name, row.price, row.stock), std::tie(good.name, good.price, good.stock)) << i;
            EXPECT_EQ(row.has_average, c.enhancement) << c.label << " " << i;
            if (!c.enhancement) continue;
            // Looked up by the good's own index and not by its row, since a listing need not hold
            // every good at its own number.
            const auto average = trade::galactic_average(st.nav().market_bytes, good.index);
            ASSERT_TRUE(average) << i;
            EXPECT_GT(*average, 0) << i;
            EXPECT_EQ(row.average, *average) << i;
        }
    }
}

// The black market of an advert shows its dealer's generated company name as the title.
TEST(DockedPages, TheBlackMarketIsTitledWithItsCompany) {
    Station st;
    ASSERT_TRUE(st.ready());
    const orv_content::CacheLookup lookup(*st.s().cache);
    constexpr std::int32_t kCompany = 4242;
    // The name is made from the number, so asking here gives the same text the page should show.
    // Opened without a company, the market falls back to the station's name, as checked below.
    const auto company = st.nav().company_name(lookup, kCompany);
    ASSERT_TRUE(company) << "the name tables make company names";
    station::DockState dock;
    dock.open_black_market(false, kCompany);
    Frame f = st.build(dock);
    ASSERT_TRUE(f.market);
    EXPECT_EQ(f.market->title, *company);
    EXPECT_TRUE(f.market->black_market);
    dock.open_black_market(false, std::nullopt);
    f = st.build(dock);
    ASSERT_TRUE(f.market);
    EXPECT_EQ(f.market->title, st.name());
}

TEST(DockedPages, TextScreens) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Script);
    Lists lists = st.lists(dock);
    // The script rows are put in by hand after gathering. From here the test calls build_frame
    // directly, because Station::build would gather new lists and lose them.
    lists.script_rows = {"Yes", "No", "Maybe"};
    lists.script_title = "A stranger hails you";
    const orv_content::CacheLookup lookup(*st.s().cache);
    ShipClocks clocks;
    Frame f = build_frame(dock, lists, lookup, kFour, clocks);
    EXPECT_EQ(dock.scroll, 0u) << "every row fits";
    EXPECT_EQ(f.dock->title, "A stranger hails you");

    // The walk starts at the first visible row itself, so the bound never pulls it back
    // inside the list; it only stops it past the end.
    lists.script_rows.assign(20, "Row");
    // From row 15 the last five of the 20 rows are in view, so scroll 15 stands, while selection
    // 25 drops to the last row, 19. A scroll of 25 starts beyond the list and stops at 20, the
    // number of rows.
    dock.scroll = 15;
    dock.selected = 25;
    build_frame(dock, lists, lookup, kFour, clocks);
    EXPECT_EQ(dock.scroll, 15u);
    EXPECT_EQ(dock.selected, 19u);
    dock.scroll = 25;
    build_frame(dock, lists, lookup, kFour, clocks);
    EXPECT_EQ(dock.scroll, 20u);

    const std::vector<std::int32_t> heights = {30, 10, 40, 10};
    EXPECT_EQ(text_scroll_bound(heights, 0), 0u);  // 15, 45, 55, 95: all four
    // Starting past the last row counts no rows, so the bound is the number of rows itself.
    EXPECT_EQ(text_scroll_bound(heights, 4), 4u);
    const std::vector<std::int32_t> tall = {60, 70, 60};
    EXPECT_EQ(text_scroll_bound(tall, 0), 1u);  // 75 + 70 + 10 > 147: two rows counted
}

TEST(DockedPages, Briefings) {
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Briefing);
    EXPECT_EQ(st.build(dock).dock->title, "Military Missions") << "no briefing";
    // The codes are the two ends of the range that gets the video title, 38,943 and 38,946, and
    // the neighbours just outside it, so a bound that is off by one shows up.
    for (const auto& [code, want] : {std::pair<std::uint16_t, const char*>{38'943, "Video Link"},
                                     {38'946, "Video Link"},
                                     {38'947, "Military Missions"},
                                     {38'942, "Military Missions"}}) {
        missions::Briefing briefing;
        briefing.offer.code = code;
        dock.open_briefing(briefing);
        EXPECT_EQ(st.build(dock).dock->title, want) << code;
    }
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
    // One text for each menu entry, at the same position. The bracketed ones stand at the built-in
    // entries and must never reach the page, because the list's own rows are shown there.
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
    // The texts at positions 1 and 3 belong to the script's own entries. With just two texts
    // given, position 3 has none and yields an empty string, so the result still holds one text
    // for each such entry and the pairing stays in step.
    for (const Case& c : cases) {
        const auto over = script_menu_over(menu, c.kind, std::span(script_texts).first(c.texts));
        ASSERT_EQ(over.has_value(), c.want.has_value()) << c.label;
        if (!over) continue;
        EXPECT_EQ(over->entries, menu.entries) << c.label;
        EXPECT_EQ(over->texts, *c.want) << c.label;
    }

    // On the Bulletin screen the station's posts take the built-in rows: the first of the
    // system's ports whose board holds two posts or more.
    Station st;
    ASSERT_TRUE(st.ready());
    station::DockState dock;
    dock.open(S::Bulletin);
    Lists lists = st.lists(dock);
    for (std::size_t i = 0; i < st.nav().bodies.size() && lists.posts.size() < 2; ++i) {
        if (!navigation::is_port(st.nav().bodies[i].kind)) continue;
        // Docks the game at each port in turn. The lists must be gathered again after the move,
        // since the posts come from the docked station. The loop ends at once when the first
        // station already has two.
        st.nav().docked = i;
        lists = st.lists(dock);
    }
    ASSERT_GE(lists.posts.size(), 2u);
    // Set after the search, because gathering again replaces the whole Lists object. The menu has
    // four entries and sets the number of rows, so further posts of a busy board do not appear.
    lists.board_menu = script_menu_over(menu, kBoardMenu, script_texts);
    const orv_content::CacheLookup lookup(*st.s().cache);
    ShipClocks clocks;
    const Frame f = build_frame(dock, lists, lookup, kFour, clocks);
    EXPECT_EQ(f.dock->row_count, 4u);
    EXPECT_EQ(texts(*f.dock), (std::vector<std::string>{lists.posts[0], "Crew sought", lists.posts[1], "Cargo run"}));
}

// ---- The key dispatch ----

TEST(DockDispatch, NumberKeysOnServices) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    // Number keys count from 0 here, so 3 is the fourth row, the Stockmarket.
    const Outcome out = dispatch(dock, st.lists(dock), commerce, {.number = 3}, kFour);
    EXPECT_EQ(dock.screen, S::Market);
    EXPECT_EQ(out.status, "Choose Buy or Sell to trade one unit.");
    EXPECT_TRUE(out.menu_sound);

    dock = {};
    const Outcome launch = dispatch(dock, st.lists(dock), commerce, {.number = 0}, kFour);
    // A launch is not carried out by the dispatch. It is handed back as a pending action, and the
    // screen stays on Services until the caller acts on it.
    ASSERT_EQ(launch.pending.size(), 1u);
    EXPECT_EQ(launch.pending[0].kind, ActionKind::Launch);
    EXPECT_TRUE(launch.menu_sound);
    EXPECT_EQ(dock.screen, S::Services);
}

TEST(DockDispatch, KeysThatDoNothing) {
    Station st;
    ASSERT_TRUE(st.ready());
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
        Lists lists = st.lists(dock);
        lists.script_rows = {"One", "Two"};
        // The whole state is kept and compared, so a key that moved just the cursor or the scroll
        // would be caught too. The commerce is shared by the cases, so a stray call in one would
        // also fail those after it.
        const station::DockState before = dock;
        const Outcome out = dispatch(dock, lists, commerce, c.keys, kFour);
        EXPECT_EQ(dock, before) << c.label;
        EXPECT_FALSE(out.menu_sound) << c.label;
        EXPECT_TRUE(out.pending.empty()) << c.label;
        EXPECT_TRUE(commerce.calls.empty()) << c.label;
    }
}

TEST(DockDispatch, BackspaceOnAnOpenJournalEntryClosesIt) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Journal);
    dispatch(dock, st.lists(dock), commerce, {.enter = true}, kFour);
    EXPECT_EQ(dock.open_entry, 0u);
    // Backspace goes back one level at a time: the first press closes the entry and stays on the
    // journal, and the second leaves for Services.
    const Outcome out = dispatch(dock, st.lists(dock), commerce, {.backspace = true}, kFour);
    EXPECT_EQ(dock.screen, S::Journal);
    EXPECT_EQ(dock.open_entry, std::nullopt);
    EXPECT_TRUE(out.menu_sound);
    dispatch(dock, st.lists(dock), commerce, {.backspace = true}, kFour);
    EXPECT_EQ(dock.screen, S::Services);
}

TEST(DockDispatch, PoliceWithoutAFineHangsUp) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Shipyard);
    Outcome out = dispatch(dock, st.lists(dock), commerce, {.number = 3}, kFour);
    EXPECT_EQ(dock.screen, S::Police);
    EXPECT_EQ(out.status, "Police here.");
    out = dispatch(dock, st.lists(dock), commerce, {.enter = true}, kFour);
    EXPECT_EQ(dock.screen, S::Shipyard);
    EXPECT_EQ(out.status, "Which service do you require?");
    // With a fine the first row pays instead of hanging up. The payment is returned as a pending
    // action for the caller and does not go through the commerce.
    st.nav().legal.fines[st.nav().allegiance % orv_core::npc::kAllegiances] = 100;
    dock.open(S::Police);
    out = dispatch(dock, st.lists(dock), commerce, {.number = 0}, kFour);
    ASSERT_EQ(out.pending.size(), 1u);
    EXPECT_EQ(out.pending[0].kind, ActionKind::PayFine);
}

TEST(DockDispatch, OpeningPrompts) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    Outcome out = dispatch(dock, st.lists(dock), commerce, {.number = 2}, kFour);
    EXPECT_EQ(out.status, "Please choose advertisement. Direct link will be made with advertiser.");
    // The failure replaces the board's prompt and carries the reason after a fixed beginning.
    commerce.counts = orv_core::Error{"no system tables"};
    dock = {};
    out = dispatch(dock, st.lists(dock), commerce, {.number = 2}, kFour);
    EXPECT_EQ(out.status, "Station offers unavailable: no system tables");
    dock.open(S::Shipyard);
    out = dispatch(dock, st.lists(dock), commerce, {.number = 0}, kFour);
    EXPECT_EQ(out.status, "Choose Fit or Remove for required item.");
    out = dispatch(dock, st.lists(dock), commerce, {.journal = true}, kFour);
    EXPECT_EQ(out.status, "Journal Entries. Contract details and their completion messages.");
    out = dispatch(dock, st.lists(dock), commerce, {.comms = true}, kFour);
    EXPECT_EQ(dock.screen, S::Comms);
    EXPECT_EQ(out.status, "Messages received. Select one to read it.");

    // Going back from a briefing to the desk counts the desk's offers.
    missions::Briefing briefing;
    briefing.offer.code = 38'996;
    dock.open_briefing(briefing);
    // offer_counts still returns the error set above, yet the desk gives its normal prompt, so its
    // count does not depend on that call.
    out = dispatch(dock, st.lists(dock), commerce, {.backspace = true}, kFour);
    EXPECT_EQ(dock.screen, S::Military);
    EXPECT_EQ(out.status, "Listed above are mercenary missions on offer appropriate to your current security and "
                          "combat ratings with us.");
}

TEST(DockDispatch, MarketTrades) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Market);
    Lists lists = st.lists(dock);
    ASSERT_TRUE(lists.listing && lists.listing->size() >= 3);
    const auto& goods = *lists.listing;
    // The click points pick both the row and the action: y 15, 26 and 35 fall on rows 0, 1 and 2,
    // while x 124 or 125 is the buy arrow and 140 the sell arrow. The commodity passed on is the
    // row's own index and not its position on the page.
    Outcome out = dispatch(dock, lists, commerce, {.click = std::pair{125, 26}}, kFour);
    EXPECT_EQ(commerce.calls, (std::vector<std::string>{orv_core::format("trade {} buy 1", goods[1].index)}));
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kTradeLog, "Traded."}}));
    EXPECT_TRUE(out.menu_sound);
    // Shift turns one unit into ten.
    out = dispatch(dock, lists, commerce, {.shift = true, .click = std::pair{140, 35}}, kFour);
    EXPECT_EQ(commerce.calls.back(), orv_core::format("trade {} sell 10", goods[2].index));
    // Gives the first row the index that the fake refuses. A refusal goes to the status line,
    // while a trade that worked goes to the log.
    lists.listing->at(0).index = 99;
    out = dispatch(dock, lists, commerce, {.click = std::pair{124, 15}}, kFour);
    EXPECT_EQ(out.status, "Trade failed: no such commodity");
    // With true as the first argument the same click on the first row calls the police sting in
    // place of a trade, and its text is logged under the sting's own entry.
    dock.open_black_market(true, std::nullopt);
    out = dispatch(dock, st.lists(dock), commerce, {.click = std::pair{124, 15}}, kFour);
    EXPECT_EQ(commerce.calls.back(), "sting");
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kStingLog, "Caught."}}));
}

TEST(DockDispatch, MountingChoice) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Upgrades);
    ASSERT_GE(st.lists(dock).upgrades.size(), 2u);
    Outcome out = dispatch(dock, st.lists(dock), commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Select Mounting.");
    ASSERT_TRUE(dock.mounting);
    EXPECT_EQ(texts(*st.build(dock).dock), (std::vector<std::string>{"Front Gun Mounting", "Rear Gun Mounting"}));

    // Backspace drops the choice of mounting but keeps the Upgrades screen and row 1, the item it
    // was opened from, so the player returns to the same place in the list.
    out = dispatch(dock, st.lists(dock), commerce, {.backspace = true}, kFour);
    EXPECT_FALSE(dock.mounting);
    EXPECT_EQ(dock.screen, S::Upgrades);
    EXPECT_EQ(dock.selected, 1u);
    EXPECT_EQ(out.status, "Choose Fit or Remove for required item.");

    // Opened again, because the Backspace above ended the first choice. The click that follows
    // falls on the second mounting row, which reaches the commerce as item row 1 and mount 1.
    dispatch(dock, st.lists(dock), commerce, {.number = 1}, kFour);
    out = dispatch(dock, st.lists(dock), commerce, {.click = std::pair{124, 25}}, kFour);  // the rear gun
    EXPECT_EQ(commerce.calls.back(), "fit 1 1");
    EXPECT_FALSE(dock.mounting);
    EXPECT_EQ(out.log, (std::vector<std::pair<std::uint8_t, std::string>>{{kOutfittingLog, "Fitted."}}));
}

TEST(DockDispatch, ShipsRepairsAndMessages) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Ships);
    ASSERT_GE(st.lists(dock).ships.size(), 2u);
    // A click on this part of a hull's row opens its view without buying. Enter on the view then
    // buys that hull, and the purchase closes the view.
    Outcome out = dispatch(dock, st.lists(dock), commerce, {.click = std::pair{137, 16}}, kFour);
    EXPECT_EQ(dock.viewed_ship, 0u);
    EXPECT_EQ(out.status, "");
    out = dispatch(dock, st.lists(dock), commerce, {.enter = true}, kFour);
    EXPECT_EQ(commerce.calls.back(), "buy 0");
    EXPECT_TRUE(out.bought);
    EXPECT_EQ(dock.viewed_ship, std::nullopt) << "back to the list";
    EXPECT_EQ(dock.screen, S::Ships);
    out = dispatch(dock, st.lists(dock), commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Bought.");
    EXPECT_FALSE(out.bought);

    // A hull that lost half its strength needs repairs.
    st.s().player.hull[0] = static_cast<std::uint16_t>(st.s().player.hull[1] / 2);
    dock.open(S::Repairs);
    const Lists lists = st.lists(dock);
    ASSERT_FALSE(lists.repairs.empty());
    out = dispatch(dock, lists, commerce, {.number = 0}, kFour);
    EXPECT_EQ(commerce.calls.back(), "repair " + lists.repairs[0].label);
    EXPECT_EQ(out.log.size(), 1u);

    // Stored with the oldest first but listed with the newest on top. Key row 1 is therefore the
    // stored page 0, and the commerce has to be told the stored index or the wrong message would
    // be marked as read.
    st.s().player.missions.pages = {{.kind = missions::PageKind::Rank, .day = 0, .text = "Promoted", .unread = true},
                                    {.kind = missions::PageKind::Message, .day = 1, .text = "Newer", .unread = true}};
    dock.open(S::Comms);
    out = dispatch(dock, st.lists(dock), commerce, {.number = 1}, kFour);
    EXPECT_EQ(out.status, "Promoted");
    EXPECT_EQ(commerce.calls.back(), "read 0");
    EXPECT_EQ(out.music, Music::MessagePage);
}

TEST(DockDispatch, CursorKeysAndArrows) {
    Station st;
    ASSERT_TRUE(st.ready());
    FakeCommerce commerce;
    station::DockState dock;
    dock.open(S::Upgrades);
    const std::size_t rows = st.lists(dock).upgrades.size();
    ASSERT_GT(rows, 13u);
    // Up on the first row wraps to the last and brings the scroll along. With 20 rows, the
    // selection becomes 19 and the scroll 7.
    Outcome out = dispatch(dock, st.lists(dock), commerce, {.up = true}, kFour);
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(rows - 1, rows - 13));
    EXPECT_TRUE(out.menu_sound) << "the state changed";
    // The arrow scrolls up by one row and leaves the selection on the first visible row. With 20
    // rows, both go to 6.
    dispatch(dock, st.lists(dock), commerce, {.click = std::pair{140, 150}}, kFour);  // the up arrow
    EXPECT_EQ(std::tie(dock.selected, dock.scroll), std::make_tuple(rows - 14, rows - 14));
    // A negative turn scrolls down. This one would go well past the end, so the scroll stops where
    // the last 13 rows fill the page.
    dispatch(dock, st.lists(dock), commerce, {.wheel = -7.4}, kFour);
    EXPECT_EQ(dock.scroll, rows - 13);
    // No key means no change to the state, and the menu sound follows such a change, so it stays
    // silent.
    out = dispatch(dock, st.lists(dock), commerce, {}, kFour);
    EXPECT_FALSE(out.menu_sound);
}

}  // namespace
}  // namespace orvane::docked
