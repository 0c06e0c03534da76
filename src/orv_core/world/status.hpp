// The player's standing in words: combat rating, federal rank, imperial title and legal
// status chosen from the title tables by thresholds, medals and offences listed by their
// bits, and the messages for medals, promotions, demotions, fines and the police.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::status {

std::span<const std::string_view> combat_ratings();   // 10 titles
std::span<const std::string_view> federal_ranks();    // 13 titles
std::span<const std::string_view> imperial_titles();  // 14 titles
std::span<const std::string_view> legal_statuses();   // 5 titles
std::span<const std::string_view> medal_names();      // 16 names, bit 0 first

// The combat rating index 0..9 of a combat score.
std::uint32_t ostrel_rating_index(std::uint32_t score);
// The rank index 0..13 of federal or imperial points.
std::uint32_t military_rank_index(std::uint32_t points);
// The legal status index 0..4 of a legal word.
std::uint32_t legal_status_index(std::uint32_t word);
// The names of the set bits of a medal word, in bit order.
std::vector<std::string> medals(std::uint32_t word);

// The standing that the profile is made from.
struct Standing {
    std::uint32_t federal_points = 0;
    std::uint32_t imperial_points = 0;
    std::uint32_t combat_score = 0;
    std::uint32_t offence_bits = 0;
};

struct Profile {
    std::string name;
    std::string ship_name;
    std::vector<std::string> medals;
    std::vector<std::string> offences;
    std::string federal_rank;
    std::string imperial_title;
    std::string combat_rating;
    std::array<std::string, 3> legal;  // for legal words 2, 1 and 0, in that order
    std::uint64_t slot = 0;

    // `words`: legal words 0..2 first, medal words at 6..11.
    static Profile make(std::string_view name, std::string_view ship_name, std::uint64_t slot,
                        const Standing& standing, std::span<const std::uint32_t, 12> words);
};

std::string medal_message(std::string_view medal);
std::string promotion_message(std::string_view rank);
std::string demotion_message(std::string_view rank);
// Fines are tenths of a credit.
std::string fine_paid_message(std::uint32_t fine);
std::string fine_refused_message(std::uint32_t fine);
std::string police_greeting(std::string_view name, std::uint32_t fine);

}  // namespace orv_core::status
