/*
 * Checks the talk with a client who wants a passage or a parcel carried. Each test opens a
 * Negotiation from an Offer, sends reply ids through ask, and reads the answer together with the
 * reward, flags and offer the Negotiation keeps. Earlier replies shape later ones: an agreed raise
 * or advance blocks further bargaining, and acceptance() turns what was agreed into the final
 * Deal. The rolls for an advance step numbers inside the offer itself, so the starting seed
 * decides the outcome.
 */
#include "orv_core/missions/negotiation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::missions {
namespace {

constexpr std::uint32_t kOrigin = 0x00A1B2C3;
constexpr const char* kOriginName = "Velmora";

// Reward, basic_data and seed are the inputs the tests vary; the rest stays fixed.
Offer passenger(std::uint32_t reward, std::uint32_t basic_data, std::uint32_t seed) {
    Offer o;
    o.destination = 0x1003;
    o.destination_name = "Tessaly";
    o.cargo = "passage on a fast ship";
    o.client = "Arno Pellit";
    o.reward = reward;
    o.seed = seed;
    o.basic_data = basic_data;
    o.days = 28;
    o.code = kPassengerAdvert;
    o.kind = Kind::Passenger;
    // The low three bits give one less than the number of people: 2 means 3 passengers, and 7
    // means 8.
    o.passengers = static_cast<std::uint8_t>((basic_data & 7) + 1);
    return o;
}

Reply ask(Negotiation& n, std::uint16_t id, std::int32_t reputation) {
    return n.respond(id, reputation, kOrigin, kOriginName);
}

// Returns the last n characters, or the whole text when it is shorter. With n = 0 the result is
// empty, so a case with an empty tail checks the kind of reply alone.
std::string ends(const std::string& text, std::size_t n) { return text.size() < n ? text : text.substr(text.size() - n); }

TEST(Negotiation, ReplyLines) {
    const auto open = Negotiation::open(passenger(300, 2, 5), 4, false);
    std::vector<std::uint16_t> all;
    for (std::uint16_t id = 38963; id <= 38975; ++id) all.push_back(id);
    EXPECT_EQ(open.codes(), all);

    Offer parcel = passenger(300, 2 | kParcelBit, 5);
    parcel.kind = Kind::Parcel;
    const auto codes = Negotiation::open(parcel, 4, false).codes();
    EXPECT_EQ(codes.size(), 12u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kReplyHowMany), 0);

    const auto rows = Negotiation::open(passenger(300, 2, 5), 4, true).rows(kOrigin, kOriginName);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (ReplyRow{"Hang up.", kReplyHangUp}));

    const auto first = open.rows(kOrigin, kOriginName);
    EXPECT_EQ(first[0].text, "\"OK - agreed.\"");
    // Index 4 is id 38967, which ends the call in the table further down.
    EXPECT_EQ(first[4].text, "\"Hold on while I make room\" then hang up.");
}

TEST(Negotiation, PagesNameTheClient) {
    const auto n = Negotiation::open(passenger(300, 2, 5), 4, false);
    EXPECT_EQ(n.intro(kOrigin, kOriginName),
              "I'm Arno Pellit and I need passage on a fast ship to the Tessaly system. I will pay $300.");
    Offer unnamed = passenger(300, 2, 5);
    // The placeholder name is printed as it stands, and the refusal gives neither the system nor
    // the reward.
    unnamed.client = "???";
    EXPECT_EQ(Negotiation::open(unnamed, 4, false).refusal(kOrigin, kOriginName),
              "I'm ??? and I need passage on a fast ship, but I won't deal with someone of your reputation.");
}

