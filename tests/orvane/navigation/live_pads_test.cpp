/*
 * Checks where pads and ports lie around live bodies and how a ship takes or leaves a pad. A pad's
 * offset is worked out from the pad table, the body's model and its matrices; adding the body's
 * position gives seats and pad points. The take-off seat also needs a traffic record, made by
 * starport(), in which a pad holds the player's key. The landing and take-off tests then follow
 * that key, the docked index and the stage as they change together.
 */
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/little_endian.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"

#include <gtest/gtest.h>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;

// One 1.31 product as the table's offset makes it: (v x (2^31 - 1)) >> 31, then x 1,024.
std::int64_t scaled(std::int32_t v) { return ((std::int64_t{v} * test::kOne) >> 31) * 1024; }

TEST(LivePads, CoarseGrid) {
    struct Case { std::int64_t word, want; };
    // The word is rounded down to a multiple of 1,024 and its low 26 bits are read as a signed
    // number. 100,000,000 becomes 99,999,744, and less 67,108,864 that is 32,890,880. 0x2000000 is
    // the lowest positive word to turn negative.
    const Case kCases[] = {
        {100'000'000, 32'890'880}, {40'000'000, -27'109'376}, {-1, -1024}, {1023, 0}, {1024, 1024},
        {0x3FFFFFF, -1024},        {0x2000000, -33'554'432},
    };
    for (const Case& c : kCases) EXPECT_EQ(nav::coarse_pad_word(c.word), c.want) << c.word;
}

