/*
 * Checks how a Screen lays out its status pages (equipment, commander profile, cargo, roster,
 * contracts and mining) and how clicks on the cargo and equipment pages are resolved. A page test
 * prepares a frame with fixture glyphs, sets the Screen's state, calls one draw method and reads
 * the text back from the frame by position and colour. Regions that must stay empty are checked by
 * counting pixels of the body colour, 15; headings use 34. State such as the allegiance, the
 * mission fixes or the box bitmap has to be set before the draw call. The click tests need no
 * Screen, as they call free functions with coordinates.
 */
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour

// Refills the rgb frame alone. The fixture's glyphs and bitmaps stay, so pages can still draw
// their boxes and icons.
Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

// Reads glyphs of a single colour starting at (x, y). No length is given, so the read can run on
// into later text of that colour on the same row; callers that expect this compare a prefix with
// substr.
std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

// The top-right pixel of the last glyph's shadow, which the coded text of n glyphs drawn
// shadowed at (x, y) leaves uncovered.
bool shadowed(const Screen& s, int x, int y, std::size_t n) {
    // Glyphs advance 4 pixels and the shadow lies one pixel right and down. For two glyphs at (5,
    // 47) this is column 5 + 8 - 1 = 12 of row 48. n must be at least 1, or the probe falls left
    // of the text.
    return s.rgb[static_cast<std::size_t>((y + 1) * 320 + x + 4 * static_cast<int>(n) - 1)] == fixture::colour(0);
}

// ---- Equipment status ----

EquipmentStatus equipment_with(std::size_t n, std::size_t scroll) {
    EquipmentStatus page;
    page.title = "SHIP EQUIPMENT STATUS - Brask";
    // The index in the name tells which entry landed where. Odd entries carry the flag true, which
    // the list test expects in colour 16; even ones are expected in 17.
    for (std::size_t i = 0; i < n; ++i) page.items.push_back({orv_core::format("I{}", i), i % 2 == 1});
    page.scroll = scroll;
    return page;
}

TEST(EquipmentPage, ListColumnsScrollAndMarkers) {
    struct Case {
        std::size_t n, scroll;
        std::vector<std::pair<std::string, Point>> rows;  // entries and where they stand
        std::vector<std::string> hidden;
        bool down, up;
    };
    // Entries fill two columns, the first taking the extra one. 16 entries make 8 rows, the last
    // at 47 + 7 x 9 = 110. With 17 the left column has h = 9 rows, so the right one starts at I9,
    // and 7 rows show, down to y 101. Scrolling moves both columns together and stops at 9 - 7 =
    // 2. The down marker shows while the scroll is below 2, the up marker once it is above 0.
    const Case cases[] = {
        {16, 0, {{"I0", {5, 47}}, {"I7", {5, 110}}, {"I8", {96, 47}}, {"I15", {96, 110}}}, {}, false, false},
        {16, 5, {{"I0", {5, 47}}}, {}, false, false},  // no scrolling with 16 entries
        // 17 entries: columns of 9 and 8 rows, 7 shown.
        {17, 0, {{"I0", {5, 47}}, {"I6", {5, 101}}, {"I9", {96, 47}}, {"I15", {96, 101}}}, {"I7", "I16"}, true, false},
        {17, 1, {{"I1", {5, 47}}, {"I7", {5, 101}}, {"I10", {96, 47}}, {"I16", {96, 101}}}, {"I0", "I9", "I8"}, true, true},
        {17, 2, {{"I2", {5, 47}}, {"I8", {5, 101}}, {"I11", {96, 47}}}, {"I1", "I10"}, false, true},
        {17, 40, {{"I2", {5, 47}}, {"I8", {5, 101}}}, {}, false, true},  // beyond h - 7: the last 7 rows
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        s.draw_equipment(equipment_with(c.n, c.scroll));
        for (const auto& [name, at] : c.rows) {
            const std::uint8_t colour = std::stoi(name.substr(1)) % 2 == 1 ? 16 : 17;
            EXPECT_EQ(text_at(s, at.x, at.y, colour), name) << c.n << " scroll " << c.scroll;
            EXPECT_TRUE(shadowed(s, at.x, at.y, name.size())) << name;
        }
        for (const std::string& name : c.hidden) {
            const std::uint8_t colour = std::stoi(name.substr(1)) % 2 == 1 ? 16 : 17;
            // Tries the seven row positions of both columns, so a hidden entry is caught wherever
            // the list could have placed it.
            for (int y = 47; y <= 101; y += 9)
                for (int x : {5, 96}) EXPECT_NE(text_at(s, x, y, colour), name) << name << " at " << x << "," << y;
        }
        // The markers are told apart by the pixel colour of their bitmaps. drawn gives the
        // bounding box of a colour, or no value when that colour is absent.
        const auto down = fixture::drawn(s.rgb, fixture::colour(fixture::kListIconPixels[2]));
        const auto up = fixture::drawn(s.rgb, fixture::colour(fixture::kListIconPixels[1]));
        EXPECT_EQ(down.has_value(), c.down) << c.n << " scroll " << c.scroll;
        EXPECT_EQ(up.has_value(), c.up) << c.n << " scroll " << c.scroll;
        // Box edges are inclusive: 20 to 28 and 112 to 120 make an icon of 9 x 9 pixels.
        if (down) { EXPECT_EQ(*down, (Box{20, 112, 28, 120})); }
        if (up) { EXPECT_EQ(*up, (Box{32, 112, 40, 120})); }
    }
}

