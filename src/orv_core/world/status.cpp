/*
 * Turns the player's numeric standing into titles, name lists and message texts. Scores become
 * table indexes by counting the thresholds they have reached, and bit words become lists by
 * testing one bit for each table entry. Profile::make joins both, taking points and offence bits
 * from a Standing and the medal and legal words from a twelve-word span. Tables and thresholds
 * must change together, since a title table needs one entry more than its threshold list unless
 * the index is capped.
 */
#include "orv_core/world/status.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/npc/offence.hpp"

#include <algorithm>

namespace orv_core::status {

namespace {

constexpr std::string_view kCombatRatings[] = {
    "Harmless", "Mostly Harmless", "Poor", "Below Average", "Average",
    "Above Average", "Competent", "Dangerous", "Deadly", "OSTREL",
};
// One entry shorter than the imperial table although both are indexed by military_rank_index(), so
// an index of 13 has to be capped before it is used here.
constexpr std::string_view kFederalRanks[] = {
    "None", "Private", "Corporal", "Sergeant", "Sergeant-Major", "Major", "Colonel",
    "Lieutenant", "Lt. Commander", "Captain", "Commodore", "Rear Admiral", "Admiral",
};
constexpr std::string_view kImperialTitles[] = {
    "Outsider", "Serf", "Master", "Sir", "Squire", "Lord", "Baron",
    "Viscount", "Count", "Earl", "Marquis", "Duke", "Prince", "Prince",
};
constexpr std::string_view kLegalStatuses[] = {"Clean", "Offender", "Criminal", "Outlaw", "Fugitive"};
// A name's position is its bit number in a medal word, so reordering the names changes what
// existing words mean.
constexpr std::string_view kMedals[] = {
    "Certificate of Valour", "Starburst", "Purple Omega", "Vermillion Crest", "Blue Excelsior",
    "Varanthe Medal", "Crimson Brassard", "Black Polygon", "Golden Spike", "Platinum Cross",
    "Legion of Honour", "Celestial Warrior", "Supreme Knight of the Shining Arc",
    "Ross 128 Prison Permit", "Guardian's Permit", "Commune Visitor's Permit",
};

constexpr std::uint32_t kCombatThresholds[] = {1024, 2048, 4096, 8192, 16384, 32768, 256000, 768000, 1536000};
// The fourth powers of 1 to 12, then 65,535.
constexpr std::uint32_t kRankThresholds[] = {1, 16, 81, 256, 625, 1296, 2401, 4096, 6561, 10000, 14641, 20736, 65535};
// A legal word above each of these raises the status by one.
constexpr std::uint32_t kLegalThresholds[] = {0, 5499, 19999, 99999};

constexpr std::uint32_t kHighestFederalRank = 12;

// Counts the thresholds at or below the value, which in an ascending list is the index of the
// title reached. A combat score of 9000 passes 1024, 2048, 4096 and 8192 and so gives 4,
// "Average"; 1023 gives 0.
template <std::size_t N>
std::uint32_t reached(const std::uint32_t (&thresholds)[N], std::uint32_t value) {
    return static_cast<std::uint32_t>(std::count_if(thresholds, thresholds + N, [&](std::uint32_t t) { return value >= t; }));
}

// Tenths of a credit as "123.4".
std::string money(std::uint32_t tenths) { return format("{}.{}", tenths / 10, tenths % 10); }

}  // namespace

// The spans view static tables, so they stay valid for the whole run.
std::span<const std::string_view> combat_ratings() { return kCombatRatings; }
std::span<const std::string_view> federal_ranks() { return kFederalRanks; }
std::span<const std::string_view> imperial_titles() { return kImperialTitles; }
std::span<const std::string_view> legal_statuses() { return kLegalStatuses; }
std::span<const std::string_view> medal_names() { return kMedals; }

std::uint32_t ostrel_rating_index(std::uint32_t score) { return reached(kCombatThresholds, score); }
std::uint32_t military_rank_index(std::uint32_t points) { return reached(kRankThresholds, points); }
// The comparison is strict, unlike the one in reached(): 0 stays at index 0, "Clean", 5499 gives 1
// and 5500 gives 2.
std::uint32_t legal_status_index(std::uint32_t word) {
    return static_cast<std::uint32_t>(std::count_if(std::begin(kLegalThresholds), std::end(kLegalThresholds),
                                                    [&](std::uint32_t t) { return word > t; }));
}

std::vector<std::string> medals(std::uint32_t word) {
    std::vector<std::string> out;
    // Bits from 16 up have no name and are ignored. A word of 5 has bits 0 and 2 set and lists
    // "Certificate of Valour" and "Purple Omega".
    for (std::size_t bit = 0; bit < std::size(kMedals); ++bit)
        if (word & (1u << bit)) out.emplace_back(kMedals[bit]);
    return out;
}

Profile Profile::make(std::string_view name, std::string_view ship_name, std::uint64_t slot, const Standing& standing,
                      std::span<const std::uint32_t, 12> words) {
    Profile p;
    p.name = std::string(name);
    p.ship_name = std::string(ship_name);
    // Slot 8 gives 8 % 6 = 2 and so reads words[8]. The status:: is needed because plain medals
    // would name the data member here.
    p.medals = status::medals(words[6 + slot % 6]);
    for (std::size_t i = 0; i < npc::kOffences.size(); ++i)
        if (standing.offence_bits & (1u << i)) p.offences.emplace_back(npc::kOffences[i].name);
    // The federal rank stops at Admiral (12); the imperial title has a fourteenth entry,
    // a second "Prince", which the DOS game reaches at 65,535 points. Kept.
    p.federal_rank = kFederalRanks[std::min(military_rank_index(standing.federal_points), kHighestFederalRank)];
    // Thirteen thresholds give an index of at most 13, the last entry of this table, so no cap is
    // needed.
    p.imperial_title = kImperialTitles[military_rank_index(standing.imperial_points)];
    p.combat_rating = kCombatRatings[ostrel_rating_index(standing.combat_score)];
    for (std::size_t i = 0; i < 3; ++i) p.legal[i] = kLegalStatuses[legal_status_index(words[2 - i])];
    p.slot = slot;
    return p;
}

std::string medal_message(std::string_view medal) {
    return format("Please take this {} medal in thanks for good service.", medal);
}
std::string promotion_message(std::string_view rank) {
    return format("Congratulations! Your have earned a promotion to {}.", rank);
}
std::string demotion_message(std::string_view rank) {
    return format("We are disappointed with you. You have been demoted to {}.", rank);
}
// A fine of 1255 is shown as $125.5.
std::string fine_paid_message(std::uint32_t fine) {
    return format("The ${} has been deducted. You may be punished more severely in the future.", money(fine));
}
std::string fine_refused_message(std::uint32_t fine) {
    return format("You've until midnight to pay ${} or be put in jail and your ship confiscated.", money(fine));
}
std::string police_greeting(std::string_view name, std::uint32_t fine) {
    return format("I'm Sergeant of the {} Police. We don't tolerate crime. Pay ${} before midnight to go free.", name,
                  money(fine));
}

}  // namespace orv_core::status