TEST(Negotiation, AnswersAndHangUps) {
    struct Case {
        std::uint16_t id;
        Reply::Kind kind;
        const char* tail;  // the end of the text; empty for none
    };
    // An id that is no reply line, such as 12345, ends the talk just as hanging up does.
    const Case kCases[] = {
        {38963, Reply::Kind::Accept, ""},
        {38964, Reply::Kind::Answer, " There are 3 of us."},
        {38965, Reply::Kind::Answer, " I'm visiting a friend."},
        {38966, Reply::Kind::Answer, " No."},
        {38967, Reply::Kind::HangUp, ""},
        {38968, Reply::Kind::Repeat, "I will pay $300."},
        {38973, Reply::Kind::HangUp, ""},
        {38974, Reply::Kind::HangUp, ""},
        {38975, Reply::Kind::HangUp, ""},
        {12345, Reply::Kind::HangUp, ""},
    };
    for (const auto& c : kCases) {
        // Opened anew for each id, so that no answer is affected by an earlier one.
        auto n = Negotiation::open(passenger(300, 2, 5), 4, false);
        const Reply r = ask(n, c.id, 0);
        EXPECT_EQ(r.kind, c.kind) << c.id;
        const std::string tail = c.tail;
        EXPECT_EQ(ends(r.text, tail.size()), tail) << c.id;
    }
    // The answers about the reward and the trouble step the seed back by 0x1234.
    auto n = Negotiation::open(passenger(300, 2, 5), 4, false);
    ask(n, kReplyWhyMoney, 0);
    ask(n, kReplyProblems, 0);
    // The subtraction wraps in 32 bits: 5 - 0x2468 gives 0xFFFFDB9D.
    EXPECT_EQ(n.offer.seed, 5u - 2 * 0x1234u);
    // The repeated request shows the page without the advert.
    EXPECT_EQ(ask(n, kReplyRepeat, 0).text, n.intro(kOrigin, kOriginName));
}

TEST(Negotiation, MoreMoneyOnceForTheBestReputation) {
    // Reputation 4 is one short of the raise, and the reward stays as it was.
    auto low = Negotiation::open(passenger(1005, 2, 5), 4, false);
    EXPECT_EQ(ends(ask(low, kReplyMoreMoney, 4).text, 23), "$1005 is all I can pay.");
    EXPECT_EQ(low.reward, 1005u);

    auto best = Negotiation::open(passenger(1005, 2, 5), 4, false);
    EXPECT_EQ(ends(ask(best, kReplyMoreMoney, 5).text, 67),
              "OK. I'll pay an extra 10% (total $1105) because of your reputation.");
    // A tenth of 1005 is cut down to 100, which gives 1105. The second request is turned away, so
    // the raise cannot be stacked.
    EXPECT_EQ(best.reward, 1105u);
    EXPECT_EQ(ends(ask(best, kReplyMoreMoney, 5).text, 24), "We've agreed on payment.");
    EXPECT_EQ(best.reward, 1105u);

    auto top = Negotiation::open(passenger(0xFFFFFFF0u, 2, 5), 4, false);
    ask(top, kReplyMoreMoney, 5);
    // A tenth more would pass 32 bits, so the reward stops at the largest value and does not wrap
    // round to a small one.
    EXPECT_EQ(top.reward, 0xFFFFFFFFu);
}

// Half in advance is granted without a roll from reputation 2, and everything from reputation 10.
// Below that, k is the shortfall, and the low half of the stepped seed times k must stay within 16
// bits. 0x8400 x 1 fits, 0x8400 x 2 = 0x10800 does not, and a low half of 0 agrees even with k =
// 10 + 128 = 138.
TEST(Negotiation, MoneyNowRolls) {
    // basic_data 2 and seed 0x04000000 step to 0x00028400 and 0x80000000 (low half 0x8400);
    // seed 5 steps to 0x00A70000 and 160 (low half 0).
    struct Case {
        const char* what;
        std::uint16_t id;
        std::int32_t reputation;
        std::uint32_t seed;
        bool agreed;
        std::uint32_t basic_data_after;
        std::uint32_t seed_after;
    };
    const Case kCases[] = {
        {"half, reputation 2: no step", kReplyHalfNow, 2, 0x04000000, true, 2, 0x04000000},
        {"half, reputation 1: k 1 always agrees", kReplyHalfNow, 1, 0x04000000, true, 0x00028400, 0x80000000},
        {"half, reputation 0: 0x8400 x 2 fails", kReplyHalfNow, 0, 0x04000000, false, 0x00028400, 0x80000000},
        {"half, reputation 0: 0 x 2 agrees", kReplyHalfNow, 0, 5, true, 0x00A70000, 160},
        {"all, reputation 10: no step", kReplyAllNow, 10, 0x04000000, true, 2, 0x04000000},
        {"all, reputation 9: k 1", kReplyAllNow, 9, 0x04000000, true, 0x00028400, 0x80000000},
        {"all, reputation 5: 0x8400 x 5 fails", kReplyAllNow, 5, 0x04000000, false, 0x00028400, 0x80000000},
        {"all, reputation -128: 0 x 138 agrees", kReplyAllNow, -128, 5, true, 0x00A70000, 160},
    };
    for (const auto& c : kCases) {
        auto n = Negotiation::open(passenger(1000, 2, c.seed), 4, false);
        const std::string text = ask(n, c.id, c.reputation).text;
        EXPECT_EQ((n.flags & kAdvanceAgreed) != 0, c.agreed) << c.what;
        if (!c.agreed) {
            EXPECT_EQ(ends(text, 37), "What sort of fool do you take me for?") << c.what;
        }
        // The roll replaces basic_data along with the seed, whether or not the client agrees. Its
        // low three bits, which give the number of passengers, go from 2 to 0 in both sequences
        // used here.
        EXPECT_EQ(n.offer.basic_data, c.basic_data_after) << c.what;
        EXPECT_EQ(n.offer.seed, c.seed_after) << c.what;
    }

    auto agreed = Negotiation::open(passenger(1000, 2, 5), 4, false);
    // Reputations 2 and 10 avoid a roll, so the second refusal is due to the first agreement and
    // not to chance.
    ask(agreed, kReplyHalfNow, 2);
    EXPECT_EQ(ends(ask(agreed, kReplyAllNow, 10).text, 24), "We've agreed on payment.");
    EXPECT_EQ(agreed.flags & kPaidInFull, 0);

    // A client whose flag word holds 0x14 in bits 8..12 cannot pay any now.
    for (const std::uint16_t id : {kReplyHalfNow, kReplyAllNow}) {
        // Reputation 5 is more than half in advance needs, so it is the client's own bits that
        // turn the request down, before any flag is set.
        auto broke = Negotiation::open(passenger(1000, 0x1400 | 2, 5), 4, false);
        EXPECT_EQ(ends(ask(broke, id, 5).text, 20), "I can't pay any now.");
        EXPECT_EQ(broke.flags, 0);
    }
}

