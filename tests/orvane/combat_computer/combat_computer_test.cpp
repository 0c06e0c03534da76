/*
 * Checks the parts behind the combat computer's ship list: decoding and choosing the 25x25 icon,
 * easing the camera, building and sorting ship labels, fitting them to rows, hit-testing clicks,
 * and the readout and speed texts. Pictures and ships are built in memory by png() and ship(), so
 * a case states just what differs from a plain one. Labels start from raw integer positions:
 * label() turns a distance into a range, npc_labels() sorts the results, and row_label() and
 * npc_row() work on row numbers in that sorted list. Most tables sit on both sides of a limit, so
 * moving a limit by one fails a named case.
 */
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/combat_computer/targeting_icons.hpp"

#include "../temp_folder.hpp"

#include "orv_convert/media/png.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/world/names.hpp"
#include "support/world/names_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::combat_computer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives each sample of the square image the same value, so a single byte read back is enough to
// tell which picture was decoded. The pixel buffer must match the colour type: 25x25 RGB needs 25
// * 25 * 3 = 1875 bytes.
Bytes png(std::uint32_t size, std::uint8_t type, std::uint8_t value) {
    const std::size_t samples = type == orv_convert::kPngColourRgba ? 4 : type == orv_convert::kPngColourRgb ? 3 : 1;
    const Bytes pixels(std::size_t{size} * size * samples, value);
    return *orv_convert::encode_png_alpha(size, size, type, pixels, std::nullopt, std::nullopt);
}

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Each case fails at a later stage than the one before: signature, size, pixel rows, then colour
// type. The prefixes keep the stages apart, so a check that moves shows up as the wrong message
// and not just as a failure.
TEST(NpcIcon, Decoding) {
    Bytes cut = png(25, orv_convert::kPngColourRgb, 9);
    // A PNG ends with a 12-byte IEND chunk, so dropping 20 bytes also removes the 8 bytes before
    // it. The header at the front survives, which lets the size check pass and the failure come
    // from the rows.
    cut.resize(cut.size() - 20);
    struct Case { const char* label; Bytes file; std::string want_prefix; };
    const Case cases[] = {
        {"no PNG", Bytes{1, 2, 3}, "NPC icon PNG: "},
        {"24x24", png(24, orv_convert::kPngColourRgb, 9), "The NPC targeting icon is not 25x25."},
        {"rows cut short", cut, "NPC icon pixels: "},
        {"grey", png(25, orv_convert::kPngColourGrey, 9), "NPC icon did not expand to RGB/RGBA."},
    };
    for (const Case& c : cases) {
        const auto icon = decode_icon(c.file);
        ASSERT_FALSE(icon.ok()) << c.label;
        EXPECT_TRUE(icon.error().text.starts_with(c.want_prefix)) << c.label << ": " << icon.error().text;
    }

    // The decoded icon holds four bytes per pixel whatever the file held. RGB input gains alpha
    // 255, while RGBA input keeps its own, here 7. Pixel 624 is the last of 25 * 25 = 625, so its
    // alpha at byte 4 * 624 + 3 = 2499 shows that the expansion reached the end.
    const auto rgb = decode_icon(png(25, orv_convert::kPngColourRgb, 9));
    ASSERT_TRUE(rgb.ok());
    EXPECT_EQ(rgb->pixels[0], 9);
    EXPECT_EQ(rgb->pixels[3], 255);
    EXPECT_EQ(rgb->pixels[4 * 624 + 3], 255);
    const auto rgba = decode_icon(png(25, orv_convert::kPngColourRgba, 7));
    ASSERT_TRUE(rgba.ok());
    EXPECT_EQ(rgba->pixels[4 * 624 + 3], 7);
}

