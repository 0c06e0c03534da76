/*
 * Checks which military missions are offered and how a contract briefing talks to the player. The
 * offer tests run military_offers and military_strike_offers on a fixed RandomState and a small
 * built world, then look at the offers and, where no offer comes out, at how far the generator
 * moved. The briefing tests open a Briefing from a hand-made Offer, send it reply ids, and read
 * back the page it holds and the rows it lists. A Briefing keeps its page between replies, so the
 * order of the calls matters there.
 */
#include "orv_core/missions/military.hpp"

#include "orv_core/world/names.hpp"
#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv_core::missions {
namespace {

using orv_test::missions::bare_world;
using orv_test::missions::six_destinations;

// The day handed to the offer and briefing calls; the briefing test below prints kDay + 9 as
// 7-Oct-3252.
constexpr std::uint32_t kDay = 1000;

// Three systems that differ in population, the third value: 1 is too small for strike rows 0 and
// 1, 4 is enough, and home with 7 would pass on population but must still be left out.
std::vector<bulletin::Destination> targets() {
    return {{0x2001, "Harrowgate", 1, 3}, {0x2002, "Ossery", 4, 3}, {orv_test::missions::kHome, "Velmora", 7, 3}};
}

// Rows open one by one as the points pass fourth powers: 17 is 2^4 + 1, 82 is 3^4 + 1, 257 is 4^4
// + 1, 626 is 5^4 + 1 and 1297 is 6^4 + 1. The cases 16 and 256 show that reaching the power
// itself is not enough. Three deliveries come first, then the strikes.
TEST(MilitaryOffers, RowsOpenWithPoints) {
    struct Case {
        std::uint32_t points;
        std::size_t deliveries;
        std::vector<std::uint16_t> strikes;
    };
    const Case kCases[] = {
        {0, 1, {}},
        {16, 1, {}},
        {17, 2, {}},
        {82, 3, {}},
        {256, 3, {}},
        {257, 3, {kAssassinationCode}},
        {626, 3, {kAssassinationCode, kPhotographCode}},
        {1297, 3, {kAssassinationCode, kPhotographCode, kBombingCode}},
    };
    const auto world = six_destinations(nullptr);
    for (const auto& c : kCases) {
        // A new generator for each case keeps a row's result independent of the cases before it.
        RandomState g{0x12345678, 0x9ABCDEF0};
        const auto deliveries = military_offers(g, world, kDay, c.points);
        EXPECT_EQ(deliveries.size(), c.deliveries) << c.points;
        // The strikes carry on from the state the deliveries left in g.
        const auto strikes = military_strike_offers(g, world, targets(), kDay, c.points);
        // Comparing the list of codes checks the order of the strikes as well as their number.
        std::vector<std::uint16_t> codes;
        for (const Offer& o : strikes) codes.push_back(o.code);
        EXPECT_EQ(codes, c.strikes) << c.points;
    }
}

TEST(MilitaryOffers, DeliveryOffer) {
    RandomState g{0x12345678, 0x9ABCDEF0};
    const auto offers = military_offers(g, six_destinations(nullptr), kDay, 100);
    ASSERT_EQ(offers.size(), 3u);
    // The value goes up by 0x100 for each row, starting at 0x2000.
    const std::uint32_t basic[] = {0x2000, 0x2100, 0x2200};
    for (std::size_t k = 0; k < offers.size(); ++k) {
        const Offer& o = offers[k];
        EXPECT_EQ(o.kind, Kind::MilitaryDelivery);
        EXPECT_EQ(o.code, kDeliveryCode);
        EXPECT_EQ(o.basic_data, basic[k]);
        EXPECT_GE(o.days, 14u);
        EXPECT_LE(o.days, 77u);
        EXPECT_LT(o.seed, 65536u);
        EXPECT_TRUE(o.destination >= 0x1004 && o.destination <= 0x1006) << o.destination;  // population 3 or more
        // The built world names its systems by offset from 0x1001, so 0x1004 must read Dest3.
        EXPECT_EQ(o.destination_name, "Dest" + std::to_string(o.destination - 0x1001));
        EXPECT_TRUE(o.client.empty());
        EXPECT_EQ(o.side, 0);
        // rfind with position 0 can match at the start only, so this is a prefix test that does
        // not scan the whole text.
        EXPECT_EQ(o.text.rfind("Deliver " + o.cargo + " to the " + o.destination_name + " system by midnight on ", 0),
                  0u)
            << o.text;
        // The 2 stands for the dollar sign and the full stop: a reward of 500 takes the last five
        // characters, "$500.".
        EXPECT_EQ(o.text.substr(o.text.size() - 2 - std::to_string(o.reward).size()),
                  "$" + std::to_string(o.reward) + ".");
    }
    // The first row pays from 150 up to 150 + 350 + 300 = 800.
    EXPECT_GE(offers[0].reward, 150u);
    EXPECT_LE(offers[0].reward, 150u + 50 * 7 + 300);
}

// With 0 points a single delivery row is open. It steps the generator once even when no system can
// take the delivery, so the draws that follow do not depend on whether an offer came out.
TEST(MilitaryOffers, NoDestinationStillStepsOnce) {
    RandomState g{0x12345678, 0x9ABCDEF0};
    RandomState once = g;
    once.rotate_add_step();
    EXPECT_TRUE(military_offers(g, bare_world(5), kDay, 0).empty());
    EXPECT_EQ(g, once);
}

// Unlike a delivery, a strike row looks for candidates before it draws, and without one it leaves
// the generator untouched. The 5000 points open all three rows, so the empty result comes from the
// systems and not from the points.
TEST(MilitaryOffers, StrikeWithNoCandidateTakesNoStep) {
    RandomState g{0x12345678, 0x9ABCDEF0};
    const RandomState before = g;
    // Population 9 would satisfy the rows, which leaves being home as the reason for the refusal.
    const std::vector<bulletin::Destination> only_home = {{orv_test::missions::kHome, "Velmora", 9, 1}};
    EXPECT_TRUE(military_strike_offers(g, six_destinations(nullptr), only_home, kDay, 5000).empty());
    EXPECT_EQ(g, before);
    // Rows 0 and 1 want population 3: only row 2 finds the population-1 system.
    const std::vector<bulletin::Destination> small = {{0x2001, "Harrowgate", 1, 3}};
    const auto offers = military_strike_offers(g, six_destinations(nullptr), small, kDay, 5000);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].code, kBombingCode);
}

