/*
 * Fills a place's board with adverts and ships in port, and draws the jobs in its news.
 * generate_place makes a new board and daily_place changes one by a day; news and daily_jobs do
 * the same for a job list. The functions share the caller's generator, so the order and number of
 * draws are part of the result: a step added, dropped or moved changes what is drawn after it.
 * Board flags limit some adverts to one at a time, and Remembered carries words from earlier
 * passenger adverts into later wanted ones.
 */
#include "orv_core/missions/place_boards.hpp"

#include "orv_core/fixed/saturating.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/neighbour.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace orv_core::bbs {
namespace {

using fixed::rotl32;
using fixed::saturating_add;
using fixed::saturating_mul;

// Place advert kinds by the top five bits of a rotate-and-add value. Not the station
// bulletin's table: the place boards have their own kinds and order.
constexpr std::uint8_t kPlaceKinds[32] = {0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 3, 4, 4, 5, 5, 5,
                                          5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 7, 8, 8, 9, 9};

// One step of the price list: the reward before the distance supplement, and the offset of the
// target text that goes with it.
struct RemovalRow {
    std::uint32_t base;
    std::uint32_t target;  // 0..7, from text 39348
};
constexpr RemovalRow kRemoval[16] = {{3000, 0}, {3500, 0}, {4000, 0},  {4500, 0},  {5000, 0},  {6000, 1},
                                     {6500, 1}, {7000, 1}, {8000, 2},  {8500, 2},  {9000, 2},  {10000, 3},
                                     {13000, 4}, {15000, 5}, {17500, 6}, {20000, 7}};
constexpr std::uint32_t kFirstRemovalTarget = 39348;
constexpr std::uint32_t kFirstCharity = 39383;
// Bit 13, just above the four bits that hold the extra's index, so the two never overlap.
constexpr std::uint32_t kParcelFlag = 0x2000;
constexpr std::uint32_t kDestinationPopulation = 3;

// Rewards and texts are picked by the same draw: rewards[i] belongs to text_base + i, so neither
// can be reordered alone.
struct StrikeRow {
    std::uint32_t threshold;  // the standing must exceed it
    std::uint32_t code;
    std::uint32_t text_base;
    std::uint32_t min_population;
    std::uint32_t rewards[8];
};
// Rows in the order of rank_job's row argument, with rising thresholds.
constexpr StrikeRow kStrikes[3] = {
    {256, 38999, 39356, 3, {4000, 4500, 5000, 5500, 6000, 7000, 8000, 10000}},
    {625, 38997, 39270, 3, {10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000}},
    {1296, 38998, 39270, 1, {15000, 16000, 17000, 18000, 19000, 20000, 22000, 25000}},
};
// Where a strike job's search starts, by allegiance (5 and above share the last). The
// mission offers at stations keep a table of their own.
constexpr std::uint32_t kStrikeSearchStart[6] = {0x12A49718, 0x12A49718, 0x0AA41718,
                                                 0x0AA41718, 0x0AA41718, 0x0AA41718};

// Ships in port by allegiance 0..9: list A feeds the second group, list B the third.
constexpr std::uint8_t kListA0[] = {26, 27, 28, 29, 30, 36, 34, 42, 40};
constexpr std::uint8_t kListA1[] = {25, 19, 30, 19, 34, 32, 32, 34, 56, 56};
constexpr std::uint8_t kListA2[] = {23, 24, 31, 20, 33, 21, 22, 43, 30, 34, 35, 39};
constexpr std::uint8_t kListA3[] = {31, 26, 29, 20, 29, 30, 20, 23, 24, 31, 43, 34,
                                    35, 42, 34, 36, 35, 42, 48, 48, 40, 41, 41};
constexpr std::uint8_t kListA4[] = {49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kListA5[] = {28, 43, 34, 29, 36, 38, 37, 42, 48, 40, 41, 47, 39, 56, 65};
constexpr std::uint8_t kListA6[] = {32, 29, 35, 36, 42, 38, 37, 39, 39, 40};
constexpr std::uint8_t kListA7[] = {30, 30, 34, 34};
constexpr std::uint8_t kListA8[] = {55, 64, 44, 47, 53, 60, 54, 62, 57, 45, 59, 61, 67, 62, 67, 56, 65, 58, 65, 68};
constexpr std::uint8_t kListA9[] = {17};
constexpr std::uint8_t kListB0[] = {28, 29, 30, 34, 36, 37, 38, 39, 40, 44, 53, 41, 47, 57, 59, 61, 65, 68};
constexpr std::uint8_t kListB1[] = {23, 25, 56, 56, 58, 58, 65, 65};
constexpr std::uint8_t kListB2[] = {29, 30, 34, 36, 38, 40, 39, 55, 53, 60, 45, 54, 67, 44, 62, 68};
constexpr std::uint8_t kListB3[] = {29, 31, 36, 31, 42, 44, 42, 38, 39, 40, 44, 41, 47, 64,
                                    47, 41, 45, 57, 45, 59, 67, 61, 65, 67, 68, 65, 68};
constexpr std::uint8_t kListB4[] = {69, 49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kListB5[] = {19, 20, 31, 33, 32, 21, 22, 23, 24, 25, 33, 27,
                                    43, 30, 26, 34, 35, 35, 42, 42, 28, 29, 36, 48};
constexpr std::uint8_t kListB6[] = {15, 18};
constexpr std::uint8_t kListB7[] = {70, 70, 71};
constexpr std::uint8_t kListB8[] = {69, 49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};

// Indexed by allegiance. A model that is listed more than once is drawn that much more often.
constexpr std::span<const std::uint8_t> kListsA[10] = {kListA0, kListA1, kListA2, kListA3, kListA4,
                                                       kListA5, kListA6, kListA7, kListA8, kListA9};
// Allegiance 9 has no third list, so the ships it gets in that group have model 0.
constexpr std::span<const std::uint8_t> kListsB[10] = {kListB0, kListB1, kListB2, kListB3, kListB4,
                                                       kListB5, kListB6, kListB7, kListB8, {}};

// The groups differ in their number of rounds and in where the model comes from: the first has two
// fixed models, the others a list by allegiance.
enum class Group : std::uint8_t { First, Second, Third };

// Scales the upper 16 bits of s to 0..n-1: 0x80000000 with n = 7 gives 3. An n of 0 gives 0, which
// is not a valid index, so callers with a possibly empty range must compare the result with the
// size.
std::uint32_t pick(std::uint32_t s, std::uint32_t n) {
    return static_cast<std::uint32_t>((std::uint64_t{s >> 16} * n) >> 16);
}

// A full board drops the entry silently. The draws made for it and any flag already set remain.
void add_entry(Board& board, std::uint32_t code, std::array<std::uint32_t, 5> args) {
    if (board.entries.size() < kMaxEntries) board.entries.push_back(Raw{.code = code, .args = args});
}

// A negative commodity value anywhere in the list is what marks a place as having dealers.
bool goods_dealers(const Place& place) {
    return std::any_of(place.commodities.begin(), place.commodities.end(), [](std::int8_t c) { return c < 0; });
}

// The model of a ship in port; `word` is the first word after the round's rotate-and-add
// step. An allegiance without a list gives model 0.
std::uint32_t ship_model(Group group, const Place& place, std::uint32_t word) {
    // Bit 15 alone decides here; allegiance and population play no part.
    if (group == Group::First) return (word & 0x8000u) == 0 ? 15 : 18;
    const bool a = group == Group::Second;
    if (place.allegiance >= 10) return 0;
    const auto list = a ? kListsA[place.allegiance] : kListsB[place.allegiance];
    if (list.empty()) return 0;
    auto length = static_cast<std::uint32_t>(list.size());
    // A small population sees only the front of the third list: with 18 models and population 2,
    // the first 9 can come. Population 0 leaves the first model alone, so the order within these
    // lists matters.
    if (!a && place.population < 4) length = length * place.population / 4;
    const std::uint32_t index = ((word & 0xFFFFu) * length) >> 16;
    return index < list.size() ? list[index] : 0;
}

// One round of a group: a ship comes when bit 22 of the first word (before the xor step)
// is clear and the port has room. Its seed is bits 14..29 of that word.
void ship_round(Board& board, Group group, const Place& place, RandomState& rng) {
    // Taken before the xor step, because both the test and the seed need the old word. A round
    // without a ship still uses that step, but not the rotate-and-add step that the model needs.
    const std::uint32_t f = rng.a;
    rng.xor_step();
    if ((f & (1u << 22)) != 0 || board.ships.size() >= kMaxShips) return;
    rng.rotate_add_step();
    board.ships.push_back(Ship{.seed = static_cast<std::uint16_t>((f >> 14) & 0xFFFFu),
                               .model = ship_model(group, place, rng.a)});
}

// Up to four neighbour searches in a drawn mode; the neighbour must be another system of
// population 3 or more.
struct Found {
    std::uint32_t target;
    std::uint32_t mode;
};
std::optional<Found> destination(const Place& place, RandomState& rng) {
    for (int k = 0; k < 4; ++k) {
        // Each try draws a new mode from 0 to 2 and then makes the neighbour's own draws. The mode
        // is returned with the target because passage and removal rewards grow with it.
        const std::uint32_t mode = pick(rng.rotate_add_step(), 3);
        const std::uint32_t target = neighbour(place.sectors, place.system, mode, rng);
        if (target != 0 && target != place.system && population_of(place, target) >= kDestinationPopulation)
            return Found{target, mode};
    }
    return std::nullopt;
}

void passengers_or_parcel(Board& board, const Place& place, Remembered& remembered, RandomState& rng) {
    const auto found = destination(place, rng);
    if (!found) return;
    const std::uint32_t t = rng.xor_step();
    const std::uint32_t w = rng.b;
    // Values 0 to 6 are passenger kinds and 7 is a parcel; the same number picks the base reward
    // and the cargo.
    const std::uint32_t j = t & 7;
    const std::uint32_t half = (t * t) >> 16;
    // The upper four bits index the extras. Squaring once more favours low ones: half = 0x8000
    // already gives 4, so the lower half of its range reaches only 0 to 3.
    const std::uint32_t q = half * half;
    // Passengers with the highest extra are remembered, and seen_again can later turn the word
    // into a wanted advert. A newer word replaces one still waiting in slot 0.
    if (j != 7 && (q >> 28) == 15) remembered.slots[0] = w;
    // The clamp keeps the index inside the multiplier table: a draw of 5 at danger 14 makes 19 and
    // is cut to 16.
    const std::int64_t level = std::clamp<std::int64_t>(std::int64_t{w & 7} + place.danger, 0, 16);
    const std::uint32_t reward = ((found->mode + 3) * bulletin::kPassage[j].base + bulletin::kRewardExtras[q >> 28]) *
                                 bulletin::kRewardMultipliers[level];
    // Packs the kind into bits 0 to 2 and the extra's index into bits 9 to 12, so one word tells
    // both.
    std::uint32_t basic_data = j + ((q >> 28) << 9);
    if (j == 7) basic_data += kParcelFlag;
    const std::uint32_t code = (w & 0x1000u) != 0 ? kShipRequiredCode : kPassengersCode;
    add_entry(board, code, {bulletin::kPassage[j].cargo, found->target, basic_data, reward, w});
}

// Looks for goods the market has run out of. The skip, 0 to 11, counts only those goods, from the
// end of the list forward; if fewer are missing than it asks for, no advert appears.
void commodity_wanted(Board& board, const Place& place, RandomState& rng) {
    std::uint32_t skip = pick(rng.rotate_add_step(), 12);
    for (std::size_t i = place.market.size(); i-- > 0;) {
        const market::Entry& e = place.market[i];
        if (e.availability != 0) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        const std::int64_t doubled = 2 * std::int64_t{e.price};
        // Twice the price has to fit in a signed 32-bit number, since it is stored as one. If it
        // doesn't, the search goes on with the next missing commodity.
        if (doubled < std::numeric_limits<std::int32_t>::min() || doubled > std::numeric_limits<std::int32_t>::max())
            continue;
        add_entry(board, kGoodsWantedCode,
                  {0x8E00u + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(doubled), 0, 0, rng.a});
        return;
    }
}

void removal(Board& board, const Place& place, RandomState& rng) {
    const auto found = destination(place, rng);
    if (!found) return;
    // Saved before the two xor steps, because the row is chosen from bits 19 to 22 of this older
    // word.
    const std::uint32_t f = rng.a;
    const std::uint32_t t1 = rng.xor_step();
    const std::uint32_t t2 = rng.xor_step();
    const std::uint32_t w = rng.b;
    const RemovalRow& row = kRemoval[rotl32(f, 13) & 15];
    // Each step of distance adds 1,000: base 3,000 in mode 2 pays 5,000.
    const std::uint32_t reward = found->mode * 1000 + row.base;
    // Two bits of the second xor word choose one of four consecutive advert codes.
    const std::uint32_t code = kFirstRemovalCode + ((t2 >> 16) & 3);
    // The day 7 to 70 days after today, counted from 1 January 3250.
    const std::uint32_t leaves = place.day - 1'187'056u + (w & 63);
    add_entry(board, code, {leaves, found->target, kFirstRemovalTarget + row.target, reward, t1});
}

void seen_again(Board& board, const Place& place, Remembered& remembered, RandomState& rng) {
    // Slots 3 to 1 come before slot 0 and post with value 2 instead of 1. A slot holding 0 is
    // empty.
    for (std::size_t slot = 3; slot >= 1; --slot) {
        if (remembered.slots[slot] == 0) continue;
        // The slot is emptied before wanted runs, so the word is used up even when no advert comes
        // of it.
        const std::uint32_t word = std::exchange(remembered.slots[slot], 0);
        wanted(board, place.sectors, place.system, rng, word, 2);
        return;
    }
    if (remembered.slots[0] == 0) return;
    const std::uint32_t word = std::exchange(remembered.slots[0], 0);
    wanted(board, place.sectors, place.system, rng, word, 1);
}

// Undoes the limit that attempt set for this kind, so that it can be drawn again once its entry is
// gone.
void clear_flag_of(Board& board, const Raw& entry) {
    switch (entry.code) {
        case kFederalCode: board.flags &= static_cast<std::uint8_t>(~kFederalMilitary); break;
        case kImperialCode: board.flags &= static_cast<std::uint8_t>(~kImperialNavy); break;
        case kGoodsCode:
            // Both kinds of dealer share one code. The top bit of the first argument tells them
            // apart: attempt writes 0 for the genuine one and 0xFFFFFFFF for the doubtful one.
            board.flags &= static_cast<std::uint8_t>((entry.args[0] & 0x80000000u) != 0 ? ~kFakeGoods : ~kGenuineGoods);
            break;
        default: break;
    }
}

}  // namespace

std::uint32_t population_of(const Place& place, std::uint32_t system) {
    // An excluded system counts as uninhabited and so fails each population test made here,
    // without a look at the galaxy.
    if (std::find(place.excluded.begin(), place.excluded.end(), system) != place.excluded.end()) return 0;
    return place.galaxy.market(system).population;
}

// Posts a wanted advert for a system in a near sector. Code and amount come from word, not from
// the generator, so a remembered word gives the same ones whenever it is used; value goes into the
// entry unchanged.
void wanted(Board& board, const sector::Tables& sectors, std::uint32_t system, RandomState& rng, std::uint32_t word,
            std::uint32_t value) {
    const auto steps = sector::search_offsets(1);
    const std::uint32_t s1 = rng.rotate_add_step();
    const std::uint32_t s2 = rng.rotate_add_step();
    const auto dx = static_cast<std::uint32_t>(steps[pick(s1, 12)].dx);
    const auto dy = static_cast<std::uint32_t>(steps[pick(s2, 12)].dy);
    const std::uint32_t x = (system + dx) & 0x1FFFu;
    const std::uint32_t y = (system + dy * 8192u) & 0x3FFE000u;
    const std::uint32_t count = sectors.star_count(x, y >> 13, 0);
    if (count < 1024) return;
    const std::uint32_t s3 = rng.rotate_add_step();
    // Gives the star its top six bits in one step: 5 stars are a count of 5,120, and a draw of
    // 0x8000 makes 0x0A000000, which the mask cuts to 0x08000000, star 2.
    const std::uint32_t target = x | y | (((count & ~0x3FFu) * (s3 >> 16)) & 0xFC000000u);
    // The value 0 means no system throughout, so a target that comes out as 0 can't be advertised.
    if (target == 0 || target == system) return;
    // The top bit of word chooses between two codes, and its two lowest bits give 80, 120, 160 or
    // 200.
    add_entry(board, kWantedCode + (word >> 31), {1, target, value, (word & 3) * 40 + 80, word});
}

void attempt(Board& board, const Place& place, Remembered& remembered, RandomState& rng) {
    // Five bits index the 32 entries of the table, so a kind's share is the number of times it is
    // listed: passengers and parcels have 11 of 32, charity 1.
    switch (kPlaceKinds[rng.rotate_add_step() >> 27]) {
        case 0:  // a genuine goods dealer
            if ((board.flags & kGenuineGoods) != 0) return;
            board.flags |= kGenuineGoods;
            if (!goods_dealers(place)) return;
            // Takes its words from the place's own seed and makes no draw, so the genuine dealer
            // of a place is the same each time.
            add_entry(board, kGoodsCode, {0, 0, 0, rotl32(place.seed, 17), rotl32(place.seed, 17)});
            return;
        case 1: {  // a doubtful goods dealer
            if ((board.flags & kFakeGoods) != 0) return;
            // Drawn before the dealer test, so the generator moves on by the same step whether or
            // not an advert follows.
            const std::uint32_t t = rng.xor_step();
            if (!goods_dealers(place)) return;
            board.flags |= kFakeGoods;
            add_entry(board, kGoodsCode, {0xFFFFFFFFu, 0, 0, t, t});
            return;
        }
        case 2: {  // recruitment
            const std::uint8_t flag = place.allegiance == 2 ? kFederalMilitary
                                      : place.allegiance == 1 ? kImperialNavy
                                                              : 0;
            // Allegiances other than 1 and 2 don't recruit, and those two have one recruitment
            // advert at a time.
            if (flag == 0 || (board.flags & flag) != 0) return;
            board.flags |= flag;
            add_entry(board, flag == kFederalMilitary ? kFederalCode : kImperialCode, {});
            return;
        }
        case 3: seen_again(board, place, remembered, rng); return;
        case 4:
            rng.xor_step();
            wanted(board, place.sectors, place.system, rng, rng.b, 0);
            return;
        case 5: passengers_or_parcel(board, place, remembered, rng); return;
        case 6: commodity_wanted(board, place, rng); return;
        case 7: {  // charity
            const std::uint32_t t = rng.xor_step();
            add_entry(board, kCharityCode, {kFirstCharity + (t & 7), 0, 0, rng.b, t});
            return;
        }
        case 8: removal(board, place, rng); return;
        default: {  // crew looking for work
            rng.xor_step();
            const std::uint32_t w = rng.b;
            // Two bits of the word choose one of four consecutive crew codes; the word itself goes
            // along as the last argument.
            add_entry(board, kFirstCrewCode + ((w >> 16) & 3), {0, 0, 0, 0, w});
            return;
        }
    }
}

// Adverts are drawn before ships, and the ship groups in a fixed order. With population 5 there
// are 21 attempts, many of which may add nothing.
Board generate_place(const Place& place, Remembered& remembered, RandomState& rng) {
    Board board;
    const std::uint32_t attempts = saturating_add(saturating_mul(4, place.population), 1);
    for (std::uint32_t k = 0; k < attempts; ++k) attempt(board, place, remembered, rng);

    // Counts 1 to 4 give one round and 5 gives two. Zero is handled apart because the unsigned
    // subtraction would wrap.
    const std::uint32_t first = place.first_count == 0 ? 1 : 1 + (place.first_count - 1) / 4;
    for (std::uint32_t k = 0; k < first; ++k) ship_round(board, Group::First, place, rng);
    const std::uint32_t second = saturating_add(saturating_mul(3, place.second_count), 1);
    for (std::uint32_t k = 0; k < second; ++k) ship_round(board, Group::Second, place, rng);
    const std::uint32_t third = saturating_add(saturating_mul(3, place.third_count), 1);
    for (std::uint32_t k = 0; k < third; ++k) ship_round(board, Group::Third, place, rng);
    return board;
}

void daily_place(Board& board, const Place& place, Remembered& remembered, RandomState& rng) {
    // The chance grows by a seventh with each point of population; from 7 up an advert is always
    // redrawn.
    if (pick(rng.rotate_add_step(), 7) < place.population) {
        const auto count = static_cast<std::uint32_t>(board.entries.size());
        // On an empty board this gives 0, which fails the comparisons with count. The attempt
        // still runs and moves the generator, but its advert is not posted.
        const std::uint32_t index = pick(rng.rotate_add_step(), count);
        if (index < count) {
            // Has to come before the flags are copied to the fresh board, or the kind just removed
            // could not be drawn as its own successor.
            clear_flag_of(board, board.entries[index]);
            // The entry is blanked rather than erased, so the others keep their positions. It
            // stays blank if the attempt below yields nothing.
            board.entries[index] = Raw{.code = kEmptiedCode, .args = {}};
        }
        // The new entry is drawn on a board of its own that carries this board's flags.
        Board fresh;
        fresh.flags = board.flags;
        attempt(fresh, place, remembered, rng);
        board.flags = fresh.flags;
        if (index < count && !fresh.entries.empty()) board.entries[index] = fresh.entries.front();
    }
    // One of the first 14 ships may leave. With 5 in port a draw of 5 or more sells none, and
    // ships beyond the first 14 wait until they move up.
    const std::uint32_t sold = pick(rng.rotate_add_step(), 14);
    if (sold < board.ships.size()) board.ships.erase(board.ships.begin() + sold);
    // Passing this draw only earns a round, and ship_round can still bring no ship. The groups
    // come in the order second, third, first, which the draws depend on.
    if (pick(rng.rotate_add_step(), 9) < place.second_count) ship_round(board, Group::Second, place, rng);
    if (pick(rng.rotate_add_step(), 9) < place.third_count) ship_round(board, Group::Third, place, rng);
    if (pick(rng.rotate_add_step(), 27) < place.first_count) ship_round(board, Group::First, place, rng);
}

std::vector<Job> news(const Place& place, RandomState& rng, std::uint32_t count, std::uint32_t standing) {
    std::vector<Job> jobs;
    // A count of 2 gives 24 rounds. Both steps saturate, so a huge count can't wrap to a small
    // number of rounds.
    const std::uint32_t rounds = saturating_add(saturating_mul(8, count), 8);
    for (std::uint32_t k = 0; k < rounds; ++k) news_round(jobs, place, rng, standing);
    return jobs;
}

void news_round(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t standing) {
    // Of the 16 values, 0 to 7 give a common delivery, 8 to 11 the two better paid ones if the
    // standing is high enough, and 12 to 15 a rank job: 12 and 13 use row 0, 14 row 1 and 15 row
    // 2.
    const std::uint32_t t = rng.xor_step() & 15;
    if (t <= 7) {
        news_job(jobs, place, rng, 8, 39278);
    } else if (t <= 9) {
        if (standing > 16) news_job(jobs, place, rng, 4, 39286);
    } else if (t <= 11) {
        if (standing > 81) news_job(jobs, place, rng, 4, 39290);
    } else {
        rank_job(jobs, place, rng, standing, t <= 13 ? 0 : t - 13);
    }
}

void news_job(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t spread,
              std::uint32_t text_base) {
    // Drawn first but used last, to choose the text.
    const std::uint32_t s1 = rng.rotate_add_step();
    const std::uint32_t mode = pick(rng.rotate_add_step(), 3);
    const std::uint32_t target = neighbour(place.sectors, place.system, mode, rng);
    if (target == 0 || population_of(place, target) <= 2) return;
    rng.xor_step();
    const std::uint32_t word = rng.b;
    const std::uint32_t s = rng.rotate_add_step();
    // The limit is tested after the last draw, so a full list leaves the generator in the same
    // state as one with room.
    if (jobs.size() >= kMaxJobs) return;
    // Adds 0 to spread - 1 to the base. The reward below is computed from this id, so renumbering
    // the texts would change the pay.
    const std::uint32_t text = text_base + ((spread * (s1 >> 16)) >> 16);
    // 150, 550 or 750 + 50 x (draw + 2 x mode) for the three text bases.
    const std::uint32_t money = (text + 2 * mode) * 50 - 1'963'750u;
    // Puts the date 10 to 23 days after today.
    const std::uint32_t date = pick(s, 14) + place.day + 10;
    jobs.push_back(Job{.code = kDeliveryJob, .system = target, .date = date, .money = money, .text = text, .word = word});
}

void rank_job(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t standing, std::uint32_t row) {
    const StrikeRow& r = kStrikes[std::min<std::uint32_t>(row, 2)];
    // The standing must be above the threshold, not equal to it, and a refusal here costs no draw.
    if (standing <= r.threshold) return;
    const std::uint32_t mode = pick(rng.rotate_add_step(), 3);
    // The search starts from a fixed system of the allegiance, not from the place itself, so the
    // target can be far from here.
    const std::uint32_t start = kStrikeSearchStart[std::min<std::uint32_t>(place.allegiance, 5)];
    const std::uint32_t target = neighbour(place.sectors, start, mode, rng);
    if (target == 0 || population_of(place, target) < r.min_population) return;
    // Kept from before the xor steps; the job's word is this value rotated, while reward, text and
    // date use the two later ones.
    const std::uint32_t f = rng.a;
    const std::uint32_t t = rng.xor_step();
    const std::uint32_t word = rotl32(f, 13);
    const std::uint32_t o = rng.xor_step();
    if (jobs.size() >= kMaxJobs) return;
    // The low three bits of t choose reward and text together: 7 in the first row pays 10,000 with
    // text 39363. The date falls 14 to 77 days after today.
    jobs.push_back(Job{.code = r.code,
                       .system = target,
                       .date = (o & 63) + place.day + 14,
                       .money = r.rewards[t & 7],
                       .text = r.text_base + (t & 7),
                       .word = word});
}

void daily_jobs(std::vector<Job>& jobs, const Place& place, RandomState& rng, std::uint32_t count,
                std::uint32_t standing) {
    // On day 100 a job dated 103 is dropped and one dated 104 stays.
    const std::uint32_t keep_from = place.day + 4;
    std::erase_if(jobs, [&](const Job& j) { return j.date < keep_from; });
    const std::uint32_t rounds = saturating_add(saturating_mul(8, count), 8);
    // Three chances a day, each against a draw from 0 to 24. A count of 0 makes 8 rounds and
    // passes for 9 of the 25 values; from a count of 2 on every try passes.
    for (int k = 0; k < 3; ++k)
        if (rounds >= pick(rng.rotate_add_step(), 25)) news_round(jobs, place, rng, standing);
}

}  // namespace orv_core::bbs