TEST(LivePads, PadOffsetByModelLetterHeightAndFrame) {
    const auto pads = orv_test::traffic::stepped_pads(40'000, 0, 1'000, -7);
    // Model 86 is 'V', whose pads start at entry 0; 81 is 'Q', below 'S', entry 6.
    nav::Body port = test::body({.kind = Kind::Starport, .model = 86, .pads = true});
    // Entry 2 of the table is (40,002, 2,000, -7). The shift rounds down, so a positive word loses
    // one and -7 does not: x is 40,001 x 1,024 = 40,961,024 and z is -7,168.
    EXPECT_EQ(*port.pad_offset(pads, 2, 0, false), (Triple64{scaled(40'002), scaled(2'000), scaled(-7)}));
    port.words[3] = 81;
    EXPECT_EQ(*port.pad_offset(pads, 0, 0, false), (Triple64{scaled(40'006), scaled(6'000), scaled(-7)}));
    // The height goes along the up axis: (word x 2 x h) >> 32.
    EXPECT_EQ((*port.pad_offset(pads, 0, 1000, false))[1], scaled(6'000) + 999);
    // 40,006 x 1,024 lies past 2^25 on the coarse grid.
    EXPECT_EQ((*port.pad_offset(pads, 0, 0, true))[0], scaled(40'006) - 67'108'864);
    EXPECT_EQ(port.pad_offset(pads, 8, 0, false).error().text, "bay 8 exceeds F880's maximum of 7");
    // No pad data: (0, 0, -1).
    port.flag_bit = false;
    EXPECT_EQ(*port.pad_offset(pads, 0, 0, false), (Triple64{0, 0, -1}));
    // In a turning frame: the own matrix, then the parent frame's quarter turn about z.
    port.flag_bit = true;
    port.in_frame = true;
    port.frame_matrix = {{{0, test::kOne, 0}, {-test::kOne, 0, 0}, {0, 0, test::kOne}}};
    // Zeroed to show that the turned offset does not go through it, as the result would then be 0.
    port.composed_matrix = {};
    const auto turned = *port.pad_offset(pads, 0, 0, false);
    // The offset is a row times the matrix, so x becomes -y and y becomes x.
    EXPECT_NEAR(static_cast<double>(turned[0]), -static_cast<double>(scaled(6'000)), 1);
    EXPECT_NEAR(static_cast<double>(turned[1]), static_cast<double>(scaled(40'006)), 1);
}

Navigator port_with_pads() {
    // The starport's centre lies within the planet's radius, 5,000,000 against 6,000,000, so a
    // point can be inside both. The search for the body around a point depends on this.
    Navigator n = test::navigator_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000}),
                                      test::body({.kind = Kind::Starport, .position = {0, 5'000'000, 0}, .model = 86,
                                                  .pads = true})});
    n.pads = orv_test::traffic::stepped_pads(40'000, 0, 1'000, -7);
    return n;
}

TEST(LivePads, SeatsNeedAPadAndTheTables) {
    Navigator n = port_with_pads();
    EXPECT_EQ(n.takeoff_seat(1, 0), std::nullopt);  // no traffic record
    // Called for its effect: it makes the traffic record, which by itself holds no pad for the
    // player.
    n.starport(1);
    EXPECT_EQ(n.takeoff_seat(1, 0), std::nullopt);  // no pad held
    n.starport(1).pads[2] = nav::kPlayerBayKey;
    const Triple64 want{scaled(40'002), 5'000'000 + scaled(2'000), scaled(-7)};
    EXPECT_EQ(n.takeoff_seat(1, 0), want);
    EXPECT_EQ(n.parked_pad_seat(1, 0), want);
    EXPECT_EQ(n.starport_pad_point(1, 2), want);
    EXPECT_EQ(n.precise_pad_point(1, 2), want);
    EXPECT_EQ(n.pad_point(1, 2), want);
    // Without pad data the parked seat and the pad point are refused, while the take-off seat
    // still has a value.
    n.bodies[1].flag_bit = false;
    EXPECT_EQ(n.parked_pad_seat(1, 0), std::nullopt);
    EXPECT_EQ(n.pad_point(1, 2), std::nullopt);
    EXPECT_TRUE(n.takeoff_seat(1, 0).has_value());
    n.pads.reset();
    EXPECT_EQ(n.takeoff_seat(1, 0), std::nullopt);
}

TEST(LivePads, LaunchSeat) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {10, 20, 30}}),
                                      test::body({.kind = Kind::Starport, .position = {1, 2, 3}}),
                                      test::body({.kind = Kind::Moon})});
    // A station's seat is 65,536 from its centre, here along z, while a starport's is the centre
    // itself.
    EXPECT_EQ(n.launch_seat(0), (Triple64{10, 20, 30 + 65'536}));
    EXPECT_EQ(n.launch_seat(1), (Triple64{1, 2, 3}));
    EXPECT_EQ(n.launch_seat(2), std::nullopt);
    EXPECT_EQ(n.launch_seat(3), std::nullopt);
}

TEST(LivePads, TakeoffSteps) {
    struct Case {
        std::optional<std::uint8_t> stage;
        std::int32_t height, speed;
        std::uint8_t contact;
        std::uint8_t code;
        std::optional<std::uint8_t> after;
    };
    // Code 255 leaves the stage as it is, 0 goes from 36 to 38, 2 goes back and 1 ends the
    // take-off. A ship at rest stays in stage 36 up to a height of 200,000. In stage 38 a contact
    // of 32 holds it there, 32 with 64 puts it back, and 64 alone ends it.
    const Case kCases[] = {
        {std::nullopt, 0, 0, 0, 255, std::nullopt},
        {36, 200'000, 0, 0, 255, 36},  // waits
        {36, 200'001, 0, 0, 0, 38},    // lifts off
        {36, 0, 5, 0, 0, 38},          // or moves
        {38, 0, 0, 32 | 64, 2, 36},    // back on the pad
        {38, 0, 0, 32, 255, 38},       // still touching
        {38, 0, 0, 64, 1, std::nullopt},
        {40, 0, 0, 0, 255, 40},
    };
    for (const Case& c : kCases) {
        Navigator n = port_with_pads();
        n.docked = 1;
        n.starport(1).pads[2] = nav::kPlayerBayKey;
        n.takeoff = c.stage;
        EXPECT_EQ(n.takeoff_step(c.height, c.speed, c.contact), c.code);
        EXPECT_EQ(n.takeoff, c.after);
        // Docked and the pad are given up together, at code 1 alone. After code 2 the ship still
        // holds its pad.
        EXPECT_EQ(n.docked.has_value(), c.code != 1);
        EXPECT_EQ(n.traffic.at(1).pads[2], c.code == 1 ? 0 : nav::kPlayerBayKey);
    }
}

TEST(LivePads, LandingIsRefusedWhileBusy) {
    struct Case { const char* name; void (*set)(Navigator&); bool lands; };
    const Case kCases[] = {
        {"free", [](Navigator&) {}, true},
        {"taking off", [](Navigator& n) { n.takeoff = 36; }, false},
        {"in a sequence", [](Navigator& n) { n.sequence = nav::Sequence{}; }, false},
        {"landed", [](Navigator& n) { n.landed = nav::Landed{.index = 1, .state = 46}; }, false},
    };
    for (const Case& c : kCases) {
        Navigator n = port_with_pads();
        c.set(n);
        // Set beforehand so that the checks can see a landing clear the target and put the mode
        // back to 0, and a refusal leave both.
        n.target = 0;
        n.warned_at = 1;
        n.starport(1).mode = 255;
        EXPECT_EQ(n.land_at_starport(1), c.lands) << c.name;
        EXPECT_EQ(n.target.has_value(), !c.lands) << c.name;
        EXPECT_EQ(n.traffic.at(1).mode, c.lands ? 0 : 255) << c.name;
        if (c.lands) {
            EXPECT_EQ(n.landed, (nav::Landed{.index = 1, .state = 46}));
            EXPECT_EQ(n.docked, 1u);
            EXPECT_TRUE(n.landed_view());
        }
    }
    Navigator n = port_with_pads();
    EXPECT_FALSE(n.land_at_starport(0));  // a planet
    EXPECT_FALSE(n.land_at_starport(5));
    EXPECT_FALSE(n.landed_view());
    // A new game begins docked without landed being set, and still counts as landed until a
    // take-off starts.
    n.new_game = nav::NewGameState{};
    n.docked = 1;
    EXPECT_TRUE(n.landed_view());
    n.takeoff = 36;
    EXPECT_FALSE(n.landed_view());
}

TEST(LivePads, WhichBodyHoldsAPoint) {
    Navigator n = port_with_pads();
    // Inside both the planet and the starport: the starport answers.
    const auto inside = n.landing_parent({0, 4'500'000, 0}, 0);
    EXPECT_TRUE(inside.found);
    // Clearance is the distance to the centre less the radius, so it is negative inside. The
    // planet's -1,500,000 is smaller than the starport's -500,000, yet landing_parent does not let
    // it win.
    EXPECT_DOUBLE_EQ(inside.clearance, 500'000 - 1'000'000);
    EXPECT_EQ(inside.index, 1u);
    const auto every = n.every_body_parent({0, 4'500'000, 0}, 0);
    EXPECT_DOUBLE_EQ(every.clearance, 4'500'000 - 6'000'000);
    EXPECT_EQ(every.index, 0u);  // every body at once: the planet's clearance is the smaller
    // The margin of 1,000 widens the radius: 90,000,000 - 6,001,000 = 83,999,000.
    const auto outside = n.landing_parent({0, 0, 90'000'000}, 1000);
    EXPECT_FALSE(outside.found);
    EXPECT_DOUBLE_EQ(outside.clearance, 90'000'000 - 6'001'000);  // the last computed
    EXPECT_EQ(outside.index, std::nullopt);
    // Two overlapping stations: the smaller clearance.
    Navigator s = test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 0}}),
                                      test::body({.kind = Kind::Station, .position = {300'000, 0, 0}}),
                                      test::body({.kind = Kind::Star, .position = {300'000, 0, 0}})});
    // The first station gives 250,000 - 1,000,000 = -750,000 and the second -950,000. The star at
    // the second one's place is not chosen.
    const auto overlap = s.landing_parent({250'000, 0, 0}, 0);
    EXPECT_TRUE(overlap.found);
    EXPECT_DOUBLE_EQ(overlap.clearance, 50'000 - 1'000'000);
    EXPECT_EQ(overlap.index, 1u);
}

TEST(LivePads, PortGeometry) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {7, 8, 9}, .radius = 4'000'000,
                                                  .model = 72}),
                                      test::body({.kind = Kind::Starport, .model = 72})});
    n.bodies[0].axes[2] = {0, 0, 2};
    auto port = n.port(0);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->offset, (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ(port->radius, 4'000'000);
    EXPECT_EQ(port->distance, 1'000'000);
    n.set_port_geometry(72, 150'000.0, 2'000'000.0);  // a depth of at most a tenth of the radius is not used
    // When the depth is not used, a quarter of the radius takes its place: 2,000,000 gives
    // 500,000. A tenth of it is 200,000, so 150,000 is too small.
    EXPECT_EQ(n.port(0)->distance, 500'000);
    EXPECT_EQ(n.port(0)->radius, 2'000'000);
    // A new call replaces the earlier geometry whole: with no radius given, the body's own
    // 4,000,000 is back. Its tenth, 400,000, rules out 300,000 and lets the 500,000 below through.
    n.set_port_geometry(72, 300'000.0, std::nullopt);
    EXPECT_EQ(n.port(0)->distance, 1'000'000);
    n.set_port_geometry(72, 500'000.0, std::nullopt);
    EXPECT_EQ(n.port(0)->distance, 500'000);
    EXPECT_EQ(n.port(1), std::nullopt);
    EXPECT_EQ(n.port(2), std::nullopt);
    EXPECT_EQ(n.starport(9).bays, 3);  // past the list
    EXPECT_EQ(n.starport(0).bays, 3);
}

}  // namespace
