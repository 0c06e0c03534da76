/*
 * Checks the texts and positions of the flight display without drawing it. Values are kept as
 * integers and get their decimal point only as text. speed_columns gathers the finished strings
 * into a left and a right column, wrapping the status by the font's widths, and speed_layout gives
 * each line its place.
 */
#include "orvane/hud/hud.hpp"

#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::hud {
namespace {

indexed::BitmapFont font_of_advance(std::uint8_t advance) {
    auto font = indexed::BitmapFont::create(orv_test::screen::font_bytes(advance));
    EXPECT_TRUE(font.ok());
    return std::move(*font);
}

TEST(PlayerHud, Fractions) {
    struct Case {
        std::int64_t value;
        std::uint32_t digits;
        const char* want;
    };
    // Zeros are filled in so that a digit stands before the point: 5 with two decimals is 0.05.
    // The smallest 64-bit value is here because its magnitude does not fit the same signed type.
    constexpr Case kCases[] = {
        {1234, 2, "12.34"}, {5, 2, "0.05"}, {-5, 1, "-0.5"}, {0, 1, "0.0"}, {-1234, 2, "-12.34"}, {100, 2, "1.00"},
        {std::numeric_limits<std::int64_t>::min(), 1, "-922337203685477580.8"},
    };
    for (const Case& c : kCases) EXPECT_EQ(PlayerHud::fraction(c.value, c.digits), c.want) << c.value;
}

TEST(PlayerHud, SpeedTexts) {
    struct Case {
        std::int32_t value;
        const char* want;
    };
    // Below 290,910 the rows fit 0.342 per unit, cut to one decimal: 290,909 gives 99,490.878 and
    // so 99490.8. From 290,910 they fit a division by 10,500, cut to two decimals: 27.7057 becomes
    // 27.70.
    constexpr Case kCases[] = {
        {290909, "99490.8 km{"},
        {290910, "27.70 km|"},
        {0, "0.0 km{"},
        {-100, "-34.2 km{"},
        {1, "0.3 km{"},
        {std::numeric_limits<std::int32_t>::max(), "204522.25 km|"},
    };
    for (const Case& c : kCases) EXPECT_EQ(PlayerHud::speed_text(c.value), c.want) << c.value;
}

TEST(PlayerHud, SpeedColumns) {
    const indexed::BitmapFont font = font_of_advance(4);
    struct Case {
        std::optional<std::int32_t> set_speed;
        bool autopilot;
        std::optional<std::int32_t> altitude;
        std::string status;
        std::vector<std::string> left, right;
    };
    // Altitude is shown from 0 to 60,000, both included. With the font's advance of 4, the first
    // wrapped status line has 29 characters or 116 pixels; the next word with its blank would make
    // it 148, over the limit of 139.
    const Case cases[] = {
        {100, false, std::nullopt, "", {"Set:34.2 km{", "Act:0.3 km{"}, {}},
        // The autopilot hides the set speed.
        {100, true, std::nullopt, "", {"Act:0.3 km{"}, {}},
        {std::nullopt, false, 60000, "", {"Act:0.3 km{"}, {"Alt:60000 m"}},
        {std::nullopt, false, 60001, "", {"Act:0.3 km{"}, {}},
        {std::nullopt, false, -1, "Docking", {"Act:0.3 km{"}, {"Docking"}},
        {std::nullopt, false, 0, "Docking", {"Act:0.3 km{"}, {"Alt:0 m", "Docking"}},
        // A status line wider than 139 pixels wraps into lines of its own.
        {std::nullopt, false, std::nullopt, "Approaching the station for a landing now", {"Act:0.3 km{"},
         {"Approaching the station for a", "landing now"}},
    };
    for (const Case& c : cases) {
        PlayerHud h;
        h.set_speed = c.set_speed;
        h.autopilot = c.autopilot;
        h.altitude = c.altitude;
        h.status_text = c.status;
        h.speed = 1;
        const auto [left, right] = h.speed_columns(font);
        EXPECT_EQ(left, c.left) << c.status;
        EXPECT_EQ(right, c.right) << c.status;
    }
}

TEST(PlayerHud, LayoutEndsBothColumnsAtRow149) {
    // Lines are 10 rows apart and the last one stands at 149. Sixteen would have to start at 149 -
    // 150 = -1, hence the stop at 0 below, which puts the seventeenth at 160.
    EXPECT_EQ(PlayerHud::speed_layout({"a", "b"}, {"c"}),
              (std::vector<PlacedLine>{{"a", 2, 139}, {"b", 2, 149}, {"c", 266, 149}}));
    EXPECT_TRUE(PlayerHud::speed_layout({}, {}).empty());
    // Sixteen lines or more start at row 0 and run on downward.
    const std::vector<std::string> many(17, "x");
    const auto placed = PlayerHud::speed_layout(many, {});
    EXPECT_EQ(placed.front().y, 0);
    EXPECT_EQ(placed.back().y, 160);
}

TEST(PlayerHud, TurretLines) {
    PlayerHud h;
    EXPECT_FALSE(h.turret_lines());
    // Both angles are held in tenths: 1,234 reads 123.4.
    h.turret = {{-5, 1234}};
    EXPECT_EQ(h.turret_lines(), (std::pair<std::string, std::string>{"Decn.: -0.5^", "Rotn.: 123.4^"}));
}

}  // namespace
}  // namespace orvane::hud