TEST(EquipmentPage, TitleLinesAndMounts) {
    Screen s = blank_screen();
    EquipmentStatus page;
    page.title = "SHIP EQUIPMENT STATUS - Brask";
    // Tabs split a line into pieces at columns 5, 68 and 130. With four pieces the third is set
    // back from the fourth: CCCC is 16 pixels wide, so it starts at 130 - 2 - 16 = 112.
    page.lines = {"Drive System:\tClass 1 (max.8.00 ly)", "Plain", "A\tB\tCCCC\tD"};
    // Label, value and the value's column. The last two columns are too large for a signed 32-bit
    // number and test how they are narrowed.
    page.mounts = {{"Front Gun Mounting", "1MW Pulse Laser", 90},
                   {"Turrets T-B", "Empty - Empty", 52},
                   {"Rear Gun Mounting", "Lost", 0x80000000u},                 // negative as 32 bits
                   {"Top Turret Mounting", "Kept", (std::size_t{1} << 32) + 90}};  // its low 32 bits
    s.draw_equipment(page);
    EXPECT_EQ(text_at(s, 8, 5, 34), page.title);
    EXPECT_TRUE(shadowed(s, 8, 5, page.title.size()));
    EXPECT_EQ(text_at(s, 5, 15, 15), "Drive System:");
    EXPECT_EQ(text_at(s, 68, 15, 15), "Class 1 (max.8.00 ly)");
    EXPECT_EQ(text_at(s, 5, 25, 15), "Plain");
    EXPECT_EQ(text_at(s, 5, 35, 15), "A");
    EXPECT_EQ(text_at(s, 68, 35, 15), "B");
    // The third piece ends two blank columns before the fourth, which shares its x 130.
    EXPECT_EQ(text_at(s, 112, 35, 15), "CCCC");
    EXPECT_EQ(text_at(s, 130, 35, 15), "D");
    // The mountings from y 124; a value after a label that reaches its column.
    EXPECT_EQ(text_at(s, 5, 124, 15), "Front Gun Mounting:");
    // The label with its colon is 19 glyphs and ends at 5 + 76 = 81, short of column 90, so the
    // value keeps its column.
    EXPECT_EQ(text_at(s, 90, 124, 15), "1MW Pulse Laser");
    EXPECT_EQ(text_at(s, 5, 134, 15), "Turrets T-B:");
    // The label is 12 glyphs and ends at 5 + 48 = 53, past column 52, so the value moves to 53 + 2
    // = 55.
    EXPECT_EQ(text_at(s, 55, 134, 15), "Empty - Empty");
    EXPECT_EQ(text_at(s, 5, 144, 15), "Rear Gun Mounting:");
    // The label's 18 glyphs end at 5 + 72 = 77, where the empty region begins. A value whose
    // column is negative must not appear.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {77, 144, 319, 152}), 0u);  // nothing after its label
    EXPECT_EQ(text_at(s, 90, 154, 15).substr(0, 4), "Kept");
    EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(16)).has_value());  // no items
}

