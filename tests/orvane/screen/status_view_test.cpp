#include "orvane/screen/screen.hpp"

#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;

constexpr std::uint32_t kSpace = 0x0c0c4c;

flight::Flight docked() { return flight::Flight{}; }
// In system flight with an empty system, drifting backward, so that the flight view draws
// nothing.
flight::Flight in_flight() {
    flight::Flight f;
    f.mode = flight::Mode::Flight;
    f.system_flight = true;
    f.velocity = {0, 0, -1};
    return f;
}

std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

ShipPanel panel(std::uint8_t kind) {
    ShipPanel p;
    p.kind = kind;
    p.hold_used = 7;
    p.hold_capacity = 20;
    p.cabins_occupied = 1;
    p.cabins = 2;
    p.credits = 12345;
    return p;
}

// ---- The ship panel ----

TEST(ShipPanel, KindsAndCaptions) {
    struct Case { std::uint8_t kind; bool cabin; bool captions; };
    constexpr Case kCases[] = {{2, false, false}, {0, true, false}, {1, true, true}};
    for (const Case& c : kCases) {
        Screen s = fixture::coded_screen();
        s.cabin = 4;
        s.ship_panel = panel(c.kind);
        s.draw(in_flight(), ViewRecord{}, nullptr);
        EXPECT_EQ(at(s, 319, 0), c.cabin ? fixture::cabin_words(4)[319] : kSpace) << int{c.kind};
        // Two lines from y 135 and 144, ending above the cockpit picture's frame.
        EXPECT_EQ(text_at(s, 190, 135, 67) == "Cargo Space", c.captions) << int{c.kind};
        if (!c.captions) continue;
        EXPECT_EQ(text_at(s, 236, 135, 15), "7 :");  // two blank columns after "Cargo Space"
        EXPECT_EQ(text_at(s, 252, 135, 15), "20");
        EXPECT_EQ(text_at(s, 190, 144, 67), "Cabins");
        EXPECT_EQ(text_at(s, 234, 144, 15), "1 :");
        EXPECT_EQ(text_at(s, 252, 144, 15), "2");
        EXPECT_EQ(text_at(s, 272, 135, 67), "Cash");
        EXPECT_EQ(text_at(s, 264, 144, 15), "$1234.5");
        EXPECT_EQ(at(s, 272 + 15, 136), fixture::colour(0));  // shadowed
    }
}

TEST(ShipPanel, SecondNumberAfterAWideFirst) {
    struct Case { std::int32_t used, capacity; int x; const char* second; };
    // Two blank columns after a first that reaches x 252.
    constexpr Case kCases[] = {{7, 20, 252, "20"}, {1234, -3, 262, "-3"}, {123456, 0, 270, "0"}};
    for (const Case& c : kCases) {
        Screen s = fixture::coded_screen();
        s.ship_panel = panel(1);
        s.ship_panel.hold_used = c.used;
        s.ship_panel.hold_capacity = c.capacity;
        s.draw(in_flight(), ViewRecord{}, nullptr);
        EXPECT_EQ(text_at(s, c.x, 135, 15), c.second) << c.used;
    }
}

TEST(ShipPanel, Cash) {
    struct Case { std::int32_t credits; const char* text; int x; };
    constexpr Case kCases[] = {
        {12345, "$1234.5", 264},
        {-5, "$-0.5", 264},
        {0, "$0.0", 264},
        {std::numeric_limits<std::int32_t>::max(), "$214748364.7", 264},
        // Its magnitude taken in 64 bits; drawn back so that it ends inside the frame.
        {std::numeric_limits<std::int32_t>::min(), "$-214748364.8", 263},
    };
    for (const Case& c : kCases) {
        Screen s = fixture::coded_screen();
        s.ship_panel = panel(1);
        s.ship_panel.credits = c.credits;
        s.draw(docked(), ViewRecord{}, nullptr);
        EXPECT_EQ(text_at(s, c.x, 144, 15), c.text) << c.credits;
    }
}

// ---- The composer's map and page steps ----

TEST(ScreenComposerMaps, AMapStateLightsTheMapIcons) {
    struct Case { const char* label; void (*set)(Screen&); flight::Flight player; bool lit; };
    const Case cases[] = {
        {"nothing", [](Screen&) {}, in_flight(), false},
        {"system map", [](Screen& s) { s.system_map = SystemMapScene{}; }, in_flight(), true},
        {"route map", [](Screen& s) { s.route_map = EnhancedGalaxy{}; }, in_flight(), true},
        {"planet page", [](Screen& s) { s.map_scene = MapScene{}; }, in_flight(), true},
        {"docked: the station console", [](Screen& s) { s.route_map = EnhancedGalaxy{}; }, docked(), false},
    };
    for (const Case& c : cases) {
        Screen s = fixture::coded_screen();
        c.set(s);
        s.draw(c.player, ViewRecord{}, nullptr);
        EXPECT_EQ(fixture::number_at(s.indexed, 91, 165) == 165u, c.lit) << c.label;  // slot 12, lit
    }
}

TEST(ScreenComposerMaps, APlanetPageWithoutModelFrontIsDroppedUnseen) {
    Screen s = fixture::coded_screen();
    s.stamp = "Day 1";
    s.map_scene = MapScene{.name = "Ulvo", .caption = "Ulvo", .description = "A planet."};
    s.transit = 9;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.map_scene.has_value());
    EXPECT_FALSE(s.transit.has_value());  // taken too, and the flight view's step run instead
    // Space but for the player HUD's speed line at the left, which the flight view draws.
    for (int y = 0; y < 148; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(s.rgb[static_cast<std::size_t>(y * 320 + x)], kSpace) << x << "," << y;
    EXPECT_EQ(text_at(s, 195, 158, 17), "Day 1");  // the frame went on to the message lines
    EXPECT_NE(text_at(s, 195, 164, 17), "Ulvo");
}

