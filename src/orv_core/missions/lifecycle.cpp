// What happens to the book of missions: acceptance, the day tick, settlement and expiry,
// kills and strikes, trimming, the queries of the live world and the script contracts.
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/missions/missions.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::missions {
namespace {

using bulletin::Var;

// Ceiling for mission ids: once take_id has handed out this value, next_id stays there instead of
// wrapping to 0.
constexpr std::uint32_t kMaxWord = std::numeric_limits<std::uint32_t>::max();

constexpr std::string_view kNoSuchMission = "No such mission.";
constexpr std::string_view kNotActive = "That mission is no longer active.";
constexpr std::string_view kNotThisSystem = "That mission is not for this system.";
constexpr std::string_view kNotForKill = "That contract is not paid for a kill.";
constexpr std::string_view kRosterFull = "There's no room on your carriage roster.";

// The points are the lowest score that holds the rank, and the row's index is the rank number kept
// in State::rank. Rows must stay in ascending order of points, because rank_for takes the last row
// reached.
struct RankRow {
    std::uint32_t points;
    std::string_view name;
};
constexpr RankRow kRanks[] = {
    {0, "Private"},   {1, "Corporal"},     {16, "Sergeant"},      {81, "Sergeant-Major"}, {256, "Major"},
    {729, "Colonel"}, {4096, "Lieutenant"}, {6561, "Lt. Commander"}, {14641, "Captain"},
};

// These kinds are not ended by arrival at the destination in tick, and their missed deadlines cost
// one reputation step there instead of going through expire.
bool is_kill_or_strike(Kind kind) { return kind == Kind::Assassination || kind == Kind::MilitaryStrike; }
bool is_military(Kind kind) { return kind == Kind::MilitaryDelivery || kind == Kind::MilitaryStrike; }

// Null when no mission has the id. The pointer goes into the vector, so it is stale after an
// append or a sweep; look the id up again instead of keeping it.
Mission* find(std::vector<Mission>& missions, std::uint32_t id) {
    const auto it = std::find_if(missions.begin(), missions.end(), [&](const Mission& m) { return m.id == id; });
    return it == missions.end() ? nullptr : &*it;
}

// The variables every mission page is made with.
bulletin::Vars standard_vars(const Mission& m) {
    return {Var::integer(m.reward), Var::integer(m.passengers), Var::system(m.destination), Var::seed(m.seed),
            Var::integer(m.basic_data)};
}

// Uses the names stored in the mission at acceptance, so the page reads the same whatever system
// the player is in now.
std::string mission_page(std::uint16_t id, const Mission& m, const bulletin::Vars& vars) {
    return page_text(id, vars, m.origin, m.origin_name, m.destination, m.destination_name);
}

// Settled missions stay in the list until they are cut, so the roster limit has to be tested on
// this count and not on the size of the list.
std::size_t active_count(const std::vector<Mission>& missions) {
    return static_cast<std::size_t>(
        std::count_if(missions.begin(), missions.end(), [](const Mission& m) { return m.status == Status::Active; }));
}

// Id 0 is not handed out: a next_id of 0 gives 1 and leaves 2 for the next mission.
std::uint32_t take_id(std::uint32_t& next_id) {
    const std::uint32_t id = next_id == 0 ? 1 : next_id;
    next_id = id == kMaxWord ? kMaxWord : id + 1;
    return id;
}

// Reputation moves one or two steps at a time within its bounds.
std::int32_t lowered(std::int32_t reputation, std::int32_t by) {
    // The subtraction is done in 64 bits so that it cannot overflow before the bound applies. One
    // step above kMinReputation, lowered by 2, gives kMinReputation.
    return static_cast<std::int32_t>(std::max<std::int64_t>(kMinReputation, std::int64_t{reputation} - by));
}
std::int32_t raised(std::int32_t reputation) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(kMaxReputation, std::int64_t{reputation} + 1));
}

// The missions list over its bound keeps its newest missions, whatever their status.
void cut_missions(std::vector<Mission>& missions) {
    // Missions are appended at the back, so erasing from the front drops the oldest. The list
    // falls to kKeptAfterCut, not merely to the bound, and the erase shifts the survivors, which
    // makes pointers, references and indexes into the list stale.
    if (missions.size() > kMaxMissions) missions.erase(missions.begin(), missions.end() - kKeptAfterCut);
}

}  // namespace

// Keeps the last row whose threshold is reached: 80 points give index 2 (Sergeant), 81 give index
// 3 (Sergeant-Major). Row 0 asks for 0 points, so there is a match for any score.
std::uint8_t rank_for(std::uint32_t points) {
    std::uint8_t rank = 0;
    for (std::uint8_t k = 0; k < std::size(kRanks); ++k)
        if (points >= kRanks[k].points) rank = k;
    return rank;
}