// ---- Commander profile ----

orv_core::status::Profile profile_of(std::size_t offences, std::size_t medals) {
    // Entries are numbered so that a test can tell which ones were drawn and where. The three
    // legal values belong to the Federal, Imperial and Interpol rows, in that order.
    orv_core::status::Profile p;
    p.name = "Bexmoral";
    p.federal_rank = "Admiral";
    p.imperial_title = "Prince";
    p.combat_rating = "Deadly";
    p.legal = {"Clean", "Offender", "Fugitive"};
    for (std::size_t i = 0; i < offences; ++i) p.offences.push_back("Offence " + std::to_string(i));
    for (std::size_t i = 0; i < medals; ++i) p.medals.push_back("Medal " + std::to_string(i));
    return p;
}

TEST(ProfilePage, HeadingsRowsAndCaption) {
    Screen s = blank_screen();
    // Allegiance 2 selects the FEDERAL caption of the criminal record checked below; the next test
    // covers other values.
    s.allegiance = 2;
    s.draw_profile(profile_of(0, 0));
    EXPECT_EQ(text_at(s, 30, 5, 34), "PROFILE FOR COMMANDER Bexmoral");
    EXPECT_EQ(text_at(s, 5, 20, 15), "MILITARY STANDING");
    EXPECT_EQ(text_at(s, 114, 20, 15), "LEGAL STATUS");
    // A label that reaches its column pushes the value two blank columns past its end.
    struct Row { int x, y; const char* label; int value_x; const char* value; };
    // Ending exactly on the column counts as reaching it. "Imperial:" ends at 114 + 9 x 4 = 150,
    // so its value goes to 152, while "Federal:" ends at 146 and its value stays at 150.
    constexpr Row kRows[] = {
        {5, 30, "Federal Rank: ", 63, "Admiral"},    // 56 pixels, past column 52
        {114, 30, "Federal:", 150, "Clean"},         // 32 pixels, short of column 150
        {5, 40, "Imperial Title: ", 71, "Prince"},
        {114, 40, "Imperial:", 152, "Offender"},     // 36 pixels, up to column 150
        {5, 50, "Ostrel Rating:", 63, "Deadly"},
        {114, 50, "Interpol:", 152, "Fugitive"},
    };
    for (const Row& r : kRows) {
        // The value follows on the same row in the same colour, so the read goes past the label
        // and just its length is compared.
        EXPECT_EQ(text_at(s, r.x, r.y, 15).substr(0, std::string_view(r.label).size()), r.label);
        EXPECT_EQ(text_at(s, r.value_x, r.y, 15), r.value) << r.label;
        EXPECT_TRUE(shadowed(s, r.value_x, r.y, std::string_view(r.value).size())) << r.label;
    }
    EXPECT_EQ(text_at(s, 5, 59, 15), "FEDERAL CRIMINAL RECORD");
    EXPECT_EQ(text_at(s, 5, 116, 15), "MEDALS AND PERMITS");
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 68, 319, 115}), 0u);  // no offences
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 125, 319, 199}), 0u);  // no medals
}

TEST(ProfilePage, CriminalRecordByAllegiance) {
    struct Case { std::uint32_t allegiance; const char* caption; };
    // 5 and 11 have no name to put in front, and the caption then begins with a blank, which keeps
    // the rest one glyph to the right of x 5.
    constexpr Case kCases[] = {
        {0, "INTERPOL CRIMINAL RECORD"}, {4, "VIDEVEZE CRIMINAL RECORD"}, {5, " CRIMINAL RECORD"},
        {11, " CRIMINAL RECORD"},        {7, "IMPERIAL CRIMINAL RECORD"},
    };
    for (const Case& c : kCases) {
        Screen s = blank_screen();
        s.allegiance = c.allegiance;
        s.draw_profile(profile_of(0, 0));
        EXPECT_EQ(text_at(s, 5, 59, 15), c.caption) << c.allegiance;
    }
}

