/*
 * Checks how a Navigator makes, keeps and ages its station offers, along with market peeks, the
 * customs scan, the military desk and the place picks. Each navigator test builds its own
 * OffersWorld and passes that world's cache to the calls, so the tests share no state. Offers are
 * made on the first station_offers call, kept in nav.offers under a StationKey, and moved on by
 * nav.clock, so a test sets the clock before the call that should see the new day. The
 * StationPlaces tests need no world and feed short lists and seeds to plain functions.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/missions/bulletin_builders.hpp"
#include "support/navigation/offers_world.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::navigation {
namespace {

using orv_test::navigation::kHome;
using orv_test::navigation::OffersWorld;

TEST(NavigatorOffers, Refusals) {
    OffersWorld w;
    Navigator nav = w.navigator();
    EXPECT_EQ(nav.station_offers(w.cache, 2).error().text, "no such station");
    // The asset is removed from a copy, because the later peeks still need the whole cache.
    auto without = w.cache;
    without.remove("base:world/system-tables");
    EXPECT_EQ(nav.station_offers(without, 0).error().text, "this cache has no system tables (cache v15)");
    EXPECT_EQ(nav.mission_offer(without, 0, 0).error().text, "this cache has no system tables (cache v15)");
    // A refused call must leave no entry behind, or a later call would find offers that were not
    // made.
    EXPECT_TRUE(nav.offers.empty());

    Navigator no_market = w.navigator();
    no_market.market_bytes.clear();
    EXPECT_EQ(no_market.peek_market(w.cache, 0).error().text, "this cache has no market tables (cache v20)");
    EXPECT_EQ(nav.peek_market(without, 0).error().text, "no system tables");
    EXPECT_TRUE(nav.peek_market(w.cache, 0).ok());
    EXPECT_TRUE(nav.markets.empty());  // a peek makes no market
}

TEST(NavigatorOffers, MadeOnceThenCarriedForward) {
    OffersWorld w;
    Navigator nav = w.navigator();
    const auto first = nav.station_offers(w.cache, 1);
    ASSERT_TRUE(first.ok()) << first.error().text;
    // Copied by value, since the navigator's own entry moves on when the clock does.
    const StationOffers made = **first;
    EXPECT_EQ(made.code, kHome);
    EXPECT_EQ(made.station_name, "Orrin Dock");
    EXPECT_EQ(made.allegiance, 1);
    EXPECT_EQ(made.military, 4u);
    EXPECT_EQ(made.civil, 6u);
    EXPECT_EQ(made.starports, 1u);
    EXPECT_EQ(made.population, 5u);
    EXPECT_EQ(made.destinations.size(), 3u);

    // Again the same day: no change.
    EXPECT_EQ(**nav.station_offers(w.cache, 1), made);

    // Three days later: three daily changes in day order.
    nav.clock = 3 * kDaySeconds + 5;
    // The clock stands five seconds into day 3, and the part of a day does not count. The copy is
    // brought to day 3 directly to give the expected state; equal `rng` values show that both ways
    // drew the same random numbers.
    StationOffers by_hand = made;
    by_hand.bring_to(3, nullptr);
    const StationOffers later = **nav.station_offers(w.cache, 1);
    EXPECT_EQ(later.day, 3u);
    EXPECT_EQ(later.rng, by_hand.rng);
    EXPECT_EQ(later.hulls, by_hand.hulls);
}

TEST(NavigatorOffers, RememberedBoardIsTakenOnce) {
    OffersWorld w;
    Navigator nav = w.navigator();
    const StationKey key{.code = kHome, .station = 0};
    nav.boards[key] = orv_test::missions::board(3, 2, 0);
    const auto o = nav.station_offers(w.cache, 0);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ((*o)->posts.size(), 3u);
    EXPECT_EQ((*o)->hulls.size(), 2u);
    // The board moves into the offers; left here, it could be taken a second time.
    EXPECT_FALSE(nav.boards.contains(key));
    // Posts come off the board; an index past the end changes nothing.
    EXPECT_TRUE(nav.clear_post(w.cache, 0, 3).ok());
    EXPECT_EQ(nav.offers.at(key).posts.size(), 3u);
    EXPECT_TRUE(nav.clear_post(w.cache, 0, 0).ok());
    EXPECT_EQ(nav.offers.at(key).posts.size(), 2u);
    // A post past the end is no offer, and no error.
    const auto none = nav.mission_offer(w.cache, 0, 2);
    // Two posts remain, so the valid indices are 0 and 1, and 2 is the first past the end.
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, std::nullopt);
}

TEST(NavigatorOffers, DailyTickBringsEveryStationForward) {
    OffersWorld w;
    Navigator nav = w.navigator();
    ASSERT_TRUE(nav.station_offers(w.cache, 0).ok());
    ASSERT_TRUE(nav.station_offers(w.cache, 1).ok());
    nav.clock = 2 * kDaySeconds;
    const auto ticks = nav.tick_days(w.cache);
    ASSERT_EQ(ticks.size(), 2u);
    // Reads the stored entries, because a station_offers call would bring them forward itself and
    // hide a tick that did nothing.
    for (const auto& [key, o] : nav.offers) EXPECT_EQ(o.day, 2u) << key.station;
}

TEST(NavigatorOffers, CustomsScan) {
    OffersWorld w;
    const std::vector<std::uint16_t> illegal = {5, 0, 0};
    const std::vector<std::uint16_t> legal = {0, 9, 9};

    Navigator flying = w.navigator();
    EXPECT_EQ(flying.smuggling_scan(w.cache, illegal), std::nullopt);  // in flight: none
    EXPECT_EQ(flying.legal.offences, 0u);

    Navigator docked = w.navigator();
    docked.docked = 1;
    // The legal load is scanned first, so the one offence counted below comes from the second
    // scan.
    EXPECT_EQ(docked.smuggling_scan(w.cache, legal), std::nullopt);
    const auto notice = docked.smuggling_scan(w.cache, illegal);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->message.find("Smuggling illegal goods is not permitted here."), 0u) << notice->message;
    EXPECT_EQ(docked.legal.offences, 1u);
    EXPECT_EQ(docked.offended, std::optional<std::size_t>(1));
}

TEST(NavigatorOffers, TablesLookups) {
    OffersWorld w;
    const Navigator nav = w.navigator();
    EXPECT_EQ(nav.tech_level(w.cache), 9u);
    EXPECT_EQ(nav.cargo_space(w.cache, 20), 0u);  // no model tables
    EXPECT_EQ(nav.hull_drive(w.cache, 20), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

TEST(NavigatorOffers, MilitaryDesk) {
    OffersWorld w;
    Navigator nav = w.navigator();
    const auto offers = nav.military_offers(w.cache, 0, 2000);
    ASSERT_TRUE(offers.ok()) << offers.error().text;
    for (const auto& o : *offers) EXPECT_NE(o.destination, kHome);
    // The desk's words move with the day.
    Navigator later = w.navigator();
    later.clock = kDaySeconds;
    const auto next_day = later.military_offers(w.cache, 0, 2000);
    ASSERT_TRUE(next_day.ok());
    // Either day may have an empty list, and then there is no first offer to compare.
    if (!offers->empty() && !next_day->empty()) {
        EXPECT_NE((*offers)[0], (*next_day)[0]);
    }
}

TEST(StationPlaces, PortAndSurfacePicks) {
    auto body = [](const char* name, Kind kind, std::uint32_t model) {
        Body b;
        b.name = name;
        b.kind = kind;
        // Rock and Pit are both planets; with 2 in this word Rock is passed over as a surface
        // pick, and with 122 Pit is taken.
        b.words[3] = model;
        return b;
    };
    const std::vector<Body> one = {body("Sun", Kind::Star, 1), body("Hub", Kind::Station, 9)};
    for (const std::uint16_t seed : {0, 1, 32767, 32768, 65535}) EXPECT_EQ(port_pick(one, seed), "Hub") << seed;
    const std::vector<Body> two = {body("Hub", Kind::Station, 9), body("Rock", Kind::Planet, 2),
                                   body("Dock", Kind::Starport, 119), body("Pit", Kind::Planet, 122)};
    // With two ports the picks fit seed * 2 / 65536: 32767 gives 0, Hub, and 32768 gives 1, Dock.
    EXPECT_EQ(port_pick(two, 32767), "Hub");
    EXPECT_EQ(port_pick(two, 32768), "Dock");
    EXPECT_EQ(port_pick(std::vector<Body>{body("Rock", Kind::Planet, 2)}, 5), std::nullopt);
    EXPECT_EQ(surface_pick(two, 4), "Dock");
    EXPECT_EQ(surface_pick(two, 5), "Pit");
    EXPECT_EQ(surface_pick(one, 5), std::nullopt);
}

TEST(StationPlaces, RemovalShipAndScore) {
    EXPECT_EQ(removal_ship_name(nullptr, 1, 7), "Trader");
    EXPECT_EQ(removal_ship_name([](std::uint32_t) { return std::optional<std::string>(); }, 1, 7), "Trader");
    EXPECT_EQ(removal_ship_name([](std::uint32_t m) { return std::optional<std::string>("Model " + std::to_string(m)); },
                                1, 7)
                  .substr(0, 6),
              "Model ");
    // The three results fit 4096 plus the argument shifted right by two and read as a signed
    // 16-bit number: 65535 gives 16383 + 4096, and 0xFFFF << 2 gives -1 + 4096.
    EXPECT_EQ(orv_core::missions::removal_score_needed(65535), 20479);
    EXPECT_EQ(orv_core::missions::removal_score_needed(0xFFFFu << 2), 4095);
    EXPECT_EQ(orv_core::missions::removal_score_needed(0), 4096);
}

}  // namespace
}  // namespace orvane::navigation