// The carried pictures are what loading falls back on, so they must pass the same size and colour
// checks as a file. Replacing one with a picture of another size or a grey one fails here.
TEST(NpcIcon, TheCarriedPicturesDecode) {
    EXPECT_TRUE(decode_icon(targeting_icon_png()).ok());
    EXPECT_TRUE(decode_icon(targeting_icon_pressed_png()).ok());
}

// The three pictures differ in their fill value: 1 is the carried one, 2 the file of the wrong
// size, 3 the good file. The returned first byte therefore names the source that won.
TEST(NpcIcon, LoadingPrefersAFileBesideTheProgram) {
    const testing_support::TempFolder folder;
    const Bytes builtin = png(25, orv_convert::kPngColourRgb, 1);
    const std::string name = "orv-test-npc-icon.png";
    // A lambda that returns a value cannot use ASSERT_TRUE, which returns nothing, so a failed
    // load is reported by EXPECT_TRUE and then read as 0, a value none of the pictures has.
    const auto loaded = [&](const std::optional<std::filesystem::path>& program_folder, std::string_view file) {
        const auto icon = load_icon(file, builtin, program_folder);
        EXPECT_TRUE(icon.ok());
        return icon.ok() ? icon->pixels[0] : 0;
    };

    EXPECT_EQ(loaded(folder.path(), name), 1);  // nothing there: the carried picture
    folder.write(name, as_text(png(24, orv_convert::kPngColourRgb, 2)));
    EXPECT_EQ(loaded(folder.path(), name), 1);  // a 24x24 file is passed over
    folder.write(name, as_text(png(25, orv_convert::kPngColourRgb, 3)));
    EXPECT_EQ(loaded(folder.path(), name), 3);
    EXPECT_EQ(loaded(std::nullopt, (folder / name).string()), 3);  // the name as given

    // A carried picture that does not decode gives its error.
    const auto broken = load_icon("orv-test-missing.png", Bytes{1, 2}, std::nullopt);
    // The assertion has to stop the test here, because the next line reads error(), which is
    // meaningful only on a failed result.
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().text.starts_with("NPC icon PNG: "));
}

using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// A flying ship of model 30 at `position`, named after its id.
NpcShip ship(std::uint32_t id, Triple64 position) {
    // Fields not set here keep their defaults, and the tests lean on that: a plain ship is neither
    // hostile nor police, and its state is Transit, so it earns a label with stance 2.
    NpcShip s;
    s.id = id;
    s.model = 30;
    s.name = "Halvek " + std::to_string(id);
    s.type_name = "Quillon Hauler";
    s.position = position;
    s.state = State::Transit;
    return s;
}

// A fresh camera takes one step per case, so the table shows the range limits alone: a wanted 250
// is raised to 300, 900 is lowered to 800, and values between pass unchanged. An inactive camera
// gets 800 whatever was wanted.
TEST(CombatCamera, EasesTowardTheWantedDistance) {
    struct Case { bool active; std::int32_t wanted; std::int32_t want_range; };
    constexpr Case kCases[] = {
        {false, 400, 800}, {true, 250, 300}, {true, 300, 300}, {true, 301, 301}, {true, 799, 799}, {true, 800, 800},
        {true, 900, 800},
    };
    for (const Case& c : kCases) {
        CombatCamera cam;
        cam.step(c.active, c.wanted, 0);
        EXPECT_EQ(cam.range, c.want_range) << c.wanted;
    }
    CombatCamera cam;
    std::vector<std::int32_t> zooms;
    for (int i = 0; i < 3; ++i) {
        cam.step(true, 250, 0);
        zooms.push_back(cam.zoom);
    }
    // The zoom lags behind the range, here 300. The figures fit a start at 800 and a move of a
    // quarter of the remaining gap per step, fractions dropped: 800 - 125 = 675, then 581.25 gives
    // 581, then 510.75 gives 510.
    EXPECT_EQ(zooms, (std::vector<std::int32_t>{675, 581, 510}));

    CombatCamera tilted;
    // The input is halved before it is averaged with the previous tilt, so holding it steady leads
    // toward half the input, not all of it. The second step continues from -25 and therefore needs
    // the same camera object.
    tilted.step(true, 500, -100);  // ((-100 >> 1) + 0) >> 1
    EXPECT_EQ(tilted.tilt, -25);
    tilted.step(true, 500, 7);     // ((7 >> 1) - 25) >> 1
    EXPECT_EQ(tilted.tilt, -11);
}