TEST(ProfilePage, OffencesAndMedals) {
    Screen s = blank_screen();
    s.draw_profile(profile_of(11, 5));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(text_at(s, 5, 69 + 9 * k, 15), "Offence " + std::to_string(k));
    // The first column's names end at 5 + 36 = 41, well short of 108, so the second column stands
    // at its base.
    for (int k = 5; k < 10; ++k) EXPECT_EQ(text_at(s, 108, 69 + 9 * (k - 5), 15), "Offence " + std::to_string(k));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 114, 319, 115}), 0u);  // the eleventh is not drawn
    // Without the mission fixes only the first three medals, the third ending above the frame.
    EXPECT_EQ(text_at(s, 5, 125, 15), "Medal 0");
    EXPECT_EQ(text_at(s, 5, 143, 15), "Medal 2");
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 153, 319, 199}), 0u);

    // With them, columns of three, each after the widest name before it.
    Screen f = blank_screen();
    // Without this setting the list ends after one column of three medals; with it, further
    // columns follow.
    f.mission_fixes = 1;
    f.draw_profile(profile_of(0, 16));
    EXPECT_EQ(text_at(f, 5, 143, 15), "Medal 2");
    EXPECT_EQ(text_at(f, 35, 125, 15), "Medal 3");
    // Column starts add up from the widest name before them. Names of 7 glyphs give steps of 28 +
    // 2, so the columns stand at 5, 35, 65 and 95. The fourth column holds Medal 10 and Medal 11,
    // 32 pixels wide, so the fifth starts at 95 + 32 + 2 = 129 and the sixth at 163.
    EXPECT_EQ(text_at(f, 129, 125, 15), "Medal 12");
    EXPECT_EQ(text_at(f, 163, 125, 15), "Medal 15");
    EXPECT_EQ(fixture::count(f.rgb, fixture::colour(15), {0, 153, 319, 199}), 0u);

    // A second column of offences after the widest of the first, and a column of medals
    // that would run past the frame left out.
    orv_core::status::Profile wide = profile_of(0, 0);
    wide.offences = {std::string(30, 'O'), "Short", "Short", "Short", "Short", "Later"};
    // Two columns of 30-glyph names, then one of 40, which is the column that does not fit.
    for (int i = 0; i < 9; ++i) wide.medals.push_back(std::string(i < 6 ? 30 : 40, 'M'));
    Screen w = blank_screen();
    w.mission_fixes = 1;
    w.draw_profile(wide);
    // The widest first-column name ends at 5 + 120 = 125, past the base of 108, so the second
    // column moves to 127.
    EXPECT_EQ(text_at(w, 127, 69, 15), "Later");
    EXPECT_EQ(text_at(w, 127, 125, 15), std::string(30, 'M'));  // the second column
    // A third column would start at 127 + 120 + 2 = 249 and run to 249 + 160 = 409, beyond the 320
    // columns.
    EXPECT_EQ(fixture::count(w.rgb, fixture::colour(15), {249, 125, 319, 152}), 0u);  // no third
}

// ---- Cargo inventory ----

