/*
 * Exercises a Navigator's travel between systems: single jumps and their refusals, routes of
 * several legs, the random draws behind a misjump and an arrival point, and the clock during
 * transit. The tests that need a galaxy take fresh navigators from an OffersWorld and change a few
 * fields, so a change to one navigator does not reach the next. The two draw tests need no world
 * and give the random words by hand. System indices 0, 1 and 2 go with kHome, kAway and kFar.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/offers_world.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orvane::navigation {
namespace {

using orv_test::navigation::kAway;
using orv_test::navigation::kFar;
using orv_test::navigation::kHome;
using orv_test::navigation::OffersWorld;

// The navigator comes in by reference, so a caller can look afterwards for what a refused jump
// left behind.
std::string refusal(Navigator& nav, const orv_content::AssetLookup& cache, std::size_t index, std::uint8_t flag = 0) {
    const auto r = nav.hyperspace_with(cache, index, flag);
    return r.ok() ? std::string("(jumped)") : r.error().text;
}

TEST(Hyperspace, Refusals) {
    OffersWorld w;
    // The need is read from the world's own plan, so the expected fuel message follows its data.
    // With a need of 0 an empty tank would be no reason to refuse.
    const std::int32_t need = w.plan_to(kAway).fuel_need;
    ASSERT_GT(need, 0);
    struct Case {
        const char* what;
        void (*change)(Navigator&);
        std::size_t index;
        std::string text;
    };
    // Index 1 can otherwise be jumped to, so a refusal there comes from the change made. The last
    // case changes nothing: it passes the earlier checks and stops at the cache, which holds no
    // sine table yet.
    const Case kCases[] = {
        {"in transit", [](Navigator& n) { n.transit = Transit{.remaining = 1, .total = 2, .stretch = 1}; }, 1,
         "Already in hyperspace."},
        {"landed", [](Navigator& n) { n.landed = Landed{.index = 0, .state = 46}; }, 1,
         "Launch before a hyperspace jump."},
        {"pad take-off", [](Navigator& n) { n.takeoff = 38; }, 1, "Launch before a hyperspace jump."},
        {"too low", [](Navigator& n) { n.altitude = 11'999'999; }, 1, "Too low for a hyperspace jump."},
        // Exactly 12,000,000 goes on to the next check.
        {"altitude 12,000,000", [](Navigator& n) { n.altitude = 12'000'000; }, 0, "You are already in this system."},
        {"no drive", [](Navigator& n) { n.drive.reset(); }, 1, "No hyperdrive data for this ship or system."},
        {"no galaxy tables", [](Navigator& n) { n.galaxy_bytes.clear(); }, 1,
         "No hyperdrive data for this ship or system."},
        {"heavy ship", [](Navigator& n) { n.drive->value = 1'000'000; }, 2, "Out of Range"},
        {"no fuel", [](Navigator& n) { n.fuel = 0; }, 1,
         "Insufficient Fuel (" + std::to_string(need) + " required)"},
        {"no sine table", [](Navigator&) {}, 1, "no sine table"},
    };
    for (const auto& c : kCases) {
        Navigator nav = w.navigator();
        c.change(nav);
        // Copied after the change, so the comparisons show only what the refused call did: no
        // random word drawn, no system changed, no transit begun.
        const Navigator before = nav;
        EXPECT_EQ(refusal(nav, w.cache, c.index), c.text) << c.what;
        EXPECT_EQ(nav.random, before.random) << c.what;
        EXPECT_EQ(nav.system_index, before.system_index) << c.what;
        EXPECT_EQ(nav.transit, before.transit) << c.what;
    }
    // A sine table of the wrong length gives its own error.
    w.cache.set("base:math/sine", std::vector<std::uint8_t>(10, 0));
    // The short table is set only after the loop, whose last case needs it absent. The second
    // check is needed because a successful jump would also differ from the first text.
    Navigator nav = w.navigator();
    EXPECT_NE(refusal(nav, w.cache, 1), "no sine table");
    EXPECT_NE(refusal(nav, w.cache, 1), "(jumped)");
}

TEST(Hyperspace, MisjumpDraw) {
    // With the second word 0x8852813C the step keeps the first word, so v is its low half.
    struct Case {
        std::uint32_t first;
        bool forced;
        std::uint8_t code;
    };
    // 65,024 and 65,025 stand on either side of the natural limit. The forced flag matters only
    // below it: 65,024 turns from no misjump into a forced one, while 65,535 stays natural.
    const Case kCases[] = {
        {65'024, false, kNoMisjump},
        {65'025, false, kNaturalMisjumpCode},
        {65'535, true, kNaturalMisjumpCode},  // natural wins over forced: low flag 0
        {0, true, kForcedMisjumpCode},
        {65'024, true, kForcedMisjumpCode},
    };
    for (const auto& c : kCases) {
        orv_core::RandomState words{c.first, 0x8852813C};
        const auto draw = Misjump::draw(words, c.forced);
        EXPECT_EQ(draw.code, c.code) << c.first;
        if (c.code == kNoMisjump) {
            EXPECT_EQ(draw.flags, 0) << c.first;
        }
    }
}

TEST(Hyperspace, ArrivalPointSteps) {
    const std::vector<std::uint8_t> zeros(65'536, 0);
    const auto sine = orv_core::model_math::SineTable::from_bytes(zeros);
    ASSERT_TRUE(sine.ok());
    // c = 2 + 1 + rotl(2, 5) = 67; s0' = rotl(64 XOR 0x8852813C, 25) + rotl(67, 16);
    // s1' = rotl(67, 29).
    orv_core::RandomState words{1, 2};
    const auto point = hyperspace_arrival_point(*sine, words);
    EXPECT_EQ(words, (orv_core::RandomState{0xF953A502, 0x60000008}));
    // The point is made from the words after the step: the low half of 0xF953A502, which is
    // 0xA502, and the whole of 0x60000008.
    EXPECT_EQ(point, orv_core::objects::orbit_point(*sine, 0x4000, 51, 0xA502, 0x60000008));
}

TEST(Hyperspace, JumpPossible) {
    OffersWorld w;
    Navigator nav = w.navigator();
    EXPECT_FALSE(nav.jump_possible());  // no destination
    // A ready route is enough by itself, with no destination set. It is cleared again below, since
    // it would hide the checks on the destination.
    nav.route_ready = 1;
    EXPECT_TRUE(nav.jump_possible());
    nav.route_ready = 0;
    nav.destination = Destination{.code = kHome, .position = *nav.system_position(0)};
    EXPECT_FALSE(nav.jump_possible());
    nav.destination = Destination{.code = kAway, .position = *nav.system_position(1)};
    EXPECT_TRUE(nav.jump_possible());
    nav.fuel = 0;
    EXPECT_FALSE(nav.jump_possible());

    const auto ranges = w.navigator().drive_ranges();
    ASSERT_TRUE(ranges);
    EXPECT_GT(ranges->first, 0);
    Navigator without = w.navigator();
    without.drive.reset();
    EXPECT_EQ(without.drive_ranges(), std::nullopt);
}

TEST(Hyperspace, RouteCheck) {
    OffersWorld w;
    const Navigator nav = w.navigator();
    const RouteLeg away{.code = kAway, .position = *nav.system_position(1)};
    const RouteLeg far{.code = kFar, .position = *nav.system_position(2)};
    auto problem = [](const std::variant<RouteCheck, RouteProblem>& v) {
        return std::holds_alternative<RouteProblem>(v) ? std::get<RouteProblem>(v).text() : std::string("(flyable)");
    };

    // The start moves along with the legs: leg 1 goes from home to away, so leg 2 begins where it
    // would end.
    const std::vector<RouteLeg> twice = {away, away};
    EXPECT_EQ(problem(nav.check_route(twice)), "Leg 2: that is the system you are in.");

    Navigator heavy = w.navigator();
    heavy.drive->value = 2'000;
    // Plenty of fuel, so that the reach is what stops the route. The text is compared in pieces
    // because its distances come from the world.
    heavy.fuel = 100'000;
    const std::vector<RouteLeg> out = {away, far};
    const std::string reach = problem(heavy.check_route(out));
    EXPECT_EQ(reach.substr(0, 14), "Leg 2 of 2 is ") << reach;
    EXPECT_NE(reach.find(" ly but your drive reaches "), std::string::npos) << reach;

    Navigator dry = w.navigator();
    dry.fuel = 1;
    const std::vector<RouteLeg> one = {away};
    EXPECT_EQ(problem(dry.check_route(one)),
              "Leg 1 of 1 needs " + std::to_string(w.plan_to(kAway).fuel_need) + " t of fuel; you would have 1 t.");

    Navigator none = w.navigator();
    none.drive.reset();
    EXPECT_EQ(problem(none.check_route(one)), "No hyperdrive data for this ship or system.");
    EXPECT_EQ(none.route_fuel_needed(one), std::nullopt);

    const std::vector<RouteLeg> there_and_back = {away, RouteLeg{.code = kHome, .position = *nav.system_position(0)}};
    const auto check = nav.check_route(there_and_back);
    ASSERT_TRUE(std::holds_alternative<RouteCheck>(check)) << problem(check);
    const auto& ok = std::get<RouteCheck>(check);
    ASSERT_EQ(ok.distances.size(), 2u);
    EXPECT_EQ(ok.distances[0], ok.distances[1]);
    EXPECT_EQ(ok.fuel_aboard, nav.fuel);
    EXPECT_GT(ok.seconds, 0);
    EXPECT_EQ(nav.route_fuel_needed(there_and_back), static_cast<std::uint32_t>(ok.fuel_used));
    // An empty route needs 0 fuel, while a missing drive gives no value at all, so the two can be
    // told apart.
    EXPECT_EQ(nav.route_fuel_needed({}), 0u);
}

TEST(Hyperspace, RouteRefusals) {
    OffersWorld w;
    Navigator nav = w.navigator();
    EXPECT_EQ(nav.hyperspace_route(w.cache, {}, 0).error().text, "No route.");
    const std::vector<RouteLeg> home = {RouteLeg{.code = kHome, .position = *nav.system_position(0)}};
    EXPECT_EQ(nav.hyperspace_route(w.cache, home, 0).error().text, "Leg 1: that is the system you are in.");
    nav.transit = Transit{.remaining = 5, .total = 5, .stretch = 1};
    // The same route was refused for its first leg just before, so the transit is checked ahead of
    // the legs.
    EXPECT_EQ(nav.hyperspace_route(w.cache, home, 0).error().text, "Already in hyperspace.");
}

TEST(Hyperspace, TransitStepAndCrossedDays) {
    OffersWorld w;
    Navigator nav = w.navigator();
    EXPECT_FALSE(nav.transit_step(w.cache, 1.0));  // not in hyperspace
    nav.transit = Transit{.remaining = 2 * kTransitRate, .total = 2 * kTransitRate, .stretch = 2};
    EXPECT_FALSE(nav.transit_step(w.cache, 1.0));
    // A stretch of 2 halves the rate: 2 x kTransitRate is 524,288, so one second moves the clock
    // by 131,072. The next step of 100 would go far past the end and is cut to the 393,216 left.
    EXPECT_DOUBLE_EQ(nav.clock, kTransitRate / 2);
    EXPECT_TRUE(nav.transit_step(w.cache, 100.0));  // the step stops at what remains
    EXPECT_DOUBLE_EQ(nav.clock, 2 * kTransitRate);
    EXPECT_EQ(nav.transit->remaining, 0);
    // 524,288 s: six midnights crossed, handed over as absolute days once.
    EXPECT_EQ(nav.take_crossed_days(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(nav.take_crossed_days().empty());

    Navigator later = w.navigator();
    // The days in crossed count from the day of the start: 5 x kDaySeconds + 10 falls in day 5, so
    // 0 and 2 come out as 5 and 7.
    later.start_clock = 5 * kDaySeconds + 10;
    later.crossed = {0, 2};
    EXPECT_EQ(later.take_crossed_days(), (std::vector<std::uint32_t>{5, 7}));
}

}  // namespace
}  // namespace orvane::navigation