// Range is the distance divided by 10,000: offsets of 3,000,000 and -4,000,000 make 5,000,000,
// hence 500. Stance is 0 for a hostile or attacking ship, 1 for police and 2 otherwise, and
// hostility outranks the police role. Cases that expect no label carry a stance of 0 that is not
// compared.
TEST(CombatComputer, Labels) {
    const Triple64 player{1'000'000, 0, 0};
    struct Case {
        const char* label;
        NpcShip ship;
        std::optional<std::int32_t> want_range;
        std::uint8_t want_stance;
    };
    // Takes the ship by value and returns the changed copy, so a variation can be written inside
    // the table's initialiser.
    const auto with = [](NpcShip s, auto change) { change(s); return s; };
    const Case cases[] = {
        {"exactly 50,000,000 away", ship(1, {51'000'000, 0, 0}), 5000, 2},
        {"one farther", ship(2, {51'000'001, 0, 0}), std::nullopt, 0},
        {"diagonal", ship(3, {1'000'000, 3'000'000, -4'000'000}), 500, 2},
        {"docked", with(ship(4, player), [](NpcShip& s) { s.state = State::Docked; }), std::nullopt, 0},
        {"escaped", with(ship(5, player), [](NpcShip& s) { s.state = State::Escaped; }), std::nullopt, 0},
        {"model 14", with(ship(6, player), [](NpcShip& s) { s.model = 14; }), std::nullopt, 0},
        {"model 63", with(ship(7, player), [](NpcShip& s) { s.model = 63; }), 0, 2},
        {"model 64", with(ship(8, player), [](NpcShip& s) { s.model = 64; }), std::nullopt, 0},
        {"hostile police", with(ship(9, player), [](NpcShip& s) { s.role = Role::Police; s.hostile = true; }), 0, 0},
        {"attacking", with(ship(10, player), [](NpcShip& s) { s.state = State::Attack; }), 0, 0},
        {"police", with(ship(11, player), [](NpcShip& s) { s.role = Role::Police; }), 0, 1},
    };
    for (const Case& c : cases) {
        const auto l = label(c.ship, player, nullptr, 9700);
        ASSERT_EQ(l.has_value(), c.want_range.has_value()) << c.label;
        if (!l) continue;
        EXPECT_EQ(l->range, *c.want_range) << c.label;
        EXPECT_EQ(l->stance, c.want_stance) << c.label;
        EXPECT_EQ(l->id, c.ship.id) << c.label;
        EXPECT_EQ(l->name, c.ship.name) << c.label;
        EXPECT_EQ(l->registration, "#" + std::to_string(c.ship.id)) << c.label;
        // The label keeps the ship's own world position, scaled by the last argument; the player's
        // position is not subtracted. The comparison is exact, so the code must do this same
        // single division.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(l->position[i], c.ship.position[i] / 9700.0) << c.label;
    }
}

// Without a generator the registration falls back to "#" and the id. With one, the seed is
// multiplied in wrapping 32-bit arithmetic, and the generated bytes are converted to UTF-8 before
// being shown, so the expected value goes through the same conversion.
TEST(CombatComputer, RegistrationFromTheNameGenerator) {
    NpcShip s = ship(17, {});
    EXPECT_EQ(registration(nullptr, s), "#17");
    const auto names = orv_core::names::Names::from_bytes(orv_test::world::NamesText().bytes());
    ASSERT_TRUE(names.ok());
    s.seed = -1;  // x 18,957 wraps to 0xFFFFB5F3
    const auto want = names->generate(18, 0xFFFFB5F3u);
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(registration(&*names, s), orv_core::text::lossy_utf8(*want));
}