TEST(ScreenComposerMaps, DockedWithoutAShipPanelDrawsNoPage) {
    Screen s = fixture::coded_screen();
    s.equipment = EquipmentStatus{"SHIP EQUIPMENT STATUS", {}, {}, {}, 0};
    s.profile = orv_core::status::Profile{};
    s.cargo_rows.emplace();
    s.roster_rows.emplace();
    s.contract_rows.emplace();
    s.mining_rows.emplace();
    s.draw(docked(), ViewRecord{}, nullptr);
    EXPECT_TRUE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, fixture::cabin_words(0).begin()));
    EXPECT_TRUE(s.equipment && s.profile && s.cargo_rows && s.roster_rows && s.contract_rows && s.mining_rows);

    s.ship_panel = panel(0);
    s.draw(docked(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 8, 5, 34).substr(0, 4), "SHIP");
}

TEST(ScreenComposerMaps, MiningIsDrawnOverContracts) {
    Screen s = fixture::coded_screen();
    s.contract_rows = std::vector<ContractRow>{{std::string(28, 'a') + " " + std::string(20, 'b'), "X", "Y", "Z", 1, false}};
    s.mining_rows = std::vector<MiningRow>{{"Mineral Rich", "Ulvo", "Ulvo 2", "12t"}};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 30, 5, 34), "MINING EQUIPMENT LIST");
    EXPECT_EQ(text_at(s, 120, 5, 34), "OUTSTANDING CONTRACTS");
    // The contract's second line at (2, 37) inks column 26 in rows 37..45, where the mining
    // row's status at (24, 35) puts its shadow's last row: the shadow is on top.
    EXPECT_EQ(at(s, 26, 45), fixture::colour(15));
    EXPECT_EQ(at(s, 26, 44), fixture::colour(0));
    EXPECT_EQ(text_at(s, 124, 27, 15), "X,");
}

// ---- A flight with the status view open, page after page ----

TEST(StatusViewScenario, EveryPageInFlight) {
    Screen s = fixture::coded_screen();
    s.stamp = "Day 1";
    s.cabin = 1;
    const auto cabin = fixture::cabin_words(1);

    // The equipment page: 17 items at scroll 1, with the panel's captions.
    EquipmentStatus equipment;
    equipment.title = "SHIP EQUIPMENT STATUS - Brask";
    for (int i = 0; i < 17; ++i) equipment.items.push_back({"Item " + std::to_string(i), false});
    equipment.scroll = 1;
    s.ship_panel = panel(1);
    s.equipment = equipment;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(at(s, 319, 60), cabin[60 * 320 + 319]);
    EXPECT_EQ(text_at(s, 252, 135, 15), "20");
    EXPECT_EQ(text_at(s, 252, 144, 15), "2");
    EXPECT_EQ(text_at(s, 264, 144, 15), "$1234.5");
    EXPECT_EQ(text_at(s, 8, 5, 34), "SHIP EQUIPMENT STATUS - Brask");
    EXPECT_EQ(text_at(s, 5, 47, 17), "Item 1");
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(fixture::kListIconPixels[2])), (Box{20, 112, 28, 120}));
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(fixture::kListIconPixels[1])), (Box{32, 112, 40, 120}));
    EXPECT_EQ(text_at(s, 195, 158, 17), "Day 1");

    // The commander profile: no captions, and no message lines over it in flight.
    s.equipment.reset();
    s.ship_panel = panel(0);
    orv_core::status::Profile profile;
    profile.name = "Bexmoral";
    s.profile = profile;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 30, 5, 34), "PROFILE FOR COMMANDER Bexmoral");
    EXPECT_NE(text_at(s, 190, 135, 67), "Cargo Space");
    EXPECT_EQ(text_at(s, 195, 158, 17), "");

    // The cargo inventory, with the captions again.
    s.profile.reset();
    s.ship_panel = panel(1);
    s.cargo_rows = std::vector<std::pair<std::string, std::uint16_t>>{{"Water", 7}};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 30, 5, 34), "CARGO INVENTORY");
    EXPECT_EQ(text_at(s, 74, 34, 15), "7t");
    EXPECT_EQ(text_at(s, 190, 135, 67), "Cargo Space");
    EXPECT_EQ(text_at(s, 195, 158, 17), "Day 1");

    // The roster, the contracts and the mining equipment, without captions.
    s.cargo_rows.reset();
    s.ship_panel = panel(0);
    s.roster_rows = std::vector<RosterRow>{{"Ixa", "Parcel", "Ulvo", 50}};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 72, 34, 15), "Parcel");
    EXPECT_NE(text_at(s, 190, 135, 67), "Cargo Space");

    s.roster_rows.reset();
    s.contract_rows = std::vector<ContractRow>{{"Deliver", "Ulvo", "Yurn", "Day 9", 500, false}};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 292, 27, 15), "$500");

    s.contract_rows.reset();
    s.mining_rows = std::vector<MiningRow>{{"In Cargo Bay", "-", "-", ""}};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(text_at(s, 24, 34, 15), "In Cargo Bay");
    EXPECT_EQ(text_at(s, 195, 158, 17), "Day 1");
    EXPECT_EQ(at(s, 319, 60), cabin[60 * 320 + 319]);
}

}  // namespace
}  // namespace orvane::screen