// A rank beyond the table is clamped to its last row, so 200 reads as index 8, "Captain".
std::string_view rank_name(std::uint8_t rank) { return kRanks[std::min<std::size_t>(rank, std::size(kRanks) - 1)].name; }

// Builds a small world for the expansion: the origin is the current system and the destination is
// the one known destination, which gives the text both names without the live world. An id with no
// built-in text yields a bracketed placeholder, not an error.
std::string page_text(std::uint16_t id, const bulletin::Vars& vars, std::uint32_t origin, std::string_view origin_name,
                      std::uint32_t destination, std::string_view destination_name) {
    const auto text = bulletin::embedded(id);
    if (!text) return format("[mission page {:#06x}]", id);
    bulletin::World world;
    world.name = std::string(origin_name);
    world.destinations.push_back({destination, std::string(destination_name), 0, 0});
    world.system = origin;
    return bulletin::render_bytes(*text, vars, world);
}

std::string Mission::row_text() const {
    std::string_view prefix;
    std::string_view verb = "Kill";
    // Side 1 takes the Imperial prefix and any other nonzero side the Federal one. A photograph
    // strike of side 1 reads "IMPERIAL NAVY: Film <cargo>, return to <origin>"; an assassination
    // keeps the verb "Kill" under the shorter prefix.
    if (kind == Kind::MilitaryStrike && side != 0) {
        const bool imperial = side == 1;
        if (code == kAssassinationCode) {
            prefix = imperial ? "IMP. NAVY: " : "FED. MIL.: ";
        } else if (code == kPhotographCode || code == kBombingCode) {
            prefix = imperial ? "IMPERIAL NAVY: " : "FED. MILITARY: ";
            verb = code == kPhotographCode ? "Film" : "Bomb";
        }
    }
    return format("{}{} {}, return to {}", prefix, verb, cargo, origin_name);
}

// Expands the acceptance page, with the cargo as second variable where standard_vars puts the
// passenger count, and leaves the roster check and all recording to accept_page.
Result<Accepted> State::accept(const Offer& offer, std::uint32_t day, std::uint32_t origin, std::string_view origin_name) {
    const std::uint16_t id = offer.kind == Kind::MilitaryStrike ? kRemovalAcceptedText : kAcceptedText;
    const bulletin::Vars vars = {Var::integer(offer.reward), Var::text_of(offer.cargo), Var::system(offer.destination),
                                 Var::seed(offer.seed), Var::integer(offer.basic_data)};
    std::string text = page_text(id, vars, origin, origin_name, offer.destination, offer.destination_name);
    return accept_page(offer, day, origin, origin_name, std::move(text));
}

Result<Accepted> State::accept_page(const Offer& offer, std::uint32_t day, std::uint32_t origin,
                                    std::string_view origin_name, std::string text) {
    // Tested before take_id, so a refused offer uses up no id and leaves the state unchanged.
    if (active_count(missions) >= kRosterLimit) return Error{std::string(kRosterFull)};
    Mission m;
    m.id = take_id(next_id);
    m.kind = offer.kind;
    m.code = offer.code;
    m.origin = origin;
    m.origin_name = std::string(origin_name);
    m.destination = offer.destination;
    m.destination_name = offer.destination_name;
    m.reward = offer.reward;
    m.accepted_day = day;
    // Saturates so that a deadline past the largest day number stays in the far future instead of
    // wrapping round to a day already gone.
    m.deadline_day = fixed::saturating_add(day, offer.days);
    m.passengers = offer.passengers;
    m.cargo = offer.cargo;
    m.seed = offer.seed;
    m.basic_data = offer.basic_data;
    m.client = offer.client;
    m.side = offer.side;
    missions.push_back(std::move(m));
    // The id is copied out before the sweeps, which may move the missions.
    const std::uint32_t id = missions.back().id;
    journal.push_back({day, EntryKind::Accepted, text});
    sweep();
    pages.push_back({PageKind::Message, day, text, true});
    sweep();
    return Accepted{std::move(text), id};
}

// Marks an active mission as overdue at most once. The mark is set even when no page is made: a
// mission with seed 0 or with kParcelBit set is noticed silently. In tick the mark sends the
// mission to expire and keeps it out of the arrivals.
void State::notice_overdue(std::size_t position, std::uint32_t day) {
    if (position >= missions.size()) return;
    Mission& m = missions[position];
    if (m.status != Status::Active || m.overdue_noticed) return;
    m.overdue_noticed = true;
    if (m.seed != 0 && (m.basic_data & kParcelBit) == 0) {
        pages.push_back({PageKind::Message, day, mission_page(kOverduePage, m, standard_vars(m)), true});
        sweep();
    }
}