// Ships 2 and 5 tie at 10,000,000, and ships 1 and 3 at 30,000,000. Ties must keep their input
// order, which calls for a stable sort, or equal ships could swap places in the list. Ship 4, at
// 90,000,000, is past the label limit and drops out.
TEST(CombatComputer, LabelsSortNearestFirstKeepingTheShipsOrder) {
    std::vector<NpcShip> ships = {
        ship(1, {30'000'000, 0, 0}), ship(2, {10'000'000, 0, 0}), ship(3, {0, 30'000'000, 0}),
        ship(4, {90'000'000, 0, 0}), ship(5, {0, 0, -10'000'000}),
    };
    std::vector<std::uint32_t> ids;
    for (const CombatLabel& l : npc_labels(ships, {0, 0, 0}, nullptr, 9700)) ids.push_back(l.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 5, 1, 3}));
}

TEST(CombatComputer, RowLabels) {
    struct Case { const char* name; std::int32_t range; std::size_t row; const char* want; };
    const Case cases[] = {
        {"Saffron Barquent", 1234, 0, "Saffron Barquent (12.3km)"},
        {"Saffron Barquent", 1234, 8, "Saffron Barquent (12.3km)"},
        {"Saffron Barquent", 1234, 9, "Saffron Barq"},
        {"Tiv", 5, 17, "Tiv (0.0km)"},
        {"K\u00e9lo", 50, 9, "K\u00e9lo (0.5km)"},  // 12 characters in 13 bytes
        {"K\u00e9los", 50, 9, "K\u00e9los"},
        {"Ostravenheim Longhauler Prime", 99999, 0, "Ostravenheim Longhauler Prime"},
        {"Ostravenheim Longhauler Prime Ninth", 100, 0, "Ostravenheim Longhauler Prime "},
    };
    for (const Case& c : cases) {
        CombatLabel l;
        l.name = c.name;
        l.range = c.range;
        EXPECT_EQ(row_label(l, c.row), c.want) << c.name << " row " << c.row;
    }
}

// Rows are 15 pixels high from y = 5, nine to a column, and the second column starts at row 9. For
// (319, 124), (124 - 5) / 15 gives 7, so the row is 9 + 7 = 16. A row at or past the count is no
// hit, even when the point lies inside the grid.
TEST(CombatComputer, ListClicks) {
    struct Case { std::int32_t x, y; std::size_t count; std::optional<std::size_t> want; };
    constexpr Case kCases[] = {
        {10, 5, 1, 0}, {225, 5, 1, std::nullopt}, {230, 5, 10, 9}, {230, 5, 9, std::nullopt},
        {9, 5, 1, std::nullopt}, {224, 19, 1, 0}, {10, 20, 1, std::nullopt}, {10, 20, 2, 1},
        {319, 124, 18, 16}, {319, 125, 18, 17}, {319, 140, 18, std::nullopt}, {320, 5, 18, std::nullopt}, {10, 4, 18, std::nullopt},
        {100, 50, 40, 3},
    };
    for (const Case& c : kCases) EXPECT_EQ(npc_row(c.x, c.y, c.count), c.want) << c.x << "," << c.y << " of " << c.count;

    // The button's accepted corners, 237 to 261 and 174 to 198, span 25 pixels each way, the size
    // the icon must have. Both tests run on each point, so an overlap of list and button would
    // also fail.
    struct Hit { std::int32_t x, y; bool list, button; };
    constexpr Hit kHits[] = {
        {319, 157, true, false}, {320, 100, false, false}, {100, 158, false, false},
        {237, 174, false, true}, {261, 198, false, true}, {236, 180, false, false}, {262, 180, false, false},
        {240, 173, false, false}, {240, 199, false, false},
    };
    for (const Hit& h : kHits) {
        EXPECT_EQ(npc_list_hit(h.x, h.y), h.list) << h.x << "," << h.y;
        EXPECT_EQ(npc_button_hit(h.x, h.y), h.button) << h.x << "," << h.y;
    }
}