TEST(CargoPage, ColumnsBoxesAndTonnage) {
    Screen s = blank_screen();
    std::vector<std::pair<std::string, std::uint16_t>> rows;
    // One row more than the 24 places of two columns of 12. Tonnages are index + 1, so a tonnage
    // printed beside the wrong name is noticed.
    for (int i = 0; i < 25; ++i) rows.push_back({orv_core::format("C{}", i), static_cast<std::uint16_t>(i + 1)});
    rows[1] = {"ABCDEFGHIJKLMNO", 9};     // 60 pixels: the tonnage follows the name
    // The largest 16-bit value gives the widest tonnage, six glyphs with the unit.
    rows[12] = {"C12", 65535};
    rows[2] = {"Caf\xc3\xa9", 3};           // no width: the tonnage at the column's minimum
    s.draw_cargo(rows);
    EXPECT_EQ(text_at(s, 30, 5, 34), "CARGO INVENTORY");
    EXPECT_EQ(text_at(s, 140, 15, 34), "Refuel");
    EXPECT_EQ(text_at(s, 5, 24, 34), "Jettison");
    EXPECT_EQ(text_at(s, 88, 24, 34), "Jettison");
    const std::uint32_t box = fixture::colour(fixture::kBoxPixel);
    // The search is limited to the area round the refuel box, because the row boxes share its
    // pixel colour.
    EXPECT_EQ(fixture::drawn(s.rgb, box, {110, 10, 135, 30}), (Box{120, 15, 128, 23}));
    struct Row { std::size_t i; int box_x, name_x, y; const char* name; int tonnes_x; const char* tonnes; };
    // Row i stands at y 34 + 10 x (i mod 12), and from i = 12 on in the right column. Tonnages
    // start at 74 or 162. The 15-glyph name ends at 18 + 60 = 78, past 74, and pushes its tonnage
    // to 80.
    const Row kRows[] = {
        {0, 6, 18, 34, "C0", 74, "1t"},
        {1, 6, 18, 44, "ABCDEFGHIJKLMNO", 80, "9t"},  // two blank columns after the name
        {2, 6, 18, 54, "Caf?", 74, "3t"},
        {11, 6, 18, 144, "C11", 74, "12t"},
        {12, 94, 106, 34, "C12", 162, "65535t"},
        {23, 94, 106, 144, "C23", 162, "24t"},
    };
    for (const Row& r : kRows) {
        // The box starts one row above its text. Asking for the full region back means its colour
        // touches all four edges.
        EXPECT_EQ(fixture::drawn(s.rgb, box, {r.box_x, r.y - 1, r.box_x + 8, r.y + 7}), (Box{r.box_x, r.y - 1, r.box_x + 8, r.y + 7}))
            << r.i;
        EXPECT_EQ(text_at(s, r.name_x, r.y, 15).substr(0, std::string_view(r.name).size()), r.name) << r.i;
        EXPECT_EQ(text_at(s, r.tonnes_x, r.y, 15), r.tonnes) << r.i;
    }
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 153, 319, 199}), 0u);  // the 25th row is not drawn

    // A tonnage that would reach the right column's boxes ends two blank columns before them.
    Screen t = blank_screen();
    t.draw_cargo(std::vector<std::pair<std::string, std::uint16_t>>{{"C0", 65535}});
    // From 74 the 24 pixels would run to 98, over the boxes at 94, so the text is set back to 94 -
    // 2 - 24 = 68. This holds even though the right column is empty here.
    EXPECT_EQ(text_at(t, 68, 34, 15), "65535t");
}

TEST(CargoPage, EmptyListAndNoBox) {
    Screen s = blank_screen();
    // The box bitmap is optional. Without it the boxes go missing, but names and tonnages keep
    // their places.
    s.box_bitmap.reset();
    s.draw_cargo(std::vector<std::pair<std::string, std::uint16_t>>{{"Water", 7}});
    EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(fixture::kBoxPixel)).has_value());
    EXPECT_EQ(text_at(s, 18, 34, 15), "Water");
    EXPECT_EQ(text_at(s, 74, 34, 15), "7t");

    Screen e = blank_screen();
    e.draw_cargo({});
    // 81 pixels are one box of 9 x 9, so an empty list draws no row boxes.
    EXPECT_EQ(fixture::count(e.rgb, fixture::colour(fixture::kBoxPixel)), 81u);  // the refuel box only
    EXPECT_EQ(fixture::count(e.rgb, fixture::colour(15)), 0u);
}

// ---- Passenger and small items roster ----

