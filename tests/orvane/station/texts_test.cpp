/*
 * Pins down the wording and the list geometry of the station screens, mostly with case tables that
 * run through one expectation each. Text is measured with a fixed 4 pixels a byte, so expected
 * line breaks and heights can be worked out by hand. Row heights come from wrapped text, hot areas
 * stack rows by those heights, and a click is looked up among the hot areas. A change to a
 * screen's layout values therefore shows up in several tests here.
 */
#include "orvane/station/texts.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace orvane::station {
namespace {

using orv_core::script::menu::Entry;
using S = Screen;

// Every byte 4 pixels wide, as the coded test font.
const Measure kFour = [](std::string_view t) { return std::uint64_t{4} * t.size(); };

// Upgrades, Repairs and Ships share the Shipyard title, and Reply shares the Bulletin one.
// Journal, Comms, Military and Briefing leave the station name out, while Script gives the name
// with a trailing space.
TEST(StationTexts, Titles) {
    struct Case { S screen; const char* want; };
    const Case cases[] = {
        {S::Services, "Arvel Ring Services"},     {S::Shipyard, "Arvel Ring Shipyard"},
        {S::Market, "Arvel Ring Stockmarket"},    {S::Upgrades, "Arvel Ring Shipyard"},
        {S::Repairs, "Arvel Ring Shipyard"},      {S::Ships, "Arvel Ring Shipyard"},
        {S::Bulletin, "Arvel Ring Bulletin Board"}, {S::Police, "Arvel Ring Contact Local Police"},
        {S::Journal, "Ship Library Archives"},    {S::Comms, "Communications"},
        {S::Military, "Military Missions"},       {S::Reply, "Arvel Ring Bulletin Board"},
        {S::Briefing, "Military Missions"},       {S::Script, "Arvel Ring "},
    };
    for (const Case& c : cases) EXPECT_EQ(title(c.screen, "Arvel Ring"), c.want) << static_cast<int>(c.screen);
}

// The two counts matter only on some screens. Bulletin and Military switch on the listed count, so
// four ships with nothing listed still gives the "Sorry" text. Ships switches on the ship count
// and ignores three listed rows. Reply, Briefing and Script give an empty hint.
TEST(StationTexts, HintsAndPrompts) {
    struct Case { S screen; std::size_t listed, ships; std::string_view want; };
    const Case cases[] = {
        {S::Services, 0, 0, "Which service do you require?"},
        {S::Shipyard, 5, 5, "Which service do you require?"},
        {S::Market, 0, 0, "Choose Buy or Sell to trade one unit."},
        {S::Upgrades, 0, 0, "Choose Fit or Remove for required item."},
        {S::Repairs, 0, 0,
         "Select desired repair or service. Remember servicing AT LEAST once a year is a wise precaution."},
        {S::Ships, 3, 0, "We have no ship hulls for sale, at the moment."},
        {S::Ships, 0, 1,
         "Select Buy to part exchange your ship for a ship with no extra equipment, or View to see the ship with "
         "suggested options fitted."},
        {S::Bulletin, 0, 4, "Sorry, no advertisements have been placed."},
        {S::Bulletin, 1, 0, "Please choose advertisement. Direct link will be made with advertiser."},
        {S::Police, 0, 0, "Contact Local Police."},
        {S::Journal, 0, 0, "Journal Entries. Contract details and their completion messages."},
        {S::Comms, 0, 0, "Messages received. Select one to read it."},
        {S::Military, 0, 2,
         "There are no missions currently available for someone with your security and combat ratings."},
        {S::Military, 2, 0,
         "Listed above are mercenary missions on offer appropriate to your current security and combat ratings "
         "with us."},
        {S::Reply, 1, 1, ""},
        {S::Briefing, 1, 1, ""},
        {S::Script, 1, 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hint(c.screen, c.listed, c.ships), c.want) << static_cast<int>(c.screen);
}

// A native entry picks its text by index from natives, while a scripted one takes the next unused
// line, whatever its code. Traced in order: native 1 gives "Courier wanted", 40000 the first line,
// native 7 an empty row without using a line, native -1 the second line. Nothing is left for 40001
// and 40002, and native 0 still finds "Cargo run".
TEST(StationTexts, MenuRows) {
    constexpr std::int32_t kNatv = 0x4E415456;
    const auto native = [&](std::int32_t index) { return Entry{.code = index, .words = {kNatv, 0, 0}, .flags = 0,
                                                              .ship = 0, .extra = {}}; };
    // The first word differs from kNatv, which is what makes the entry count as scripted.
    const auto scripted = [](std::int32_t code) { return Entry{.code = code, .words = {0x56544E41, 0, 0}, .flags = 0,
                                                               .ship = 0, .extra = {}}; };
    const std::vector<Entry> entries = {native(1), scripted(40000), native(7), native(-1), scripted(40001),
                                        scripted(40002), native(0)};
    const std::vector<std::string> natives = {"Cargo run", "Courier wanted"};
    const std::vector<std::string> lines = {"First line", "Second line"};
    const std::vector<std::string> want = {"Courier wanted", "First line", "",  // past the natives
                                           "Second line",                      // index -1 takes a line
                                           "", "",                             // the lines used up
                                           "Cargo run"};
    EXPECT_EQ(menu_rows(entries, natives, lines), want);
}

// Words are joined with single spaces as long as the measured line fits: "ab cd" is 5 bytes, so 20
// pixels, and adding " ef" would make 32. Some literals are split in two because a hex escape
// would otherwise swallow a following c, d or e as another digit.
TEST(StationTexts, WrapWords) {
    struct Case { const char* text; std::int32_t width; std::vector<std::string> want; };
    const Case cases[] = {
        {"", 100, {}},
        {"   ", 100, {}},
        {"Oversized", 8, {"Oversized"}},                    // a word wider than the width stands alone
        {"ab cd ef", 20, {"ab cd", "ef"}},                  // "ab cd" is exactly 20
        {"ab  cd\t\nef", 100, {"ab cd ef"}},                // runs of white space, single spaces kept
        {"ab\xC2\xA0" "cd", 100, {"ab cd"}},                 // U+00A0 is white space
        {"ab\xE2\x80\x83" "cd\xE3\x80\x80" "ef", 100, {"ab cd ef"}},  // U+2003, U+3000
        {"ab\xC2\xA9" "cd", 100, {"ab\xC2\xA9" "cd"}},          // U+00A9 is not
        {"ab\xA0" "cd \x85" "ef", 100, {"ab\xA0" "cd \x85" "ef"}},  // lone bytes are no white space
        {"ab cd", -5, {"ab", "cd"}},                        // a negative width counts as 0
        {"ab \x01" "cd ef", 4, {"ab \x01" "cd ef"}},          // a byte outside the font always fits
        {"ab \x94 ef", 4, {"ab \x94 ef"}},
        {"ab \x93 ef", 4, {"ab", "\x93", "ef"}},               // 147 is a glyph
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_words(c.text, c.width, kFour), c.want) << c.text;
}

// Each wrapped line adds 10 pixels, and the screen's minimum height is the floor. Two 40-letter
// words need 81 * 4 = 324 pixels, so each word takes its own line. Three lines make 30 on Reply
// but are raised to 33 on Bulletin; four lines make 40 and pass that minimum. An empty text still
// gets a full row.
TEST(StationTexts, RowHeights) {
    const std::vector<std::string> texts = {
        "", "one line",
        // 176 pixels hold 44 characters: three lines.
        std::string(40, 'a') + " " + std::string(40, 'b') + " " + std::string(40, 'c')};
    EXPECT_EQ(row_heights(S::Reply, texts, kFour), (std::vector<std::int32_t>{10, 10, 30}));
    EXPECT_EQ(row_heights(S::Bulletin, texts, kFour), (std::vector<std::int32_t>{33, 33, 33}));
    const std::vector<std::string> long_one = {std::string(40, 'a') + " " + std::string(40, 'b') + " " +
                                               std::string(40, 'c') + " " + std::string(40, 'd')};
    EXPECT_EQ(row_heights(S::Bulletin, long_one, kFour), (std::vector<std::int32_t>{40}));
}

// Builds the expected area of one button from its top left corner. The far corner is inclusive, so
// a button covers 8 by 9 pixels.
HotArea area(Target t, bool flag, std::size_t row, std::int32_t x, std::int32_t y) {
    return {t, flag, row, x, y, x + 7, y + 8};
}

// Without given heights, rows are spaced by the screen's minimum height. The down arrow appears
// because a row is left over below, and there is no up arrow because the list starts at row 0.
TEST(StationTexts, HotAreasOfTallRows) {
    // 33-pixel rows at 15, 48, 81 and 114; the fifth (147) is not shown.
    const std::vector<HotArea> want = {
        area(Target::Row, false, 0, 124, 15), area(Target::Row, false, 1, 124, 48),
        area(Target::Row, false, 2, 124, 81), area(Target::Row, false, 3, 124, 114),
        area(Target::ScrollDown, false, 0, 124, 147), area(Target::Back, false, 0, 200, 147)};
    EXPECT_EQ(hot_areas_with_heights(S::Bulletin, 0, 5, nullptr, std::nullopt), want);
    EXPECT_EQ(visible_rows(S::Bulletin, 0, 5, std::nullopt), 4u);

    // Starting at row 1, the last four rows just fit, so only the up arrow is offered. Areas carry
    // the row's index in the list, not its place on the screen. Services has no back button.
    const std::vector<HotArea> scrolled = {area(Target::Row, false, 1, 124, 15),
                                           area(Target::Row, false, 2, 124, 48),
                                           area(Target::Row, false, 3, 124, 81),
                                           area(Target::Row, false, 4, 124, 114),
                                           area(Target::ScrollUp, false, 0, 136, 147)};
    EXPECT_EQ(hot_areas_with_heights(S::Services, 1, 5, nullptr, std::nullopt), scrolled);
}

TEST(StationTexts, HotAreasPerScreen) {
    // The mark on row 1 adds a second Fit button at x 136. Row 2 has no mark of its own and counts
    // as unmarked.
    const std::vector<bool> marks = {false, true};  // shorter than the list
    const auto areas = hot_areas_with_heights(S::Upgrades, 0, 3, &marks, std::nullopt);
    const std::vector<HotArea> want = {area(Target::Fit, false, 0, 124, 15), area(Target::Fit, false, 1, 124, 25),
                                       area(Target::Fit, true, 1, 136, 25), area(Target::Fit, false, 2, 124, 35),
                                       area(Target::Back, false, 0, 200, 147)};
    EXPECT_EQ(areas, want);

    // With 10-pixel rows the thirteenth top is 15 + 12 * 10 = 135, so one of the 14 rows is left
    // over. Areas go row by row, left button first, which puts the right button of row 12 at index
    // 2 * 12 + 1 = 25.
    const auto market = hot_areas_with_heights(S::Market, 0, 14, nullptr, std::nullopt);
    ASSERT_EQ(market.size(), 27u);  // 13 rows of two buttons and the down arrow; no back button
    EXPECT_EQ(market[0], area(Target::Trade, true, 0, 124, 15));
    EXPECT_EQ(market[25], area(Target::Trade, false, 12, 136, 135));
    EXPECT_EQ(market[26], area(Target::ScrollDown, false, 0, 124, 147));

    // Here the left button carries false and the right one true, the reverse of the market's pair.
    const auto ships = hot_areas_with_heights(S::Ships, 0, 1, nullptr, std::nullopt);
    EXPECT_EQ(ships, (std::vector<HotArea>{area(Target::Ship, false, 0, 124, 15), area(Target::Ship, true, 0, 136, 15),
                                           area(Target::Back, false, 0, 200, 147)}));
    // Journal rows have no buttons.
    EXPECT_EQ(hot_areas_with_heights(S::Journal, 0, 2, nullptr, std::nullopt),
              (std::vector<HotArea>{area(Target::Back, false, 0, 200, 147)}));
}

TEST(StationTexts, HotAreasWithHeights) {
    // Heights from row 2 on: 30, 5 (the minimum 10), then past the list the minimum.
    const std::vector<std::int32_t> heights = {30, 5};
    // The span's first element belongs to the first shown row, not to row 0 of the list. The tops
    // follow as 15, then 15 + 30 = 45, then 45 + 10 = 55.
    const auto areas = hot_areas_with_heights(S::Reply, 2, 16, nullptr, std::span<const std::int32_t>(heights));
    ASSERT_GE(areas.size(), 3u);
    EXPECT_EQ(areas[0], area(Target::Row, false, 2, 124, 15));
    EXPECT_EQ(areas[1], area(Target::Row, false, 3, 124, 45));
    EXPECT_EQ(areas[2], area(Target::Row, false, 4, 124, 55));
    // 15 + 30 + 10 * 9 = 135 is the last top that fits: rows 2..12.
    EXPECT_EQ(visible_rows(S::Reply, 2, 16, std::span<const std::int32_t>(heights)), 11u);
    // Rows remain both above and below, so both arrows appear, and Reply adds no back button.
    EXPECT_EQ(areas.size(), 13u);  // 11 rows, down and up arrows
}

TEST(StationTexts, ClicksSearchFromTheLastArea) {
    struct Case { std::int32_t x, y; std::optional<Hit> want; };
    const Case cases[] = {
        {124, 15, Hit{Target::Ship, false, 3}},
        {131, 23, Hit{Target::Ship, false, 3}},   // bounds inclusive
        {132, 23, std::nullopt},
        {131, 24, std::nullopt},
        {136, 25, Hit{Target::Ship, true, 4}},
        {124, 155, Hit{Target::ScrollDown, false, 0}},
        {140, 150, Hit{Target::ScrollUp, false, 0}},
        {207, 147, Hit{Target::Back, false, 0}},
        {100, 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(click_with_heights(S::Ships, 3, 20, nullptr, std::nullopt, c.x, c.y), c.want) << c.x << "," << c.y;
}

// The text's left edge and width add up to 316 in each case: 140 + 176, 152 + 164 and 5 + 311.
// Moving the text for another button column must therefore narrow it by the same amount.
TEST(StationTexts, Layouts) {
    struct Case { S screen; Layout want; };
    const Case cases[] = {
        {S::Services, {33, 140, 1, false, 176}}, {S::Market, {10, 152, 2, false, 164}},
        {S::Upgrades, {10, 152, 2, true, 164}},  {S::Repairs, {10, 140, 1, true, 176}},
        {S::Journal, {33, 5, 0, true, 311}},     {S::Script, {10, 140, 1, false, 176}},
        {S::Police, {33, 140, 1, true, 176}},
    };
    for (const Case& c : cases) {
        const Layout l = layout(c.screen);
        // std::tie compares the fields as one tuple of references, so the layout has to be a named
        // variable and not a temporary.
        EXPECT_EQ(std::tie(l.min_height, l.text_x, l.buttons, l.back, l.text_width),
                  std::tie(c.want.min_height, c.want.text_x, c.want.buttons, c.want.back, c.want.text_width))
            << static_cast<int>(c.screen);
    }
}

}  // namespace
}  // namespace orvane::station
