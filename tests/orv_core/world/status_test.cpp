/*
 * Checks how stored numbers become the ratings, ranks, legal states, medals, offences and messages
 * shown to a player. The threshold tests probe values on both sides of a boundary, and the Profile
 * test then combines the lookups for one player. Names are found by bit number or index, so
 * reordering a name table changes what existing values mean.
 */
#include "orv_core/world/status.hpp"

#include "orv_core/npc/offence.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::status {
namespace {

TEST(Status, Thresholds) {
    struct Case {
        std::uint32_t value;
        std::uint32_t want;
    };
    constexpr Case kCombat[] = {
        {0, 0}, {1023, 0}, {1024, 1}, {32768, 6}, {255999, 6}, {256000, 7},
        {1535999, 8},  // "Deadly"
        {1536000, 9}, {0xFFFFFFFF, 9},
    };
    for (const auto& c : kCombat) EXPECT_EQ(ostrel_rating_index(c.value), c.want) << c.value;
    EXPECT_EQ(combat_ratings()[ostrel_rating_index(1535999)], "Deadly");
    EXPECT_EQ(combat_ratings()[ostrel_rating_index(1536000)], "OSTREL");

    // The lower bounds shown are fourth powers: 16 = 2^4, 81 = 3^4 and 20736 = 12^4. The last rank
    // breaks the pattern and starts at 65535.
    constexpr Case kRanks[] = {
        {0, 0}, {1, 1}, {15, 1}, {16, 2}, {81, 3}, {20735, 11}, {20736, 12}, {65534, 12}, {65535, 13}, {0xFFFFFFFF, 13},
    };
    for (const auto& c : kRanks) EXPECT_EQ(military_rank_index(c.value), c.want) << c.value;

    constexpr Case kLegal[] = {
        {0, 0}, {1, 1}, {5499, 1}, {5500, 2}, {19999, 2}, {20000, 3}, {99999, 3}, {100000, 4}, {0xFFFFFFFF, 4},
    };
    for (const auto& c : kLegal) EXPECT_EQ(legal_status_index(c.value), c.want) << c.value;
}

TEST(Status, Medals) {
    // Bit n selects name n, and names are listed from the lowest bit up: bit 0 first, then bit 15.
    EXPECT_EQ(medals(0x8001), (std::vector<std::string>{"Certificate of Valour", "Commune Visitor's Permit"}));
    EXPECT_EQ(medals(0x1000), (std::vector<std::string>{"Supreme Knight of the Shining Arc"}));
    EXPECT_TRUE(medals(0xFFFF0000).empty());  // bits past the sixteen names
    EXPECT_EQ(medals(0xFFFF).size(), 16u);
}

TEST(Status, Profile) {
    std::array<std::uint32_t, 12> words{};
    words[0] = 0;       // legal word 0: Clean
    words[1] = 5500;    // Criminal
    words[2] = 100000;  // Fugitive
    words[6] = 0x0001;
    words[7] = 0x0002;  // slot 7 reads medal word 6 + 7 % 6
    // Fields in order: federal standing, imperial standing, combat value and offence bits. Both
    // standings give index 13, which the two title lists treat differently.
    const Standing standing{65535, 65535, 1535999, (1u << 0) | (1u << 10) | (1u << 11) | (1u << 31)};
    const Profile p = Profile::make("Pellwick", "Lucky", 7, standing, words);
    EXPECT_EQ(p.name, "Pellwick");
    EXPECT_EQ(p.ship_name, "Lucky");
    EXPECT_EQ(p.medals, (std::vector<std::string>{"Starburst"}));
    // Only the eleven offences count; bits 11 and above name nothing.
    EXPECT_EQ(p.offences, (std::vector<std::string>{"Failure to obey Traffic Control", "Piracy and murder"}));
    // The federal rank stops at Admiral; the imperial title goes on to the second Prince.
    EXPECT_EQ(p.federal_rank, "Admiral");
    EXPECT_EQ(p.imperial_title, "Prince");
    EXPECT_EQ(imperial_titles().size(), 14u);
    EXPECT_EQ(p.combat_rating, "Deadly");
    // The legal words come out in reverse, word 2 first and word 0 last.
    EXPECT_EQ(p.legal, (std::array<std::string, 3>{"Fugitive", "Criminal", "Clean"}));
    EXPECT_EQ(p.slot, 7u);

    // Slot 0 reads medal word 6, so the same words give a different medal than for slot 7. Titles
    // 12 and 13 share the text Prince.
    const Profile low = Profile::make("", "", 0, {0, 20736, 0, 0}, words);
    EXPECT_EQ(low.federal_rank, "None");
    EXPECT_EQ(low.imperial_title, "Prince");  // index 12
    EXPECT_EQ(low.combat_rating, "Harmless");
    EXPECT_EQ(low.medals, (std::vector<std::string>{"Certificate of Valour"}));
    EXPECT_TRUE(low.offences.empty());
}

TEST(Status, OffenceTable) {
    // The position in this table is the bit number used by the offence bits in Profile.
    ASSERT_EQ(npc::kOffences.size(), 11u);
    EXPECT_EQ(npc::kOffences[0].name, "Failure to obey Traffic Control");
    EXPECT_EQ(npc::kOffences[5].name, "Trading in illegal goods");
    EXPECT_EQ(npc::kOffences[9].name, "Permit Violation");
    EXPECT_EQ(npc::kOffences[10].name, "Piracy and murder");
}

TEST(Status, Messages) {
    struct Case {
        std::string got;
        const char* want;
    };
    // Amounts are in tenths: 5 prints as 0.5 and 20 as 2.0, keeping the zero. The largest 32-bit
    // value must print without wrapping or turning negative.
    const Case kCases[] = {
        {medal_message("Starburst"), "Please take this Starburst medal in thanks for good service."},
        {promotion_message("Major"), "Congratulations! Your have earned a promotion to Major."},
        {demotion_message("Private"), "We are disappointed with you. You have been demoted to Private."},
        {fine_paid_message(5), "The $0.5 has been deducted. You may be punished more severely in the future."},
        {fine_refused_message(1234), "You've until midnight to pay $123.4 or be put in jail and your ship confiscated."},
        {fine_refused_message(0xFFFFFFFF),
         "You've until midnight to pay $429496729.5 or be put in jail and your ship confiscated."},
        {police_greeting("Federal", 20),
         "I'm Sergeant of the Federal Police. We don't tolerate crime. Pay $2.0 before midnight to go free."},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace orv_core::status
