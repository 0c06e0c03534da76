// Place boards and jobs: the raw board of every station and starport of the current system
// (up to 18 advert entries, the one-of-a-kind flags, up to 13 ships in port) and the
// system's list of jobs (deliveries to nearby systems, strikes that open with standing),
// generated when the player arrives and refreshed each day. Every draw comes from the
// state the caller passes in, in the DOS engine's order: rotate-and-add and xor-rotate
// steps of RandomState. The bulletin turns entries into posts (bulletin::post_from_raw).
#pragma once

#include "orv_core/missions/bbs.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_core::galaxy {
class Tables;
}
namespace orv_core::sector {
class Tables;
}

namespace orv_core::bbs {

inline constexpr std::size_t kMaxEntries = 18;
inline constexpr std::size_t kMaxShips = 13;
inline constexpr std::size_t kMaxJobs = 25;

// What the board generator reads of a place; the navigator fills it for each place.
struct Place {
    // The system's commodity bytes (record bytes 13..43, then goods 31 and 32); a negative
    // byte lets the goods dealers advertise.
    std::array<std::int8_t, 33> commodities{};
    // The place's market; an availability of 0 marks a commodity it lacks.
    std::array<market::Entry, 33> market{};
    std::vector<std::uint32_t> excluded;  // systems whose population counts as 0
    const galaxy::Tables& galaxy;
    const sector::Tables& sectors;
    std::uint32_t system = 0;
    std::uint32_t population = 0;  // record byte 4
    std::int32_t danger = 0;       // record byte 12
    std::uint32_t allegiance = 0;  // class word / 64: 1 Imperial, 2 Federal; picks the ship lists
    std::uint32_t day = 0;         // today's day number (1,187,063 is 1 January 3250)
    std::uint32_t seed = 0;        // the place's name seed
    std::uint32_t first_count = 0;   // weight of the first group of ships in port
    std::uint32_t second_count = 0;  // ... of the second (ship list A)
    std::uint32_t third_count = 0;   // ... of the third (ship list B)
};

// The code of an entry taken off by the daily refresh and not replaced: a free place
// kept on the board (the refresh's index draws count it), not an advert.
inline constexpr std::uint32_t kEmptiedCode = 0;
// Advert codes the boards make.
inline constexpr std::uint32_t kPassengersCode = 38938;
inline constexpr std::uint32_t kShipRequiredCode = 38939;
inline constexpr std::uint32_t kWantedCode = 38941;  // 38942 for a word with the top bit set
inline constexpr std::uint32_t kFirstRemovalCode = 38943;
inline constexpr std::uint32_t kFirstCrewCode = 38947;
inline constexpr std::uint32_t kFederalCode = 38951;
inline constexpr std::uint32_t kImperialCode = 38952;
inline constexpr std::uint32_t kGoodsCode = 38953;
inline constexpr std::uint32_t kGoodsWantedCode = 38954;
inline constexpr std::uint32_t kCharityCode = 38956;
// Job codes.
inline constexpr std::uint32_t kDeliveryJob = 38996;

// A system's population word for the boards: 0 for an excluded system, else record byte 4.
std::uint32_t population_of(const Place& place, std::uint32_t system);

// A new board: 4 x population + 1 attempts (saturating), then the three groups of ships.
Board generate_place(const Place& place, Remembered& remembered, RandomState& rng);
// One try to add an entry. The kind's flag is set even when the board is full.
void attempt(Board& board, const Place& place, Remembered& remembered, RandomState& rng);
// The daily refresh: maybe one entry replaced (an emptied entry keeps code 0 until an
// attempt fills it), maybe one ship sold, maybe one ship of each group arrived.
void daily_place(Board& board, const Place& place, Remembered& remembered, RandomState& rng);
// A missing-person entry for a star of a near sector, made with `word`; `value` is 0 for
// a new person, 1 and 2 for one seen again.
void wanted(Board& board, const sector::Tables& sectors, std::uint32_t system, RandomState& rng, std::uint32_t word,
            std::uint32_t value);

// The jobs of a system: 8 x count + 8 rounds (saturating).
std::vector<Job> news(const Place& place, RandomState& rng, std::uint32_t count, std::uint32_t standing);
void news_round(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t standing);
// A delivery to a neighbour: one of `spread` texts from `text_base`.
void news_job(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t spread,
              std::uint32_t text_base);
// A strike job of row 0..2, when the standing is above the row's threshold.
void rank_job(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t standing, std::uint32_t row);
// Drops the jobs dated before today + 4, then up to three new rounds.
void daily_jobs(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t count,
                std::uint32_t standing);

}  // namespace orv_core::bbs
