/*
 * Checks the helpers that turn a docked station's board and fines into counts, messages and screen
 * changes. The tests take a navigator from a synthetic world, dock it at a body picked by kind,
 * and compare each answer with the station's own offers. Board posts are added through the handle
 * that `station_offers` returns, and `open_bulletin_post` then finds them by index. Opening a post
 * yields its text, or moves the dock state to a black market when the advert's code and the
 * system's illegal goods allow it.
 */
#include "orvane/docked/front_end.hpp"

#include "orv_core/world/status.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/offers_world.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace nav = orvane::navigation;

std::size_t body_of(const nav::Navigator& n, nav::Kind kind) {
    for (std::size_t i = 0; i < n.bodies.size(); ++i)
        if (n.bodies[i].kind == kind) return i;
    // This failure does not stop the test, so the caller goes on with body 0 after it is recorded.
    ADD_FAILURE() << "no such body";
    return 0;
}

TEST(DockedFrontEnd, OfferCounts) {
    const orv_test::navigation::OffersWorld world;
    nav::Navigator n = world.navigator();
    // No navigator, no docked body and a starport must each count as zero offers, not as an error.
    EXPECT_EQ(station_offer_counts(nullptr, world.cache, 20), (std::pair<std::size_t, std::size_t>{0, 0}));
    n.docked.reset();
    EXPECT_EQ(station_offer_counts(&n, world.cache, 20), (std::pair<std::size_t, std::size_t>{0, 0}));
    n.docked = body_of(n, nav::Kind::Starport);
    EXPECT_EQ(station_offer_counts(&n, world.cache, 20), (std::pair<std::size_t, std::size_t>{0, 0}));

    n.docked = body_of(n, nav::Kind::Station);
    const auto offers = n.station_offers(world.cache, *n.docked);
    ASSERT_TRUE(offers);
    // The expected row count is filtered by ship model 20, which has to match the model passed to
    // `station_offer_counts`.
    const std::pair<std::size_t, std::size_t> want{(*offers)->posts.size(), (*offers)->rows({.model = 20}).size()};
    // Without this check an empty board would let the comparison pass on zeros.
    EXPECT_GT(want.first, 0u);
    EXPECT_EQ(station_offer_counts(&n, world.cache, 20), want);
}

TEST(DockedFrontEnd, PoliceMessage) {
    const orv_test::navigation::OffersWorld world;
    nav::Navigator n = world.navigator();
    n.docked = body_of(n, nav::Kind::Station);
    EXPECT_EQ(police_message(nullptr), "Contact Local Police.");
    EXPECT_EQ(police_message(&n), "You have no outstanding fine in this jurisdiction.");
    // Fines are kept in six slots chosen by allegiance modulo 6, so allegiance 9 would use slot 3.
    // The assertion below confirms that `fine_here` reads the same slot before the message is
    // compared.
    n.legal.fines[n.allegiance % 6] = 5'000;
    ASSERT_EQ(n.fine_here(), 5'000u);
    EXPECT_EQ(police_message(&n), orv_core::status::police_greeting("Quent Ring", 5'000));
}

TEST(DockedFrontEnd, OpeningBulletinPosts) {
    const orv_test::navigation::OffersWorld world;
    nav::Navigator n = world.navigator();
    const std::size_t station = body_of(n, nav::Kind::Station);
    n.docked = station;
    auto offers = n.station_offers(world.cache, station);
    ASSERT_TRUE(offers);
    orv_core::bulletin::Post dealer;
    dealer.code = kBlackMarketAdvert;
    dealer.text = "Goods of every kind, no questions.";
    dealer.fake = true;
    // A seed in variable 3 becomes the market's company, and `fake` becomes its `sting` flag.
    dealer.vars[3] = orv_core::bulletin::Var::seed(0x1234'5678);
    (*offers)->posts.push_back(dealer);
    const std::size_t last = (*offers)->posts.size() - 1;

    station::DockState dock;
    dock.open(station::Screen::Bulletin);
    const station::DockState before = dock;
    // `last + 1` equals the board's size, the first index out of range.
    EXPECT_EQ(open_bulletin_post(n, world.cache, station, last + 1, dock), std::nullopt);
    EXPECT_EQ(dock, before) << "an index beyond the board changes nothing";
    std::size_t plain = 0;
    while (plain < last && (*offers)->posts[plain].code == kBlackMarketAdvert) ++plain;
    // The search stops at the added dealer, so the board needs an ordinary post of its own before
    // it.
    ASSERT_LT(plain, last);
    EXPECT_EQ(open_bulletin_post(n, world.cache, station, plain, dock), (*offers)->posts[plain].text);
    EXPECT_EQ(dock, before);

    // Good 0 is illegal at home: the dealer's market opens, a police trap, with its company.
    EXPECT_EQ(open_bulletin_post(n, world.cache, station, last, dock), "Choose Buy or Sell to trade one unit.");
    EXPECT_EQ(dock.screen, station::Screen::Market);
    EXPECT_TRUE(dock.black_market);
    EXPECT_TRUE(dock.sting);
    EXPECT_EQ(dock.company, 0x1234'5678);

    // A text variable names no company.
    (*offers)->posts[last].vars[3] = orv_core::bulletin::Var::text_of("Brisk");
    (*offers)->posts[last].fake = false;
    // The same dock state is used again, so the sting and company of the first opening must not
    // survive into this one.
    dock.open(station::Screen::Bulletin);
    EXPECT_TRUE(open_bulletin_post(n, world.cache, station, last, dock));
    EXPECT_FALSE(dock.sting);
    EXPECT_EQ(dock.company, std::nullopt);
}

TEST(DockedFrontEnd, TheBlackMarketAdvertWithoutIllegalGoodsShowsItsText) {
    orv_test::navigation::OffersWorld world;
    nav::Navigator n = world.navigator();
    const std::size_t station = body_of(n, nav::Kind::Station);
    n.docked = station;
    auto offers = n.station_offers(world.cache, station);
    ASSERT_TRUE(offers);
    orv_core::bulletin::Post dealer;
    dealer.code = kBlackMarketAdvert;
    dealer.text = "Goods of every kind, no questions.";
    (*offers)->posts.push_back(dealer);
    // The same system with every good legal.
    orv_test::world::SystemBlock block(329);
    block.record(0).id = orv_test::navigation::kHome;
    // The tables are replaced after the advert is on the board, so only the legality of the goods
    // differs from the test above. The record carries the home id so that it stands for the docked
    // system.
    world.cache.set("base:world/system-tables", block.bytes());
    station::DockState dock;
    dock.open(station::Screen::Bulletin);
    // With nothing illegal to sell, the advert behaves like a plain post: its text is returned and
    // the screen stays.
    EXPECT_EQ(open_bulletin_post(n, world.cache, station, (*offers)->posts.size() - 1, dock),
              "Goods of every kind, no questions.");
    EXPECT_EQ(dock.screen, station::Screen::Bulletin);
    EXPECT_FALSE(dock.black_market);
}

}  // namespace
}  // namespace orvane
