// The player's legal record and navy career: offences and their refusals, the first
// shot in a system, the fine owed, navy awards and titles, and both saved forms.
#include "orv_core/npc/legal.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/offence.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orv_core::npc {
namespace {

// The ceiling for the saturation test. Fines and points are unsigned 32-bit, so a plain addition
// past this value would wrap round to a small one.
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// A refusal has to leave the record as it was. Comparing with a default Legal, rather than
// checking a field or two, also catches a count, record bit or fine written before the offence was
// turned down.
TEST(Legal, Refusals) {
    struct Case {
        std::uint32_t offence;
        std::optional<std::uint32_t> allegiance;
    };
    // Offence 11 is one past the highest offence recorded in these tests, and is refused with or
    // without an allegiance. The last five rows are refused for want of an allegiance; 3, 9 and 10
    // are accepted elsewhere in these tests once one is given.
    constexpr Case kCases[] = {{11, 0}, {11, std::nullopt}, {0xFFFFFFFF, 2}, {3, std::nullopt}, {4, std::nullopt},
                               {8, std::nullopt}, {9, std::nullopt}, {10, std::nullopt}};
    for (const Case& c : kCases) {
        Legal legal;
        EXPECT_EQ(legal.record(c.offence, c.allegiance), std::nullopt) << c.offence;
        EXPECT_EQ(legal, Legal{}) << c.offence;
    }
}

TEST(Legal, Recording) {
    struct Case {
        const char* what;
        std::uint32_t offence;
        std::optional<std::uint32_t> allegiance;
        std::size_t slot;
        bool wanted;
        std::string message;
        std::uint32_t fine;
    };
    // A missing allegiance files under slot 0, and a number past the last of the six slots wraps:
    // 8 mod 6 is slot 2. Offences 5 and 6 return a notice with an empty message and no fine, so a
    // notice by itself does not mean that money is due.
    const Case kCases[] = {
        {"without an allegiance", 7, std::nullopt, 0, false,
         "Smuggling illegal goods is not permitted here. Pay a $2500 fine.", 2500},
        {"allegiance 8 is slot 2", 0, 8, 2, true, "Failure to obey Traffic Control is not permitted here. Pay a $1000 fine.",
         1000},
        {"trading in illegal goods speaks not", 5, 1, 1, false, "", 0},
        {"attempted bribery", 6, std::nullopt, 0, false, "", 0},
        {"piracy", 10, 5, 5, true, "Piracy and murder is not permitted here. Pay a $10000 fine.", 10000},
    };
    for (const Case& c : kCases) {
        Legal legal;
        const auto notice = legal.record(c.offence, c.allegiance);
        ASSERT_TRUE(notice) << c.what;
        EXPECT_EQ(notice->message, c.message) << c.what;
        EXPECT_EQ(notice->fine, c.fine) << c.what;
        // The notice carries the fine in dollars for the message and in tenths for the books:
        // $2500 is 25000 tenths. The fines array holds tenths too.
        EXPECT_EQ(notice->fine_tenths, c.fine * 10) << c.what;
        EXPECT_FALSE(notice->repeat) << c.what;
        EXPECT_EQ(legal.wanted, c.wanted) << c.what;
        EXPECT_EQ(legal.offences, 1u) << c.what;
        // Walks the untouched slots as well, so an offence that spilled into a neighbouring
        // allegiance would fail here.
        for (std::size_t s = 0; s < kAllegiances; ++s) {
            EXPECT_EQ(legal.fines[s], s == c.slot ? c.fine * 10 : 0) << c.what;
            // A record is a bit mask with one bit per offence number: piracy, offence 10, sets 1
            // << 10 = 1024 in slot 5.
            EXPECT_EQ(legal.records[s], s == c.slot ? 1u << c.offence : 0) << c.what;
            // The expected points come from the offence table itself, so an edit to that table
            // passes here. Fixed point values are pinned in RepeatOffence and PlayerFired.
            EXPECT_EQ(legal.points[s], s == c.slot ? kOffences[c.offence].points : 0) << c.what;
        }
    }
    // Fined without an allegiance, yet nothing is owed there: the DOS game's way.
    Legal legal;
    legal.record(7, std::nullopt);
    EXPECT_EQ(legal.fines[0], 25000u);
    EXPECT_EQ(legal.owed(std::nullopt), 0u);
    EXPECT_EQ(legal.owed(0), 25000u);
    // The lookup wraps as recording does: 6 mod 6 is slot 0, which holds the 25000 tenths.
    EXPECT_EQ(legal.owed(6), 25000u);
    EXPECT_EQ(legal.owed(1), 0u);
}

TEST(Legal, RepeatOffence) {
    Legal legal;
    const auto first = legal.record(1, 3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, "Launching without clearance is not permitted here. Pay a $500 fine.");
    EXPECT_EQ(first->fine, 500u);
    EXPECT_FALSE(first->repeat);
    EXPECT_FALSE(legal.wanted);
    // The same offence in the same slot now gets the second wording and sets repeat, but its fine
    // and points are added in full again: 2 x 500 x 10 = 10000 tenths and 2 x 8 = 16 points.
    const auto second = legal.record(1, 3);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message, "Launching without clearance can't be tolerated. Pay an extra $500 fine.");
    EXPECT_TRUE(second->repeat);
    EXPECT_EQ(legal.fines[3], 10000u);
    EXPECT_EQ(legal.points[3], 16u);
    EXPECT_EQ(legal.offences, 2u);
}

