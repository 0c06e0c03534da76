/*
 * Checks the way from a bulletin post to an offer and on to an accepted mission. offer() reads the
 * post's code and its numbered vars, and gives nothing for a post it does not take.
 * State::accept() turns an offer into a mission, which then counts towards the cabins in use and
 * makes the same offer known. The posts come from shared builders and are altered a field or two
 * at a time, so a failing case points at its cause.
 */
#include "orv_core/missions/missions.hpp"

#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orv_core::missions {
namespace {

using bulletin::Var;
using orv_test::missions::passage_post;
using orv_test::missions::removal_post;
using orv_test::missions::six_destinations;

constexpr std::uint32_t kDay = 1000;

TEST(MissionOffers, OnlyPassageAndRemovalAdverts) {
    const auto w = six_destinations(nullptr);
    struct Case {
        const char* what;
        bulletin::Post post;
        bool offered;
    };
    // Takes the post by value, so the shared good post stays as it was for the next case.
    auto with = [](bulletin::Post p, std::size_t k, Var v) {
        p.vars[k] = std::move(v);
        return p;
    };
    auto coded = [](bulletin::Post p, std::uint16_t code) {
        p.code = code;
        return p;
    };
    const bulletin::Post good = passage_post(300, 0x1004, 5, 2, kDay);
    // The reward is tried at both ends of an unsigned word: 0 and 2^32 are refused and 0xFFFFFFFF
    // is taken. It is not cut to its low 32 bits, as the seed and basic data are in the next test.
    const Case kCases[] = {
        {"passenger", good, true},
        {"parcel code", coded(good, 38939), true},
        {"escorts", coded(good, 38940), false},
        {"goods", coded(good, 38953), false},
        {"removal 38946", coded(good, 38946), true},
        {"reward 0", with(good, 0, Var::integer(0)), false},
        {"reward negative", with(good, 0, Var::integer(-5)), false},
        {"reward a seed", with(good, 0, Var::seed(300)), false},
        {"reward past 32 bits", with(good, 0, Var::integer(std::int64_t{1} << 32)), false},
        {"reward the largest word", with(good, 0, Var::integer(0xFFFFFFFF)), true},
        {"destination an integer", with(good, 2, Var::integer(0x1004)), false},
    };
    for (const auto& c : kCases) EXPECT_EQ(offer(c.post, w).has_value(), c.offered) << c.what;
}

TEST(MissionOffers, PassengerAndParcelOffers) {
    orv_test::missions::SyntheticNames names;
    const auto named_world = six_destinations(&names.names());
    const auto o = offer(passage_post(300, 0x1004, 5, 2, kDay), named_world);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, Kind::Passenger);
    EXPECT_EQ(o->passengers, 3);
    EXPECT_EQ(o->destination_name, "Dest3");
    EXPECT_EQ(o->cargo, "passage on a fast ship");
    EXPECT_EQ(o->text, "WANTED: passage");
    EXPECT_EQ(o->client, bulletin::named(&names.names(), 3, 5));
    EXPECT_NE(o->client, "???");
    EXPECT_EQ(o->days, 28u);
    EXPECT_EQ(o->side, 0);

    const auto w = six_destinations(nullptr);
    // Bit 0x2000 makes this a parcel, and the 7 in the low bits is then not counted as passengers.
    const auto p = offer(passage_post(300, 0x1004, 5, 0x2007, kDay), w);
    EXPECT_EQ(p->kind, Kind::Parcel);
    EXPECT_EQ(p->passengers, 0);
    EXPECT_EQ(p->client, "???");

    // A 64-bit Int gives its low 32 bits; a text seed gives 0.
    auto wide = passage_post(300, 0x1004, 5, 0, kDay);
    wide.vars[3] = Var::integer((std::int64_t{1} << 32) + 9);
    wide.vars[4] = Var::integer((std::int64_t{1} << 32) + 0x2000);
    const auto q = offer(wide, w);
    EXPECT_EQ(q->seed, 9u);
    EXPECT_EQ(q->basic_data, 0x2000u);
    EXPECT_EQ(q->kind, Kind::Parcel);
    wide.vars[3] = Var::text_of("Lorr");
    wide.vars[4] = Var::text_of("x");
    EXPECT_EQ(offer(wide, w)->seed, 0u);
    EXPECT_EQ(offer(wide, w)->kind, Kind::Passenger);
    EXPECT_EQ(offer(wide, w)->basic_data, 0u);
}

