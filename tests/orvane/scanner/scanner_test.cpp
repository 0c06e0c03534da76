#include "orvane/scanner/scanner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace orvane::scanner {
namespace {

constexpr Axes kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(Scanner, Projection) {
    struct Case {
        std::array<std::int64_t, 3> relative;
        std::optional<Mark> want;
    };
    const Case cases[] = {
        // At the player: the ellipse's centre.
        {{0, 0, 0}, Mark{147, 187, 0, 15}},
        // The range's edge (327,680 after the division by 305) is marked; past it is not.
        {{0, 0, 327'680LL * 305}, Mark{147, 177, 0, 15}},
        {{0, 0, 327'681LL * 305}, std::nullopt},
        // Right, up and forward give x, the stalk and y, pulled in to the ring of 65,536.
        {{100'000LL * 305, 0, 0}, Mark{192, 187, 0, 15}},
        {{0, 100'000LL * 305, 0}, Mark{147, 187, 22, 15}},
        {{0, -100'000LL * 305, 0}, Mark{147, 187, -23, 15}},
        // Near contacts are pushed out to 13,107, a fifth of the ring (8.99 pixels, truncated).
        {{305, 0, 0}, Mark{155, 187, 0, 15}},
        {{0, 0, -305}, Mark{147, 188, 0, 15}},
        // Beyond 29 bits the components are shifted down first; the direction stays.
        {{0, 0, -(std::int64_t{1} << 60)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(project(c.relative, kIdentity), c.want) << c.relative[0] << "," << c.relative[1] << "," << c.relative[2];
}

TEST(Scanner, ProjectionTurnsWithTheAxes) {
    // The player faces +x: a contact ahead lies at the top of the ellipse.
    const Axes facing_x = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    EXPECT_EQ(project({100'000LL * 305, 0, 0}, facing_x), (Mark{147, 177, 0, 15}));
}

TEST(Scanner, MassColours) {
    struct Case {
        std::optional<std::uint16_t> mass;
        std::uint8_t want;
    };
    constexpr Case kCases[] = {
        {std::nullopt, 15}, {0, 67}, {15, 67}, {16, 17}, {47, 115}, {144, 18}, {192, 8}, {299, 14}, {300, 15}, {65535, 15},
    };
    for (const Case& c : kCases) EXPECT_EQ(mass_colour(c.mass), c.want) << c.mass.value_or(0);
}

TEST(Scanner, VisibleContactsByFrame) {
    struct Case {
        std::optional<std::size_t> view_frame;
        Contact contact;
        bool visible;
    };
    const Case cases[] = {
        {std::nullopt, {{}, std::nullopt, std::nullopt, false, std::nullopt}, true},
        {std::nullopt, {{}, 3, std::nullopt, false, std::nullopt}, false},
        {std::nullopt, {{}, std::nullopt, 3, false, std::nullopt}, true},
        {3, {{}, 3, std::nullopt, false, std::nullopt}, true},
        {3, {{}, 4, 3, false, std::nullopt}, true},  // the body the player orbits
        {3, {{}, 4, 5, false, std::nullopt}, false},
        {3, {{}, std::nullopt, 3, false, std::nullopt}, true},
        {3, {{}, std::nullopt, std::nullopt, false, std::nullopt}, false},
        {std::nullopt, {{}, std::nullopt, std::nullopt, true, std::nullopt}, false},  // starports never
        {3, {{}, 3, 3, true, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        View view;
        view.frame = c.view_frame;
        EXPECT_EQ(view.accepts(c.contact), c.visible) << debug_text(c.contact);
    }
}

TEST(Scanner, MarksInContactOrderWithMassColours) {
    View view;
    view.position = {1'000'000, 0, 0};
    view.contacts = {
        {{1'000'000, 0, 0}, std::nullopt, std::nullopt, false, 299},
        {{1'000'000 + 327'681LL * 305, 0, 0}, std::nullopt, std::nullopt, false, 0},  // out of range
        {{1'000'000, 0, 0}, 2, std::nullopt, false, std::nullopt},                     // another frame
        {{1'000'000, 0, -305}, std::nullopt, std::nullopt, false, 300},
    };
    EXPECT_EQ(view.marks(), (std::vector<Mark>{{147, 187, 0, 14}, {147, 188, 0, 15}}));
}

TEST(Scanner, DebugNotation) {
    const Contact c{{1, -2, 3}, 4, std::nullopt, false, 299};
    EXPECT_EQ(debug_text(c), "Contact { position: [1, -2, 3], frame: Some(4), body: None, starport: false, mass: Some(299) }");
    EXPECT_EQ(debug_text(Mark{147, 187, -1, 15}), "Mark { x: 147, y: 187, stalk: -1, colour: 15 }");
}

// The heading word: the yaw modulo a full turn in 65,536ths, rounded.
TEST(Scanner, HeadingWords) {
    struct Case {
        double yaw;
        std::uint32_t want;
    };
    constexpr double kPi = std::numbers::pi;
    const Case kCases[] = {
        {0, 0},
        {kPi, 32'768},
        {kPi / 2, 16'384},
        {-kPi / 2, 49'152},
        {5 * kPi, 32'768},
        {2 * kPi - 1e-9, 65'536},  // rounds up to the full turn
        {std::nan(""), 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(heading_word(c.yaw), c.want) << c.yaw;
}

}  // namespace
}  // namespace orvane::scanner