TEST(MilitaryOffers, StrikeOffer) {
    RandomState g{0x12345678, 0x9ABCDEF0};
    const auto offers = military_strike_offers(g, six_destinations(nullptr), targets(), kDay, 5000);
    ASSERT_EQ(offers.size(), 3u);
    for (const Offer& o : offers) {
        EXPECT_EQ(o.kind, Kind::MilitaryStrike);
        // A strike carries the parcel bit alone, with no row number added as the deliveries have.
        EXPECT_EQ(o.basic_data, kParcelBit);
        EXPECT_EQ(o.side, 1);
        EXPECT_NE(o.destination, orv_test::missions::kHome);
    }
    // Row 0 wants population 3: only Ossery. Its target is one of the eight descriptions.
    EXPECT_EQ(offers[0].destination_name, "Ossery");
    EXPECT_EQ(offers[0].text.rfind("Assassinate a " + offers[0].cargo + " in the Ossery system on ", 0), 0u)
        << offers[0].text;
    // The ground targets of rows 1 and 2 have no text: the bracketed id shows.
    EXPECT_TRUE(offers[1].cargo >= "[0x9966]" && offers[1].cargo <= "[0x996d]") << offers[1].cargo;
    // Row 1 also wants population 3, so Ossery is again its one possible system. The range check
    // above compares strings, which works because the ids have equal length and lower-case hex
    // digits sort after 0 to 9.
    EXPECT_EQ(offers[1].text.rfind("Photograph the " + offers[1].cargo + " in the Ossery system", 0), 0u);
}

// The vectors are compared whole, so the order of the reply lines counts too. The four codes from
// 38996 to 38999 share the tail 39001 to 39008, while 38943 and 38946 end with 38974 and 38975.
// The neighbours 38942 and 38947 have no lines, which marks the edges of that range.
TEST(Briefing, CodesByContract) {
    struct Case {
        std::uint16_t code;
        std::vector<std::uint16_t> ids;
    };
    const Case kCases[] = {
        {38996, {39000, 39001, 39002, 39003, 39004, 39005, 39006, 39007, 39008}},
        {38997, {39000, 39014, 39013, 39001, 39002, 39003, 39004, 39005, 39006, 39007, 39008}},
        {38998, {39000, 39015, 39016, 39013, 39001, 39002, 39003, 39004, 39005, 39006, 39007, 39008}},
        {38999, {39009, 39010, 39011, 39012, 39001, 39002, 39003, 39004, 39005, 39006, 39007, 39008}},
        {38943, {39009, 39010, 39011, 39012, 38974, 38975}},
        {38946, {39009, 39010, 39011, 39012, 38974, 38975}},
        {38942, {}},
        {38947, {}},
    };
    for (const auto& c : kCases) EXPECT_EQ(briefing_codes(c.code), c.ids) << c.code;
}

// A complete assassination contract, with the target's name held in cargo. The strike tests copy
// it and change the code and the kind.
Offer removal() {
    Offer o;
    o.destination = 0x1003;
    o.destination_name = "Tessaly";
    o.cargo = "Mr Quillon of Brask Corp.";
    o.reward = 12000;
    o.seed = 77;
    o.code = 38943;
    o.kind = Kind::Assassination;
    return o;
}

