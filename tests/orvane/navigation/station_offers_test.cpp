/*
 * Exercises a station's posts and hulls for sale, from the seeds they are drawn with to their
 * saved form. StationOffers::create makes them from the station's facts, freshly or from a
 * remembered board; bring_to then carries them forward day by day, and buy and clear_post change
 * the lists in place. The generator state is part of the record, so many checks compare whole
 * records. Indices given to buy and clear_post are positions in the current lists.
 */
#include "orvane/navigation/station_offers.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/place_boards.hpp"
#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::navigation {
namespace {

// Gives a station's facts without any offers: the day, posts, hulls and generator keep their
// defaults until create makes them or a test sets the lists itself.
StationOffers facts() {
    StationOffers f;
    f.code = orv_test::missions::kHome;
    f.name = "Velmora";
    f.station_name = "Quent Ring";
    f.destinations = orv_test::missions::six_destinations(nullptr).destinations;
    f.population = 5;
    f.danger = 2;
    f.allegiance = 1;
    f.military = 4;
    f.civil = 6;
    f.starports = 1;
    return f;
}

const orv_core::bulletin::CommodityName kGoods = [](std::uint32_t) { return std::string("goods"); };

TEST(StationSeeds, Words) {
    // The first word is the code XOR the salt, the second (index + 1) x 0x9E3779B9 modulo 2^32:
    // index 1 gives 0x13C6EF372, cut to 0x3C6EF372.
    EXPECT_EQ(station_seed(0x12A49718, 0, kOffersSalt), (orv_core::RandomState{0x12A49718 ^ 0x42535342u, 0x9E3779B9}));
    EXPECT_EQ(station_seed(7, 1, kMarketSalt), (orv_core::RandomState{7 ^ 0x4D41524Bu, 0x3C6EF372}));
    // The day is added to the military desk's second word.
    EXPECT_EQ(military_seed(7, 0, 3), (orv_core::RandomState{7 ^ 0x4D494C49u, 0x9E3779BC}));
    EXPECT_EQ(strike_base(0), 0x12A49718u);
    EXPECT_EQ(strike_base(2), 0x0AA41718u);
    EXPECT_EQ(strike_base(5), 0x0AA41718u);
    EXPECT_EQ(strike_base(6), 0x12A49718u);
}

TEST(StationSeeds, CustomsRoll) {
    // w 0, clock 0, system 0x12A49718: t = 4, r = 3.
    EXPECT_TRUE(customs_caught(0, 0, 0x12A49718, 4));
    // A catch needs a roll strictly below the last argument: 3 is below 4 but not below 3. The
    // roll is the low three bits of t plus the system code's complement, here (4 + 7) & 7 = 3.
    EXPECT_FALSE(customs_caught(0, 0, 0x12A49718, 3));
    // w 1: t = (441 >> 7) XOR 4 = 7, r = (7 + 0xED5B68E7) & 7 = 6.
    EXPECT_TRUE(customs_caught(1, 0.75, 0x12A49718, 7));
    EXPECT_FALSE(customs_caught(1, 0.75, 0x12A49718, 6));
    // No roll is below 0, so a last argument of 0 gives no catch even with extreme inputs.
    EXPECT_FALSE(customs_caught(0xFFFFFFFF, 1e12, 0, 0));
}

TEST(StationOffers, CarriedForwardDayByDay) {
    const auto made = StationOffers::create(facts(), 0, 10, nullptr, nullptr, kGoods);
    EXPECT_EQ(made.day, 10u);
    // Empty lists would make the record comparisons below prove very little.
    EXPECT_FALSE(made.posts.empty());
    EXPECT_FALSE(made.hulls.empty());

    auto same = made;
    same.bring_to(10, nullptr);
    EXPECT_EQ(same, made);

    // Three days later: the days 11, 12 and 13 in order.
    auto later = made;
    later.bring_to(13, nullptr);
    auto by_hand = made;
    // The loop runs the daily refreshes alone, and the day is then set by hand, since bring_to
    // leaves it at the target and whole records are compared.
    for (std::uint32_t d : {11u, 12u, 13u}) by_hand.daily(nullptr, d);
    by_hand.day = 13;
    EXPECT_EQ(later, by_hand);
    auto shuffled = made;
    for (std::uint32_t d : {13u, 12u, 11u}) shuffled.daily(nullptr, d);
    shuffled.day = 13;
    // Only the generator is compared here: its state after three days must not depend on their
    // order, while the lists may differ.
    EXPECT_EQ(later.rng, shuffled.rng);

    // A record ahead of the day is left alone.
    auto ahead = later;
    ahead.bring_to(11, nullptr);
    EXPECT_EQ(ahead, later);
}

TEST(StationOffers, FromARememberedBoard) {
    const auto board = orv_test::missions::board(3, 2, 0);
    const auto o = StationOffers::create(facts(), 0, 4, nullptr, &board, kGoods);
    ASSERT_EQ(o.posts.size(), 3u);
    EXPECT_EQ(o.posts[0].code, 38938);
    EXPECT_EQ(o.hulls, (orv_core::shipyard::Stock{{465, 65535}, {464, 65534}}));
    // The generator still holds its fresh seed, so taking over a remembered board leaves no draws
    // behind in it.
    EXPECT_EQ(o.rng, station_seed(orv_test::missions::kHome, 0, kOffersSalt));
}

// An entry the daily refresh emptied and did not fill again is a free place on the raw
// board: it makes no post, and the other entries keep their order.
TEST(StationOffers, EmptiedEntriesOfARememberedBoardMakeNoPost) {
    auto board = orv_test::missions::board(4, 0, 0);
    board.entries[1] = orv_core::bbs::Raw{.code = orv_core::bbs::kEmptiedCode, .args = {}};
    const auto o = StationOffers::create(facts(), 0, 4, nullptr, &board, kGoods);
    std::vector<std::uint16_t> codes;
    for (const auto& post : o.posts) codes.push_back(post.code);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{38938, 38940, 38941}));
}