// Ends an active mission without payment. It passes through notice_overdue first, so a mission not
// yet marked gets its notice page, if it is due one, ahead of the closing page.
Result<Outcome> State::expire(std::uint32_t id, std::uint32_t day, std::uint32_t system) {
    Mission* found = find(missions, id);
    if (found == nullptr) return Error{std::string(kNoSuchMission)};
    if (found->status != Status::Active) return Error{std::string(kNotActive)};
    notice_overdue(static_cast<std::size_t>(found - missions.data()), day);
    found = find(missions, id);  // the notice's sweep may have moved it
    if (found == nullptr) return Error{std::string(kNoSuchMission)};
    Mission& m = *found;
    // A mission with seed 0 and kParcelBit whose destination is the current system ends as Expired
    // at no cost. The others end as Failed and lose two steps of reputation.
    const bool late = m.seed == 0 && m.destination == system && (m.basic_data & kParcelBit) != 0;
    if (!late) reputation = lowered(reputation, 2);
    m.status = late ? Status::Expired : Status::Failed;
    m.settled_day = day;
    const std::string text = mission_page(late ? kLatePage : kFailedPage, m, standard_vars(m));
    // The status is copied and the text already made because the sweeps below may erase from the
    // missions list, after which m must not be used.
    const Status status = m.status;
    journal.push_back({day, late ? EntryKind::Expired : EntryKind::Failed, text});
    sweep();
    pages.push_back({PageKind::Message, day, text, true});
    sweep();
    // The sweeps trim from the front, so back() is still the page and the entry just added.
    return Outcome{pages.back(), journal.back(), id, 0, status};
}

// Closes an active mission in the system the player is in, with one of three results: too late, a
// client who cannot pay, or complete. The two error checks and the place check come before any
// change, so a refused call leaves the state as it was.
Result<Outcome> State::settle(std::uint32_t id, std::uint32_t day, std::uint32_t system) {
    Mission* found = find(missions, id);
    if (found == nullptr) return Error{std::string(kNoSuchMission)};
    Mission& m = *found;
    if (m.status != Status::Active) return Error{std::string(kNotActive)};
    // A mission marked by strike_done can be settled at its origin as well as at its destination;
    // without the mark the destination is required.
    const bool here = m.done ? (system == m.origin || system == m.destination) : system == m.destination;
    if (!here) return Error{std::string(kNotThisSystem)};

    const std::uint8_t rank_before = rank;
    std::uint32_t payment = 0;
    EntryKind entry_kind = EntryKind::Completed;
    std::string text;
    m.settled_day = day;
    // The deadline day itself still counts. With a deadline of 120, settling on day 120 goes on to
    // payment, while on day 121 it pays nothing and costs one step of reputation.
    if (m.deadline_day < day) {
        m.status = Status::Expired;
        reputation = lowered(reputation, 1);
        entry_kind = EntryKind::Expired;
        text = mission_page(kTooLatePage, m,
                            {Var::integer(0), Var::integer(0), Var::system(system), Var::seed(m.seed), Var::integer(0)});
    } else if ((m.basic_data & kPayerMask) == kCannotPay) {
        // The payment stays 0 and reputation is left alone, since the player did deliver.
        m.status = Status::Failed;
        entry_kind = EntryKind::Failed;
        text = mission_page(kCannotPayPage, m, standard_vars(m));
    } else {
        m.status = Status::Complete;
        // The sum is reported in the Outcome; no balance is changed here, so crediting it falls to
        // the caller.
        payment = m.reward;
        std::uint16_t page = kParcelDonePage;
        // Military work earns points and perhaps a rank, other work one step of reputation. The
        // two are kept apart: a military delivery does not raise reputation.
        if (is_military(m.kind)) {
            military_points = fixed::saturating_add(military_points, kMilitaryPoints);
            rank = rank_for(military_points);
            page = kDeliveryDonePage;
        } else {
            reputation = raised(reputation);
            if (m.kind == Kind::Passenger) page = m.passengers < 2 ? kPassengerThanksPage : kPassengersThanksPage;
        }
        text = mission_page(page, m, standard_vars(m));
    }
    // All that is needed after the sweeps is copied from m here, because they may erase or move
    // the mission it refers to.
    const Status status = m.status;
    // Compares with the rank saved on entry, so a message appears when a threshold is crossed,
    // such as going from 80 points to 81 or more, and not for each military mission.
    const bool promoted = status == Status::Complete && is_military(m.kind) && rank > rank_before;
    const std::uint32_t destination = m.destination;
    const std::string origin_name = m.origin_name, destination_name = m.destination_name;
    const std::uint32_t origin = m.origin;

    journal.push_back({day, entry_kind, text});
    sweep();
    pages.push_back({PageKind::Message, day, text, true});
    sweep();
    if (promoted) {
        const std::string promotion =
            page_text(kPromotionPage,
                      {Var::integer(0), Var::text_of(std::string(rank_name(rank))), Var::system(destination), Var::seed(0),
                       Var::integer(0)},
                      origin, origin_name, destination, destination_name);
        pages.push_back({PageKind::Rank, day, promotion, true});
        sweep();
        journal.push_back({day, EntryKind::Rank, promotion});
        sweep();
    }
    // After a promotion these are the rank page and rank entry, since they were added last. The
    // completion text is then found in pages and journal, not in the Outcome.
    return Outcome{pages.back(), journal.back(), id, payment, status};
}

