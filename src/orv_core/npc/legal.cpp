/*
 * Keeps the player's fines and navy ranks. An offence is looked up in a table and added to the
 * slot of one allegiance, and the returned notice carries the text to show. The first shot inside
 * a station's zone goes through the same path as any other offence. Awards change a points total
 * and report only a change of rank. Fines, offence points and counts saturate, so a long career
 * cannot wrap back to a small debt.
 */
#include "orv_core/npc/legal.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/npc/offence.hpp"
#include "orv_core/world/status.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::npc {

namespace {

constexpr std::uint32_t kSaturated = std::numeric_limits<std::uint32_t>::max();

// Adds in 64 bits and then caps, so the sum of two 32-bit values cannot wrap.
std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, kSaturated));
}

using json::member;

const auto kLegalMembers = json::Members{
    "Legal",
    member("wanted", &Legal::wanted),
    member("alert", &Legal::alert),
    member("chase", &Legal::chase, json::Presence::Defaulted),
    member("illegal_fire", &Legal::illegal_fire),
    member("offences", &Legal::offences),
    member("fines", &Legal::fines),
    member("records", &Legal::records),
    member("points", &Legal::points, json::Presence::Defaulted),
};

const auto kCareerMembers = json::Members{
    "Career",
    member("federal", &Career::federal),
    member("imperial", &Career::imperial),
    member("ostrel", &Career::ostrel),
    member("medals", &Career::medals),
};

// Changes the points in place; an empty result means the rank is the same, not that nothing was
// added.
std::optional<RankChange> award(std::uint32_t& points, std::int32_t change) {
    const std::uint32_t old_index = status::military_rank_index(points);
    std::uint32_t next;
    if (change < 0) {
        // Negating in unsigned arithmetic also handles the lowest int32, whose positive value does
        // not fit the signed type. A loss greater than the points leaves 0.
        const std::uint32_t loss = 0u - static_cast<std::uint32_t>(change);
        next = loss > points ? 0 : points - loss;
    } else {
        next = saturating_add(points, static_cast<std::uint32_t>(change));
    }
    points = std::min(next, Career::kMaxPoints);
    const std::uint32_t new_index = status::military_rank_index(next);  // before the cap
    if (new_index == old_index) return std::nullopt;
    return RankChange{old_index, new_index};
}

}  // namespace

// Both refusals come before the first write, so a refused offence leaves no trace.
std::optional<FineNotice> Legal::record(std::uint32_t offence, std::optional<std::uint32_t> allegiance) {
    if (offence >= kOffences.size()) return std::nullopt;
    const Offence& o = kOffences[offence];
    if (!allegiance && !o.without_allegiance) return std::nullopt;
    // Allegiance 7 shares slot 1, and an offence without an allegiance lands in slot 0 together
    // with allegiance 0.
    const std::size_t slot = allegiance ? *allegiance % kAllegiances : 0;

    // Read before the fine is added, because both the repeat flag and the wording depend on
    // whether something was already owed.
    const std::uint32_t before = fines[slot];
    // The table holds whole credits and the record tenths: a fine of 50 adds 500.
    const std::uint32_t tenths = saturating_add(0, std::uint64_t{o.fine} * 10);
    fines[slot] = saturating_add(fines[slot], tenths);
    points[slot] = saturating_add(points[slot], o.points);
    records[slot] |= 1u << offence;
    if (o.wanted) wanted = true;
    offences = saturating_add(offences, 1);

    FineNotice notice;
    notice.fine = o.fine;
    notice.fine_tenths = tenths;
    notice.repeat = before != 0;
    if (o.message)
        notice.message = before == 0 ? format("{} is not permitted here. Pay a ${} fine.", o.name, o.fine)
                                     : format("{} can't be tolerated. Pay an extra ${} fine.", o.name, o.fine);
    return notice;
}

std::optional<FineNotice> Legal::player_fired(bool in_station_zone, std::uint32_t allegiance) {
    if (illegal_fire) return std::nullopt;
    // Set before the zone test, so a first shot in open space uses up the check and a later shot
    // inside a zone is not recorded until the flag is cleared.
    illegal_fire = true;
    if (!in_station_zone) return std::nullopt;
    return record(kUnlawfulDischarge, allegiance);
}

std::uint32_t Legal::owed(std::optional<std::uint32_t> allegiance) const {
    if (!allegiance) return 0;
    return fines[*allegiance % kAllegiances];
}

void Legal::write_json(json::Writer& out) const { kLegalMembers.write(out, *this); }

Result<Legal> Legal::read_json(json::Reader& in) {
    // Starts from the defaults, which is what `chase` and `points` keep when an older save lacks
    // them.
    Legal legal;
    ORV_TRY_VOID(kLegalMembers.read(in, legal));
    return legal;
}

std::string_view Career::federal_rank() const {
    const auto titles = status::federal_ranks();
    // Stops at the last title because the index can run one past the federal list.
    return titles[std::min<std::size_t>(status::military_rank_index(federal), titles.size() - 1)];
}

std::string_view Career::imperial_title() const {
    // Indexed without a cap, so the imperial list must hold a title for every index that
    // military_rank_index can return.
    return status::imperial_titles()[status::military_rank_index(imperial)];
}

std::optional<RankChange> Career::award_federal(std::int32_t change) { return award(federal, change); }
std::optional<RankChange> Career::award_imperial(std::int32_t change) { return award(imperial, change); }

void Career::write_json(json::Writer& out) const { kCareerMembers.write(out, *this); }

Result<Career> Career::read_json(json::Reader& in) {
    Career career;
    ORV_TRY_VOID(kCareerMembers.read(in, career));
    return career;
}

}  // namespace orv_core::npc