// Slot 4 starts with room for 5 tenths and 1 point. Offence 9 adds 40000 tenths, so both sums must
// stop at the ceiling, while the notice still quotes the whole fine.
TEST(Legal, FinesAndPointsSaturate) {
    Legal legal;
    legal.fines[4] = kMax - 5;
    legal.points[4] = kMax - 1;
    const auto notice = legal.record(9, 4);
    ASSERT_TRUE(notice);
    EXPECT_EQ(legal.fines[4], kMax);
    EXPECT_EQ(legal.points[4], kMax);
    EXPECT_EQ(notice->fine_tenths, 40000u);
    // The record bits of slot 4 were clear, yet this counts as a repeat: what the slot already
    // holds in fines or points decides it, not the offence's own bit.
    EXPECT_TRUE(notice->repeat);
}

TEST(Legal, PlayerFired) {
    Legal outside;
    // A shot outside the zone is no offence but still sets illegal_fire. That flag silences later
    // calls, so the shot inside the zone on the next call goes unrecorded.
    EXPECT_EQ(outside.player_fired(false, 2), std::nullopt);
    EXPECT_TRUE(outside.illegal_fire);
    EXPECT_EQ(outside.player_fired(true, 2), std::nullopt);  // only the first shot counts
    EXPECT_EQ(outside.offences, 0u);

    Legal inside;
    // With the flag still clear, a shot inside the zone is recorded as offence 3: bit 3 is set,
    // $600 becomes 6000 tenths, and 20 points are added.
    const auto notice = inside.player_fired(true, 2);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->message, "Unlawful discharge of weapon is not permitted here. Pay a $600 fine.");
    EXPECT_EQ(inside.fines[2], 6000u);
    EXPECT_EQ(inside.points[2], 20u);
    EXPECT_EQ(inside.records[2], 1u << 3);
    EXPECT_TRUE(inside.wanted);
    EXPECT_EQ(inside.offences, 1u);
    EXPECT_EQ(inside.player_fired(true, 2), std::nullopt);
    EXPECT_EQ(inside.offences, 1u);
}

TEST(Career, Titles) {
    struct Case {
        std::uint32_t points;
        std::string_view federal, imperial;
    };
    // Rows sit on both sides of a threshold to show that it belongs to the higher title: 15 is
    // still Private and 16 is Corporal, 20735 is Rear Admiral and 20736 is Admiral.
    constexpr Case kCases[] = {
        {0, "None", "Outsider"},       {15, "Private", "Serf"},       {16, "Corporal", "Master"},
        {20735, "Rear Admiral", "Duke"}, {20736, "Admiral", "Prince"}, {65535, "Admiral", "Prince"},
    };
    for (const Case& c : kCases) {
        const Career career{c.points, c.points, 0, 0};
        EXPECT_EQ(career.federal_rank(), c.federal) << c.points;
        EXPECT_EQ(career.imperial_title(), c.imperial) << c.points;
    }
}

TEST(Career, Awards) {
    struct Case {
        std::uint32_t points;
        std::int32_t change;
        std::uint32_t stored;
        std::optional<RankChange> want;
    };
    // The new total is clamped to 0..65535, and a RankChange of old and new rank index comes back
    // only when the index moves: 20 + 10 is stored as 30 but stays in rank 2. The two extreme
    // changes would overflow or wrap in careless 32-bit arithmetic. Index 13 appears at 65535, 12
    // at 65534, though Titles gives 20736 and 65535 the same name.
    constexpr Case kCases[] = {
        {50, -100, 0, RankChange{2, 0}},
        {65534, 1, 65535, RankChange{12, 13}},
        {0, 70000, 65535, RankChange{0, 13}},
        {20, 10, 30, std::nullopt},
        {65535, std::numeric_limits<std::int32_t>::max(), 65535, std::nullopt},
        {16, std::numeric_limits<std::int32_t>::min(), 0, RankChange{2, 0}},
        {15, 1, 16, RankChange{1, 2}},
    };
    for (const Case& c : kCases) {
        Career federal{c.points, 7, 0, 0};
        EXPECT_EQ(federal.award_federal(c.change), c.want) << c.points << " " << c.change;
        EXPECT_EQ(federal.federal, c.stored);
        // The other service starts at 7 and must stay there, which catches an award paid into the
        // wrong total.
        EXPECT_EQ(federal.imperial, 7u);
        Career imperial{7, c.points, 0, 0};
        EXPECT_EQ(imperial.award_imperial(c.change), c.want);
        EXPECT_EQ(imperial.imperial, c.stored);
    }
}