// refuse() both returns the refusal and puts it on the page, and afterwards rows() shrinks to the
// last line of the contract's list: 38975 for this contract, 39008 for a military one.
TEST(Briefing, RefusedOffersOnlyTheClosingLine) {
    auto b = Briefing::open(removal(), "Greetings.", kDay, "Orrin Dock", "Cobble", "QX-12");
    const std::string refusal =
        "Hello. Thanks for contacting us, but we want someone with a higher Ostrel Federation combat rating.";
    EXPECT_EQ(b.refuse(), refusal);
    EXPECT_EQ(b.page, refusal);
    EXPECT_EQ(b.rows(), (std::vector<BriefingRow>{{"Hang up.", 38975}}));

    Offer strike = removal();
    strike.code = kBombingCode;
    strike.kind = Kind::MilitaryStrike;
    auto m = Briefing::open(strike, "Destroy.", kDay, "", "", "");
    m.refuse();
    EXPECT_EQ(m.rows(), (std::vector<BriefingRow>{{"Return to Mission List", 39008}}));
}

TEST(Briefing, AnswersAndDescription) {
    auto b = Briefing::open(removal(), "Greetings.", kDay, "Orrin Dock", "Cobble", "QX-12");
    // The departure date is set apart from the day given to open(), and the answers print this
    // one.
    b.date = kDay + 9;
    EXPECT_EQ(b.page, "Greetings.");
    const auto rows = b.rows();
    // Six rows match the six codes listed for 38943, so rows[1] is 39010 with the target's name
    // filled in.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].text, "\"How do I find Mr Quillon of Brask Corp.?\"");

    struct Case {
        std::uint16_t id;
        BriefingReply reply;
        const char* page;  // after the reply
    };
    // The cases run in order on one briefing, and the expected page depends on the case before. An
    // unknown id such as 12345 counts as an answer but leaves the old text standing, 39002 brings
    // the description back, and accepting, hanging up or going back changes nothing on the page.
    const Case kCases[] = {
        {39010, BriefingReply::Answer,
         "They will be leaving Orrin Dock in the Tessaly system at 00:00:00 on 7-Oct-3252."},
        {39011, BriefingReply::Answer,
         "Mr Quillon of Brask Corp. will be travelling on a Cobble, registration number QX-12."},
        {39012, BriefingReply::Answer,
         "The attempt must be made at Orrin Dock on 7-Oct-3252 or soon after, as we have no other reliable "
         "information."},
        {12345, BriefingReply::Answer,
         "The attempt must be made at Orrin Dock on 7-Oct-3252 or soon after, as we have no other reliable "
         "information."},
        {39002, BriefingReply::Description, "Greetings."},
        {39007, BriefingReply::Answer, "It may be dangerous - but nothing compared to the battles I've been in!"},
        {39002, BriefingReply::Description, "Greetings."},
        {39009, BriefingReply::Accept, "Greetings."},
        {38974, BriefingReply::HangUp, "Greetings."},
        {39008, BriefingReply::Back, "Greetings."},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(b.respond(c.id), c.reply) << c.id;
        EXPECT_EQ(b.page, c.page) << c.id;
    }

    Offer strike = removal();
    strike.code = kAssassinationCode;
    strike.kind = Kind::MilitaryStrike;
    auto s = Briefing::open(strike, "Assassinate.", kDay, "", "", "");
    // The same question got a different answer from the assassination contract above.
    s.respond(39007);
    EXPECT_EQ(s.page, "Some - but you should be able to handle it.");
    strike.code = kBombingCode;
    strike.cargo = "fuel depot";
    // The fourth argument was the place of departure before; for a bombing it names the body the
    // target stands on.
    auto bomb = Briefing::open(strike, "Destroy.", kDay, "Kell Moon", "", "");
    bomb.respond(39013);
    EXPECT_EQ(bomb.page, "The fuel depot is on the surface of Kell Moon in the Tessaly system.");
    bomb.respond(39016);
    EXPECT_EQ(bomb.page, "No, and I'm surprised you asked. It will not detonate.");
    bomb.respond(39003);
    EXPECT_EQ(bomb.page, "It is our policy to offer a fixed payment on completion of the mission only.");
}

// Without a name source the registration is empty. With one it must equal generate(18, seed), and
// a failed generation also reads as empty.
TEST(Briefing, RegistrationAndBombingRefusal) {
    EXPECT_EQ(registration_name(nullptr, 77), "");
    orv_test::missions::SyntheticNames names;
    const auto made = names.names().generate(18, 77);
    EXPECT_EQ(registration_name(&names.names(), 77), made.value_or(""));
    EXPECT_EQ(bombing_refusal(), "You have no empty missile positions.");
}

}  // namespace
}  // namespace orv_core::missions