// Works in phases: mark what is overdue, sort the active missions into lists of ids, then close
// them list by list. Ids are gathered instead of pointers because each closing sweeps the missions
// list. The outcomes come back in the order of the phases.
std::vector<Outcome> State::tick(std::uint32_t day, std::uint32_t system) {
    // Walks by index and reads the size afresh each time, because the sweep in notice_overdue may
    // erase from the list.
    for (std::size_t k = 0; k < missions.size(); ++k) {
        const Mission& m = missions[k];
        if (m.status == Status::Active && !is_kill_or_strike(m.kind) && m.deadline_day < day && !m.overdue_noticed)
            notice_overdue(k, day);
    }

    // A delivery with deadline 120 is marked on day 121 and expired in the same tick, even at its
    // destination. A done strike that is past its deadline and back at its origin enters two
    // lists; the deadline loop runs first, and settle then refuses it as no longer active.
    std::vector<std::uint32_t> overdue, past_deadline, arrived;
    for (const Mission& m : missions) {
        if (m.status != Status::Active) continue;
        if (m.overdue_noticed && !is_kill_or_strike(m.kind)) overdue.push_back(m.id);
        if (is_kill_or_strike(m.kind) && m.deadline_day < day) past_deadline.push_back(m.id);
        if (!m.overdue_noticed &&
            ((m.destination == system && !is_kill_or_strike(m.kind)) || (m.done && m.origin == system)))
            arrived.push_back(m.id);
    }

    std::vector<Outcome> outcomes;
    // A mission that expire refuses, for instance because an earlier sweep cut it, adds no
    // outcome.
    for (std::uint32_t id : overdue)
        if (auto o = expire(id, day, system)) outcomes.push_back(std::move(*o));
    for (std::uint32_t id : past_deadline) {
        // Looked up again, since closing the missions before it may have swept this one away.
        Mission* m = find(missions, id);
        if (m == nullptr || m->status != Status::Active) continue;
        m->status = Status::Expired;
        m->settled_day = day;
        reputation = lowered(reputation, 1);
        const std::string text = mission_page(kKillFailedPage, *m, standard_vars(*m));
        journal.push_back({day, EntryKind::Expired, text});
        sweep();
        pages.push_back({PageKind::Message, day, text, true});
        sweep();
        outcomes.push_back({pages.back(), journal.back(), id, 0, Status::Expired});
    }
    for (std::uint32_t id : arrived)
        if (auto o = settle(id, day, system)) outcomes.push_back(std::move(*o));
    return outcomes;
}

// Pays for a kill through settle, which still checks status, place and deadline. Photograph and
// bombing strikes, like unknown ids, are answered with kNotForKill.
Result<Outcome> State::target_destroyed(std::uint32_t target, std::uint32_t day, std::uint32_t system) {
    const auto it = std::find_if(missions.begin(), missions.end(), [&](const Mission& m) {
        return m.id == target &&
               (m.kind == Kind::Assassination || (m.kind == Kind::MilitaryStrike && m.code == kAssassinationCode));
    });
    if (it == missions.end()) return Error{std::string(kNotForKill)};
    return settle(target, day, system);
}

// Marks the mission done without paying. From then on bases_in leaves it out, and tick settles it
// once the player is at the origin. An unknown or inactive id gives nothing and changes nothing.
std::optional<std::string> State::strike_done(std::uint32_t id, std::uint32_t day) {
    const auto it = std::find_if(missions.begin(), missions.end(),
                                 [&](const Mission& m) { return m.id == id && m.status == Status::Active; });
    if (it == missions.end()) return std::nullopt;
    it->done = true;
    std::string text = format(it->code == kPhotographCode ? "Photographs taken. Return to {} by the deadline for payment."
                                                          : "Target destroyed. Return to {} by the deadline for payment.",
                              it->origin_name);
    // Only the journal gets the text; no page is added, and the caller receives the sentence to
    // show.
    journal.push_back({day, EntryKind::Accepted, text});
    sweep();
    return text;
}