// Returns either the rewritten text or the error text, so one string column can state the expected
// result of loads and refusals alike.
template <class T>
std::string round_trip(std::string_view text) {
    auto value = json::read_document<T>(text, &T::read_json);
    if (!value) return value.error().text;
    json::Writer w(json::Writer::Style::Compact);
    value->write_json(w);
    return *w.text();
}

// The form the writer produces, with its key order. The values reach the edges of their types:
// chase is negative, and the last points value is the unsigned 32-bit maximum. Records 8 and 1024
// are the bits of offences 3 and 10.
const std::string kLegalText =
    R"({"wanted":true,"alert":false,"chase":-1,"illegal_fire":true,"offences":3,"fines":[1,2,3,4,5,6],)"
    R"("records":[8,0,0,0,0,1024],"points":[20,0,0,0,0,4294967295]})";

TEST(LegalJson, SavedForms) {
    struct Case {
        const char* what;
        std::string (*form)(std::string_view);
        std::string input, want;
    };
    // Objects may come in any key order and arrays go by position; both are written back as
    // objects in the fixed order. Chase and points default to zero when absent, and an array may
    // stop before points, but medals has no default. Columns count to where the reader gave up: a
    // repeated key at its closing quote, a missing field at the closing brace.
    const Case kCases[] = {
        {"legal object", &round_trip<Legal>, kLegalText, kLegalText},
        {"legal array", &round_trip<Legal>,
         "[true,false,-1,true,3,[1,2,3,4,5,6],[8,0,0,0,0,1024],[20,0,0,0,0,4294967295]]", kLegalText},
        {"chase and points may be absent", &round_trip<Legal>,
         R"({"records":[0,0,0,0,0,0],"fines":[0,0,0,0,0,0],"offences":0,"illegal_fire":false,"alert":false,)"
         R"("wanted":false})",
         R"({"wanted":false,"alert":false,"chase":0,"illegal_fire":false,"offences":0,"fines":[0,0,0,0,0,0],)"
         R"("records":[0,0,0,0,0,0],"points":[0,0,0,0,0,0]})"},
        {"legal short array", &round_trip<Legal>, "[true,false,-1,true,3,[1,2,3,4,5,6],[8,0,0,0,0,1024]]",
         R"({"wanted":true,"alert":false,"chase":-1,"illegal_fire":true,"offences":3,"fines":[1,2,3,4,5,6],)"
         R"("records":[8,0,0,0,0,1024],"points":[0,0,0,0,0,0]})"},
        {"legal shorter array", &round_trip<Legal>, "[true,false,-1,true,3]",
         "invalid length 5, expected struct Legal with 8 elements at line 1 column 22"},
        {"legal without alert", &round_trip<Legal>, R"({"wanted":true})", "missing field `alert` at line 1 column 15"},
        {"legal repeated key", &round_trip<Legal>, R"({"chase":1,"chase":1})",
         "duplicate field `chase` at line 1 column 18"},
        {"legal five fines", &round_trip<Legal>, R"({"fines":[1,2,3,4,5]})",
         "invalid length 5, expected an array of length 6 at line 1 column 20"},
        {"legal chase 128", &round_trip<Legal>, R"({"chase":128})",
         "invalid value: integer `128`, expected i8 at line 1 column 12"},
        {"legal wrong type", &round_trip<Legal>, "true", "invalid type: boolean `true`, expected struct Legal at line 1 column 4"},
        {"legal unknown key", &round_trip<Legal>, R"({"wanted":false,"new":1})",
         "unknown field `new`, expected one of `wanted`, `alert`, `chase`, `illegal_fire`, `offences`, `fines`, "
         "`records`, `points` at line 1 column 21"},
        {"career object", &round_trip<Career>, R"({"medals":4,"ostrel":3,"imperial":2,"federal":1})",
         R"({"federal":1,"imperial":2,"ostrel":3,"medals":4})"},
        {"career unknown key", &round_trip<Career>, R"({"medals":4,"x":"y"})",
         "unknown field `x`, expected one of `federal`, `imperial`, `ostrel`, `medals` at line 1 column 15"},
        {"career array", &round_trip<Career>, "[1,2,3,4]", R"({"federal":1,"imperial":2,"ostrel":3,"medals":4})"},
        {"career without medals", &round_trip<Career>, R"({"federal":1,"imperial":2,"ostrel":3})",
         "missing field `medals` at line 1 column 37"},
        {"career short array", &round_trip<Career>, "[1,2,3]",
         "invalid length 3, expected struct Career with 4 elements at line 1 column 7"},
        {"career wrong type", &round_trip<Career>, "\"x\"",
         "invalid type: string \"x\", expected struct Career at line 1 column 3"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.form(c.input), c.want) << c.what;
}

}  // namespace
}  // namespace orv_core::npc