// Hull condition is hull over four times the mass: 200 / (4 * 100) is 50%. Mass 0 is taken as 1,
// which avoids a division by zero and gives 3 / 4 = 75%. The shield part appears only with a
// nonzero maximum. The distance 1,205,000 becomes range 120, and the text is made from that whole
// number, hence 1.20km.
TEST(CombatComputer, Readouts) {
    const auto damaged = [](std::uint16_t hull, std::uint16_t mass, std::uint16_t shields, std::uint16_t max) {
        NpcShip s = ship(3, {0, 0, 1'205'000});
        s.damage = {.shields = shields, .shields_max = max, .hull = hull, .mass = mass};
        return s;
    };
    struct Case { const char* label; NpcShip ship; const char* condition; };
    const Case cases[] = {
        {"no shields", damaged(400, 100, 0, 0), "100%"},
        {"shields", damaged(200, 100, 50, 200), "50%,25%"},
        {"mass 0 counts as 1", damaged(3, 0, 0, 0), "75%"},
    };
    for (const Case& c : cases) {
        const auto r = readout(c.ship, {0, 0, 0}, 9700);
        ASSERT_TRUE(r.has_value()) << c.label;
        EXPECT_EQ(r->condition, c.condition) << c.label;
        EXPECT_EQ(r->range_text, "1.20km") << c.label;
        EXPECT_EQ(r->range, 120) << c.label;
        EXPECT_EQ(r->name, "Quillon Hauler") << c.label;
    }

    // An empty type name falls back to the ship's own name.
    NpcShip unnamed_type = damaged(400, 100, 0, 0);
    unnamed_type.type_name.clear();
    EXPECT_EQ(readout(unnamed_type, {0, 0, 0}, 9700)->name, "Halvek 3");
    // A readout reaches 8,589,934,592 units, which is 2 to the 33rd and far past the 50,000,000
    // limit for labels. A ship can therefore have a readout without having a label.
    EXPECT_TRUE(readout(ship(1, {8'589'934'592, 0, 0}), {0, 0, 0}, 9700).has_value());
    EXPECT_FALSE(readout(ship(1, {8'589'934'593, 0, 0}), {0, 0, 0}, 9700).has_value());
    // The dead ship stands at the player's position, so its state is the only reason left for
    // having no readout.
    NpcShip dead = ship(1, {});
    dead.state = State::Dead;
    EXPECT_FALSE(readout(dead, {0, 0, 0}, 9700).has_value());
}

// The line shows the length of the velocity difference divided by 1000 and rounded: (0, 3000,
// -4000) gives 5, and 1500 gives 2. NaN must become 0 and huge values must stop at the largest
// 64-bit integer, since converting either straight to an integer is undefined in C++. A false
// first argument yields no line.
TEST(CombatComputer, RelativeSpeedLine) {
    EXPECT_EQ(relative_speed_line(true, {5, 6, 7}, {5, 6, 7}), "Speed: 0 m/s");
    EXPECT_EQ(relative_speed_line(true, {1500, 0, 0}, {0, 0, 0}), "Speed: 2 m/s");
    EXPECT_EQ(relative_speed_line(true, {0, 3000, 0}, {0, 0, 4000}), "Speed: 5 m/s");
    EXPECT_EQ(relative_speed_line(true, {std::nan(""), 0, 0}, {0, 0, 0}), "Speed: 0 m/s");
    EXPECT_EQ(relative_speed_line(true, {1e300, 0, 0}, {0, 0, 0}), "Speed: 9223372036854775807 m/s");
    EXPECT_EQ(relative_speed_line(false, {1, 0, 0}, {0, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace orvane::combat_computer