// Keeps the three lists within their bounds by dropping the oldest from the front. It runs after
// each append to journal or pages in this file, and references into any of the lists must be taken
// again afterwards.
void State::sweep() {
    cut_missions(missions);
    if (journal.size() > kMaxEntries) journal.erase(journal.begin(), journal.end() - kMaxEntries);
    if (pages.size() > kMaxPages) pages.erase(pages.begin(), pages.end() - kMaxPages);
}

// Uses the same test of kind and code as target_destroyed, so the ids listed are those whose kill
// it will pass on to settle. The two must be changed together.
std::vector<std::uint32_t> State::targets_in(std::uint32_t system) const {
    std::vector<std::uint32_t> ids;
    for (const Mission& m : missions)
        if (m.status == Status::Active && m.destination == system &&
            (m.kind == Kind::Assassination || (m.kind == Kind::MilitaryStrike && m.code == kAssassinationCode)))
            ids.push_back(m.id);
    return ids;
}

std::vector<std::pair<std::uint32_t, std::uint16_t>> State::bases_in(std::uint32_t system) const {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> bases;
    // Bases already photographed or bombed are left out through the done mark, though their
    // missions stay active until settled.
    for (const Mission& m : missions)
        if (m.status == Status::Active && !m.done && m.kind == Kind::MilitaryStrike && m.destination == system &&
            (m.code == kPhotographCode || m.code == kBombingCode))
            bases.emplace_back(m.id, m.code);
    return bases;
}

// Takes an id one above the largest among active kill and strike missions and script contracts, so
// that the two sorts can share one number space. With missions 4 and 9 and contract 12 the result
// is 13; with none it is 1.
std::int32_t State::add_script_contract(std::uint32_t system) {
    std::vector<std::int64_t> ids;
    for (const Mission& m : missions)
        if (m.status == Status::Active && is_kill_or_strike(m.kind)) ids.push_back(m.id);
    for (const ScriptContract& c : script_contracts) ids.push_back(c.id);
    // Active kill and strike missions count towards this limit too, not just the script contracts.
    if (ids.size() >= kMaxScriptContracts) return -1;
    const std::int64_t largest = ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
    const std::int64_t id = largest <= 0 ? 1 : std::min<std::int64_t>(largest + 1, std::numeric_limits<std::int32_t>::max());
    script_contracts.push_back({static_cast<std::int32_t>(id), system});
    return static_cast<std::int32_t>(id);
}

void State::remove_script_contract(std::uint32_t id) {
    // Compared in 64 bits so that a negative stored id cannot match a large unsigned one: -1 is
    // not 4294967295. An unknown id removes nothing.
    std::erase_if(script_contracts, [&](const ScriptContract& c) { return static_cast<std::int64_t>(c.id) == id; });
}

// Adds a delivery straight to the list, without the roster limit that accept_page applies. Cargo,
// client and side keep their defaults.
std::uint32_t State::add_script_delivery(std::uint32_t basic_data, std::uint32_t reward, std::uint32_t destination,
                                         std::string destination_name, std::uint32_t deadline_day, std::uint32_t seed,
                                         std::uint32_t accepted_day, std::uint32_t origin, std::string origin_name) {
    Mission m;
    m.id = take_id(next_id);
    // The low three bits choose the kind: 0 is a parcel with no passengers, any other value is a
    // passenger mission for one more than the value, so 3 means four passengers and 7 means eight.
    const std::uint32_t low = basic_data & 7;
    m.kind = low == 0 ? Kind::Parcel : Kind::Passenger;
    m.passengers = low == 0 ? 0 : static_cast<std::uint8_t>(low + 1);
    m.origin = origin;
    m.origin_name = std::move(origin_name);
    m.destination = destination;
    m.destination_name = std::move(destination_name);
    m.reward = reward;
    m.accepted_day = accepted_day;
    m.deadline_day = deadline_day;
    m.seed = seed;
    m.basic_data = basic_data;
    const std::uint32_t id = m.id;
    missions.push_back(std::move(m));
    // The script's delivery takes no log entry or page, but the list is cut as after any
    // append, so that a saved state never holds more missions than a loaded one may.
    cut_missions(missions);
    return id;
}

}  // namespace orv_core::missions