TEST(RosterPage, GroupColumnAndRowLimit) {
    Screen s = blank_screen();
    std::vector<RosterRow> rows = {
        {"Ixa", "Parcel", "Ulvo", 0},
        {"Ul", "3", "Yurn", 120},
        {"Ek (by Quessa.Guard)", "-", "Korrowin", 1500},  // 80 pixels from x 5: the group follows at 87
        {"Client with long name", "2", "Quenth", 5},       // 84 pixels: the group follows at 91
        {"Caf\xc3\xa9", "4", "Irrabo", 7},                  // no width: the group at its base
    };
    // Brings the list to 15 rows, three more than the page holds.
    for (int i = 0; i < 10; ++i) rows.push_back({"R", "1", "X", 1});
    s.draw_roster(rows);
    EXPECT_EQ(text_at(s, 30, 5, 34), "PASSENGER AND SMALL ITEMS ROSTER");
    EXPECT_EQ(text_at(s, 6, 25, 34), "Client");
    EXPECT_EQ(text_at(s, 72, 25, 34), "Group");
    EXPECT_EQ(text_at(s, 100, 25, 34), "Destination");
    EXPECT_EQ(text_at(s, 162, 25, 34), "To pay");
    struct Row { int y; int group_x; const char* group; const char* destination; const char* payment; };
    // Group texts start at 72 for "Parcel" and 80 for the short ones, unless the client's name
    // gets in the way. 20 glyphs end at 5 + 80 = 85 and move the group to 87; 21 end at 89 and
    // move it to 91. Destination and payment keep columns 100 and 162 throughout.
    constexpr Row kRows[] = {
        {34, 72, "Parcel", "Ulvo", "$0"},
        {44, 80, "3", "Yurn", "$120"},
        {54, 87, "-", "Korrowin", "$1500"},
        {64, 91, "2", "Quenth", "$5"},
        {74, 80, "4", "Irrabo", "$7"},
    };
    for (const Row& r : kRows) {
        // The destination follows on the same row in the same colour, so just the group's own
        // length is compared.
        EXPECT_EQ(text_at(s, r.group_x, r.y, 15).substr(0, std::string_view(r.group).size()), r.group) << r.y;
        EXPECT_EQ(text_at(s, 100, r.y, 15), r.destination) << r.y;
        EXPECT_EQ(text_at(s, 162, r.y, 15), r.payment) << r.y;
    }
    EXPECT_EQ(text_at(s, 5, 34, 15), "Ixa");
    // Rows are 10 apart, so the twelfth stands at 34 + 11 x 10 = 144.
    EXPECT_EQ(text_at(s, 5, 144, 15), "R");  // the twelfth row, the last drawn
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 153, 319, 199}), 0u);  // not the thirteenth
}

// ---- Outstanding contracts ----

TEST(ContractsPage, HeadingsRowsAndColumns) {
    Screen s = blank_screen();
    std::vector<ContractRow> rows = {{"Transport-of-goods to-the-moo", "Ulvo", "Yurn", "1-Jan-3200", 1500000, false}};
    // Makes seven rows where five fit. A row takes 24 pixels, so the fifth stands at 27 + 96 = 123
    // and a sixth would start at 147.
    for (int i = 1; i < 7; ++i) rows.push_back({"Row " + std::to_string(i), "X", "Y", "Z", 0, false});
    s.draw_contracts(rows);
    const std::pair<const char*, Point> kHeadings[] = {
        {"OUTSTANDING CONTRACTS", {120, 5}}, {"Contract", {5, 15}}, {"Location", {124, 15}},
        {"Time", {202, 15}},                 {"To Pay", {292, 15}},
    };
    for (const auto& [text, at] : kHeadings) EXPECT_EQ(text_at(s, at.x, at.y, 34), text);
    EXPECT_EQ(text_at(s, 232, 15, 34).substr(0, 5), "Other");  // "Other Info", under which nothing stands

    // Two words of 29 bytes (116 pixels) stay on one line.
    EXPECT_EQ(text_at(s, 5, 27, 15), "Transport-of-goods to-the-moo");
    EXPECT_TRUE(shadowed(s, 5, 27, 29));
    // The description column must be empty on the next text line, which shows that 116 pixels did
    // not wrap.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 37, 122, 45}), 0u);
    EXPECT_EQ(text_at(s, 124, 27, 15), "Ulvo,");
    EXPECT_EQ(text_at(s, 124, 37, 15), "Yurn");
    EXPECT_EQ(text_at(s, 202, 27, 15), "1-Jan-3200");
    // Eight glyphs take 32 pixels and from 292 would run to 324. The payment therefore starts at
    // 283, so that it ends at 315. The "$0" of the later rows is short enough to stand under its
    // heading at 292.
    EXPECT_EQ(text_at(s, 283, 27, 15), "$1500000");  // whole, its shadow on column 314
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(text_at(s, 5, 27 + 24 * i, 15), "Row " + std::to_string(i));
        EXPECT_EQ(text_at(s, 292, 27 + 24 * i, 15), "$0");
    }
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 147, 319, 199}), 0u);  // the sixth and seventh rows
}

// With an advance of 3 the eight glyphs take 24 pixels. From 292 they would end at 316, one too
// many, so they start at 291 and meet the same right limit of 315 as with the wider glyphs.
TEST(ContractsPage, PaymentWithoutSeparators) {
    Screen s = fixture::coded_screen(3);  // packed glyphs, so that all eight fit
    s.draw_contracts(std::vector<ContractRow>{{"", "", "", "", 1500000, false}});
    EXPECT_EQ(fixture::read_text(s.rgb, 291, 27, fixture::colour(15), 3), "$1500000");
}