TEST(MissionOffers, RemovalOffers) {
    const auto w = six_destinations(nullptr);
    const auto o = offer(removal_post(6000, 0x1004, 77, "Mafia operative", kDay), w);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, Kind::Assassination);
    EXPECT_EQ(o->cargo, "Mafia operative");
    EXPECT_EQ(o->seed, 77u);
    EXPECT_EQ(o->basic_data, 0u);
    EXPECT_EQ(o->passengers, 0);

    // With an integer in vars[4] the cargo text is taken from vars[1]. Once that is an integer
    // too, the cargo is empty, but the offer still stands.
    auto from_raw = removal_post(6000, 0x1004, 77, "", kDay);
    from_raw.vars[1] = Var::text_of("spying company official");
    from_raw.vars[4] = Var::integer(12);
    EXPECT_EQ(offer(from_raw, w)->cargo, "spying company official");
    from_raw.vars[1] = Var::integer(3);
    EXPECT_EQ(offer(from_raw, w)->cargo, "");

    EXPECT_EQ(assassination_description(*o, orv_test::missions::kHome, "Velmora"),
              "Greetings. We want Mafia operative in the Dest3 system killed, for $6000.");
    EXPECT_EQ(removal_accepted_text(*o, orv_test::missions::kHome, "Velmora"),
              "Excellent. $6000 will be paid on your succesful return. Good Luck!");
    EXPECT_EQ(military_contract_full(), "There is no more room on your contract list");
}

TEST(MissionOffers, CabinsAndKnownOffers) {
    const auto w = six_destinations(nullptr);
    State s;
    const auto three = offer(passage_post(300, 0x1004, 5, 2, kDay), w);
    ASSERT_TRUE(s.accept(*three, kDay, orv_test::missions::kHome, "Velmora").ok());
    EXPECT_EQ(s.passengers_aboard(), 3u);
    struct Case {
        std::uint32_t basic_data;  // passengers less one, or the parcel bit
        std::uint32_t cabins;
        bool refused;
    };
    // Three passengers are already aboard. Basic data 1 means two more, and 3 + 2 = 5 does not fit
    // in 4 cabins; basic data 0 needs 3 + 1 = 4 and just fits, as does 6 with 3 + 7 = 10. A parcel
    // needs no cabin. The offers are only asked about, not accepted, so the three aboard stay the
    // same for each row.
    constexpr Case kCases[] = {{1, 4, true}, {0, 4, false}, {0, 2, true}, {0x2007, 0, false}, {6, 10, false}};
    for (const auto& c : kCases) {
        const auto o = offer(passage_post(100, 0x1005, 6, c.basic_data, kDay), w);
        const auto refusal = s.cabin_refusal(*o, c.cabins);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.basic_data << " in " << c.cabins;
        if (refusal) {
            EXPECT_EQ(*refusal, "You do not have enough cabin space available.");
        }
    }

    EXPECT_TRUE(s.is_offer_known(*three, kDay));
    // The day is part of the match, so the same terms one day later are a different offer.
    EXPECT_FALSE(s.is_offer_known(*three, kDay + 1));
    Offer other = *three;
    other.reward += 1;
    EXPECT_FALSE(s.is_offer_known(other, kDay));
    other = *three;
    other.text = "another text";  // not compared
    other.client = "Someone";
    EXPECT_TRUE(s.is_offer_known(other, kDay));
    // A closed mission still counts.
    s.missions[0].status = Status::Failed;
    EXPECT_TRUE(s.is_offer_known(*three, kDay));
    // The count goes by status: the mission is still in the list, but once failed it no longer
    // holds its three cabins.
    EXPECT_EQ(s.passengers_aboard(), 0u);
}

}  // namespace
}  // namespace orv_core::missions