// The advance is taken out of the reward, so the offer in the Deal carries just what is still due
// on arrival.
TEST(Negotiation, Agreements) {
    auto none = Negotiation::open(passenger(1001, 2, 5), 4, false);
    Deal d = none.acceptance();
    EXPECT_EQ(d.advance, 0u);
    EXPECT_EQ(d.offer.reward, 1001u);
    EXPECT_EQ(d.permit, std::nullopt);
    EXPECT_EQ(none.acceptance_text(kOrigin, kOriginName),
              "Excellent. $1001 will be paid on arrival at the Tessaly system.");

    auto half = Negotiation::open(passenger(1001, 2, 5), 4, false);
    ask(half, kReplyHalfNow, 2);
    d = half.acceptance();
    // 1001 / 2 is cut down to 500 for the advance and for the rest alike; the odd dollar goes to
    // neither part.
    EXPECT_EQ(d.advance, 500u);
    EXPECT_EQ(d.offer.reward, 500u);
    EXPECT_EQ(half.acceptance_text(kOrigin, kOriginName),
              "Good. $500 has been paid to your account, $500 will be paid on arrival.");

    auto all = Negotiation::open(passenger(1001, 2, 5), 4, false);
    ask(all, kReplyAllNow, 10);
    d = all.acceptance();
    EXPECT_EQ(d.advance, 1001u);
    EXPECT_EQ(d.offer.reward, 0u);
    EXPECT_EQ(all.acceptance_text(kOrigin, kOriginName), "OK. You have now been paid in full.");
    EXPECT_EQ(all.acceptance_line(kOrigin, kOriginName),
              all.advert(kOrigin, kOriginName) + " OK. You have now been paid in full.");

    // The count comes from basic_data at agreement (a money roll may have stepped it).
    auto eight = Negotiation::open(passenger(1000, 7, 5), 4, false);
    EXPECT_EQ(eight.acceptance().offer.passengers, kMaxPassengers);
}

// Three systems have a permit number of their own; for another system the same question sets no
// flag and the Deal carries no permit.
TEST(Negotiation, PermitForClosedSystems) {
    struct Case {
        std::uint32_t system;
        std::optional<std::uint8_t> permit;
    };
    const Case kCases[] = {{0x0AA4971A, 15}, {0x0AA4B718, 14}, {0x16A49718, 13}, {0x1003, std::nullopt}};
    for (const auto& c : kCases) {
        Offer o = passenger(300, 2, 5);
        o.destination = c.system;
        auto n = Negotiation::open(o, 4, false);
        // The question has to come before acceptance(), since the answer is what sets the promise
        // flag.
        ask(n, kReplyPermit, 0);
        EXPECT_EQ((n.flags & kPermitPromised) != 0, c.permit.has_value()) << c.system;
        EXPECT_EQ(n.acceptance().permit, c.permit) << c.system;
    }
}

}  // namespace
}  // namespace orv_core::missions