TEST(ContractsPage, DescriptionWrap) {
    struct Case {
        std::string description;
        bool full_width;
        std::vector<std::string> lines;  // from the row's top, 10 apart
    };
    // "one two three four five six" is 27 glyphs, 108 pixels; adding " seven" makes 132, over the
    // 117 of a normal row. A full-width row holds the 77 glyphs, 308 pixels, and wraps before the
    // 352 that the last word would bring. A single long word is not split; its first 30 glyphs are
    // compared, as they end at column 123, just before the next column at 124. Leading blanks are
    // dropped, inner ones kept, and blanks alone give no line.
    const Case cases[] = {
        {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen", false,
         {"one two three four five six", "seven eight nine ten eleven", "twelve thirteen fourteen", "fifteen"}},
        {"Antidisestablishmentarianism-and-more", false, {"Antidisestablishmentarianism-a"}},  // 148 pixels, unbroken
        {"  lost  space", false, {"lost  space"}},
        {"   ", false, {}},
        {std::string(49, 'a') + " " + std::string(27, 'b') + " " + std::string(10, 'c'), true,
         {std::string(49, 'a') + " " + std::string(27, 'b'), std::string(10, 'c')}},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        s.draw_contracts(std::vector<ContractRow>{{c.description, "", "Detail", "", 5, c.full_width}});
        int y = 27;
        for (const std::string& line : c.lines) {
            EXPECT_EQ(text_at(s, 5, y, 15).substr(0, line.size()), line) << c.description;
            y += 10;
        }
        // y now stands just below the last expected line, or still at 27 when there is none, so a
        // surplus line is caught in either case.
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, y, 122, 199}), 0u) << c.description;
        EXPECT_EQ(text_at(s, 124, 37, 15), c.full_width ? "" : "Detail") << c.description;  // a note has no columns
    }
}

TEST(ContractsPage, WrapLimitIsInclusive) {
    // At advance 1 a joined line of 117 bytes measures 117 pixels and stays; 118 wraps.
    struct Case { std::size_t second_word; Box drawn; };
    // 59 + 1 + 57 = 117 pixels fill columns 5 to 121 of one line. With one b more the text wraps:
    // the right edge, 63, then comes from the 59 a's and the bottom, 45, from the second line ten
    // rows further down.
    constexpr Case kCases[] = {{57, {5, 27, 121, 35}}, {58, {5, 27, 63, 45}}};  // 58 b: x 5..62 on the second line
    for (const Case& c : kCases) {
        // The coded glyphs advance 4 pixels and could not tell 117 from 118, as widths would be
        // multiples of 4. An advance of 1 makes the byte count the pixel width.
        Screen s = fixture::solid_screen(1);
        std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
        s.draw_contracts(std::vector<ContractRow>{{std::string(59, 'a') + " " + std::string(c.second_word, 'b'), "", "",
                                                   "", 0, false}});
        // The region ends at column 123 to keep the location column, which starts at 124, out of
        // the measured box.
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(15), {0, 20, 123, 199}), c.drawn) << c.second_word;
    }
}

// A text holding such a byte has no measurable width, so the limit of 117 pixels is not applied
// and the words run on along one line. The read shows a question mark for what has no glyph.
TEST(ContractsPage, BytesWithoutGlyphsNeverBreakALine) {
    Screen s = blank_screen();
    s.draw_contracts(std::vector<ContractRow>{
        {"Caf\xc3\xa9 one two three four five six seven eight nine ten", "", "", "", 0, false}});
    EXPECT_EQ(text_at(s, 5, 27, 15).substr(0, 30), "Caf? one two three four five s");
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 37, 122, 199}), 0u);
}

TEST(ContractsPage, EmptyPageHasHeadingsOnly) {
    Screen s = blank_screen();
    s.draw_contracts({});
    EXPECT_EQ(text_at(s, 120, 5, 34), "OUTSTANDING CONTRACTS");
    // Body text uses colour 15 and headings 34, so a count of zero means that no row was drawn.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15)), 0u);
}

// ---- Mining equipment ----

