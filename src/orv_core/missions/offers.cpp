// Offers made from bulletin adverts, the checks that hide or refuse them, and the fixed
// texts of removal contracts.
#include "orv_core/missions/missions.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::missions {
namespace {

using bulletin::Var;

constexpr std::string_view kNoCabins = "You do not have enough cabin space available.";
constexpr std::string_view kRosterFull = "There's no room on your carriage roster.";
constexpr std::string_view kContractListFull = "There is no more room on your contract list";

// The low 32 bits of an Int, System or Seed; a save's 64-bit Int keeps only those.
std::uint32_t low_word(const Var& v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.number)); }

// Second and fifth are left to the caller because the two removal texts expect the target's name
// in different slots: the briefing in the fifth, the acceptance in the second.
bulletin::Vars removal_vars(const Offer& o, const Var& second, const Var& fifth) {
    return {Var::integer(o.reward), second, Var::system(o.destination), Var::seed(o.seed), fifth};
}

}  // namespace

// Builds an offer from a post and gives none when the advert is of another kind or its reward or
// destination can't be used. Odd values in the other vars don't reject it; they fall back to an
// empty cargo or to 0.
std::optional<Offer> offer(const bulletin::Post& post, const bulletin::World& world) {
    const bool passage = post.code == kPassengerAdvert || post.code == kParcelAdvert;
    const bool removal = post.code >= kFirstRemovalAdvert && post.code <= kLastRemovalAdvert;
    if (!passage && !removal) return std::nullopt;
    const Var& reward = post.vars[0];
    const Var& destination = post.vars[2];
    // The number is wider than the 32-bit reward it is copied into below, so the range check has
    // to come before that cast.
    if (reward.kind != Var::Kind::Int || reward.number < 1 ||
        reward.number > std::numeric_limits<std::uint32_t>::max() || destination.kind != Var::Kind::System)
        return std::nullopt;

    const Var& v1 = post.vars[1];
    const Var& v3 = post.vars[3];
    const Var& v4 = post.vars[4];
    Offer o;
    if (removal)
        o.kind = Kind::Assassination;
    else
        o.kind = v4.kind == Var::Kind::Int && (low_word(v4) & kParcelBit) != 0 ? Kind::Parcel : Kind::Passenger;
    // Removal adverts can carry the name in the fifth var; if that isn't text, the second is used
    // as for the other kinds.
    if (removal && v4.kind == Var::Kind::Text)
        o.cargo = v4.text;
    else if (v1.kind == Var::Kind::Text)
        o.cargo = v1.text;
    o.seed = v3.kind == Var::Kind::Text ? 0 : low_word(v3);
    // A fifth var that isn't an Int gives 0, which on a passenger advert means one passenger.
    o.basic_data = v4.kind == Var::Kind::Int ? low_word(v4) : 0;
    o.destination = destination.word();
    o.destination_name = world.system_name(o.destination);
    o.reward = static_cast<std::uint32_t>(reward.number);
    o.text = post.text;
    // The client's name is derived from the seed, so the same post gives the same name again.
    o.client = bulletin::named(world.names, 3, o.seed);
    o.days = kAdvertDays;
    o.code = post.code;
    o.side = 0;
    o.passengers = o.kind == Kind::Passenger ? static_cast<std::uint8_t>((o.basic_data & 7) + 1) : 0;
    return o;
}

// Recognises an offer already taken today. Nothing on a mission points back to its post, so equal
// day, kind, code, destination, reward and seed together stand for the same advert.
bool State::is_offer_known(const Offer& o, std::uint32_t day) const {
    return std::any_of(missions.begin(), missions.end(), [&](const Mission& m) {
        return m.accepted_day == day && m.kind == o.kind && m.code == o.code && m.destination == o.destination &&
               m.reward == o.reward && m.seed == o.seed;
    });
}

std::uint32_t State::passengers_aboard() const {
    std::uint32_t sum = 0;
    for (const Mission& m : missions)
        if (m.status == Status::Active) sum += m.passengers;
    return sum;
}

std::optional<std::string> State::cabin_refusal(const Offer& o, std::uint32_t cabins) const {
    const std::uint32_t aboard = passengers_aboard();
    // Stops at 0 when more passengers are aboard than there are cabins, where the subtraction
    // would wrap. With 6 cabins and 4 aboard, a party of 3 is refused; an offer with no passengers
    // passes even on a full ship.
    const std::uint32_t free = cabins > aboard ? cabins - aboard : 0;
    if (free >= o.passengers) return std::nullopt;
    return std::string(kNoCabins);
}

std::optional<std::string> State::roster_refusal() const {
    // Only active missions take up a place, so finished ones still in the list don't count against
    // the limit.
    const auto active =
        std::count_if(missions.begin(), missions.end(), [](const Mission& m) { return m.status == Status::Active; });
    if (static_cast<std::size_t>(active) >= kRosterLimit) return std::string(kRosterFull);
    return std::nullopt;
}

std::string assassination_description(const Offer& o, std::uint32_t origin, std::string_view origin_name) {
    return page_text(kRemovalBriefingText, removal_vars(o, Var::integer(0), Var::text_of(o.cargo)), origin, origin_name,
                     o.destination, o.destination_name);
}

std::string removal_accepted_text(const Offer& o, std::uint32_t origin, std::string_view origin_name) {
    return page_text(kRemovalAcceptedText, removal_vars(o, Var::text_of(o.cargo), Var::integer(o.basic_data)), origin,
                     origin_name, o.destination, o.destination_name);
}

std::string military_contract_full() {
    const auto text = bulletin::embedded(kContractListFullText);
    // The built-in sentence stands in when the embedded text isn't found, so the caller gets a
    // message either way.
    if (!text) return std::string(kContractListFull);
    const bulletin::Vars none = {Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0)};
    return bulletin::render_bytes(*text, none, bulletin::World{});
}

}  // namespace orv_core::missions