TEST(StationOffers, BuyWithPartExchange) {
    StationOffers o = facts();
    // Model 999 has no record. It keeps its position in the list, but it gets no row and cannot be
    // bought.
    o.hulls = {{20, 7}, {999, 1}};
    const std::uint32_t player = 14;
    const TradeIn ship{.model = player};
    const auto row = orv_core::shipyard::row(20, player, false, 0, 7);
    ASSERT_TRUE(row);
    // A price of zero would make exact - 1 wrap round to a huge sum, and the refusal below would
    // not be tested.
    ASSERT_GT(row->price, 0);
    // Cash is counted in tenths of the price's unit, hence the factor of ten.
    const auto exact = static_cast<std::uint32_t>(row->price * 10);

    auto short_of = o;
    EXPECT_EQ(short_of.buy(0, ship, exact - 1).error().text,
              "You cannot afford that ship, even with the part exchange.");
    EXPECT_EQ(short_of.hulls, o.hulls);

    const auto bought = o.buy(0, ship, exact);
    ASSERT_TRUE(bought.ok());
    EXPECT_EQ(*bought, (Bought{0, row->model, player}));
    // The traded-in ship takes the bought hull's place, and the entry's second number stays: {20,
    // 7} becomes {14, 7}.
    EXPECT_EQ(o.hulls[0], (orv_core::shipyard::StockEntry{player, 7}));

    // Entry 1 has no record and index 2 is past the end; both get the same refusal, however much
    // cash is offered.
    EXPECT_EQ(o.buy(1, ship, 0xFFFFFFFF).error().text, "That hull is no longer on the list.");
    EXPECT_EQ(o.buy(2, ship, 0xFFFFFFFF).error().text, "That hull is no longer on the list.");
    // Rows leave out the hull without a record.
    EXPECT_EQ(o.rows(ship).size(), 1u);
}

TEST(StationOffers, ClearPost) {
    StationOffers o = facts();
    o.posts = {orv_test::missions::passage_post(1, 0x1001, 1, 0, 0), orv_test::missions::passage_post(2, 0x1001, 1, 0, 0)};
    const auto before = o.posts;
    // Index 2 is one past the last of the two posts, so nothing may change.
    o.clear_post(2);
    EXPECT_EQ(o.posts, before);
    o.clear_post(0);
    ASSERT_EQ(o.posts.size(), 1u);
    EXPECT_EQ(o.posts[0], before[1]);
}

TEST(StationOffers, JsonRoundTrip) {
    orv_test::missions::SyntheticNames names;
    auto o = StationOffers::create(facts(), 2, 0, &names.names(), nullptr, kGoods);
    // Moving on three days first means that the saved day and generator are not just those of a
    // new record.
    o.bring_to(3, &names.names());
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    o.write_json(w);
    const std::string text = *w.text();
    EXPECT_NE(text.find("\"hulls\":[["), std::string::npos) << text;
    const auto read = [](std::string_view t) {
        return orv_core::json::read_document<StationOffers>(t, [](orv_core::json::Reader& r) {
            return StationOffers::read_json(r);
        });
    };
    const auto back = read(text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, o);
    // rfind from position 0 returns 0 only if the text begins with the phrase, so the message may
    // go on after it.
    EXPECT_EQ(read(R"({"posts": []})").error().text.rfind("missing field `hulls`", 0), 0u);
}

}  // namespace
}  // namespace orvane::navigation