TEST(MiningPage, RowsBoxesAndLimit) {
    Screen s = blank_screen();
    std::vector<MiningRow> rows = {{"Mineral Rich", "Ulvo", "Ulvo 2", "12t"}, {"In Cargo Bay", "-", "-", ""}};
    // Fifteen rows in total. These start at the third place, so "Yurn 9" is row 2 + 9 = 11 counted
    // from 0, the last of the twelve that fit, at y 34 + 110 = 144.
    for (int i = 0; i < 13; ++i) rows.push_back({"Mined Out", "Yurn", "Yurn " + std::to_string(i), "0t"});
    s.draw_mining(rows);
    EXPECT_EQ(text_at(s, 30, 5, 34), "MINING EQUIPMENT LIST");
    EXPECT_EQ(text_at(s, 24, 34, 15), "Mineral Rich");
    EXPECT_EQ(text_at(s, 104, 34, 15), "Ulvo");
    EXPECT_EQ(text_at(s, 174, 34, 15), "Ulvo 2");
    EXPECT_EQ(text_at(s, 264, 34, 15), "12t");
    EXPECT_EQ(text_at(s, 24, 44, 15), "In Cargo Bay");
    EXPECT_EQ(text_at(s, 104, 44, 15), "-");
    EXPECT_EQ(text_at(s, 174, 44, 15), "-");
    // The second row's last field is an empty string and must leave its column without ink.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {264, 44, 319, 52}), 0u);
    EXPECT_EQ(text_at(s, 174, 144, 15), "Yurn 9");  // the twelfth row, the last drawn
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 153, 319, 199}), 0u);
    const std::uint32_t box = fixture::colour(fixture::kBoxPixel);
    // The first box starts at 33, one row above its text, and the twelfth covers 143 to 151.
    EXPECT_EQ(fixture::drawn(s.rgb, box), (Box{6, 33, 14, 151}));
    // Twelve boxes of 9 x 9 pixels. With a pitch of 10 they do not overlap, so the count is exact
    // and includes the row that has no tonnage.
    EXPECT_EQ(fixture::count(s.rgb, box), 12u * 81u);
}

// ---- Click areas of the cargo and equipment pages ----

TEST(StatusClicks, Cargo) {
    struct Case { std::int32_t x, y; std::size_t rows; std::optional<CargoHit> want; };
    // x 98 lies in the right column, whose rows go on from 12, and y 45 is its second row: 12 + 1
    // = 13. That row is a hit with 30 rows and none with 13, whose last index is 12. The refuel
    // box answers with no rows at all, and its hit leaves row at 0. In the left column x 14 is the
    // last that counts.
    const Case cases[] = {
        {124, 20, 30, CargoHit{.refuel = true, .row = 0}},  // the refuel box comes first
        {120, 15, 0, CargoHit{.refuel = true, .row = 0}},
        {129, 23, 30, std::nullopt},
        {10, 35, 30, CargoHit{.refuel = false, .row = 0}},
        {98, 45, 30, CargoHit{.refuel = false, .row = 13}},
        {14, 153, 30, CargoHit{.refuel = false, .row = 11}},
        {102, 153, 30, CargoHit{.refuel = false, .row = 23}},  // 30 rows: only 24 are hit
        {98, 45, 13, std::nullopt},                            // row 13 of 13 does not exist
        {15, 35, 30, std::nullopt},
        {10, 44, 30, std::nullopt},                            // between the rows
    };
    for (const Case& c : cases) EXPECT_EQ(cargo_click(c.x, c.y, c.rows), c.want) << c.x << "," << c.y;
}

TEST(StatusClicks, EquipmentScroll) {
    struct Case { std::int32_t x, y; std::optional<std::int32_t> want; };
    // Down gives 1 and up gives -1, the change in scroll. The areas start at the drawn icons, at y
    // 112, but reach lower: the icons end at row 120, while y 123 is still a hit and 124 is not.
    // Column 29, between the two markers, hits neither.
    const Case cases[] = {{20, 112, 1},  {28, 123, 1},           {32, 118, -1},          {40, 112, -1},
                          {29, 118, std::nullopt}, {20, 124, std::nullopt}, {41, 111, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(equipment_scroll_click(c.x, c.y), c.want) << c.x << "," << c.y;
}

}  // namespace
}  // namespace orvane::screen
