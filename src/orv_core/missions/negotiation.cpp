/*
 * Carries the talk between a player and an advert's client from the first page to the deal. A
 * Negotiation is made by open; codes and rows list the replies, and respond answers one and may
 * change the offer, the reward or the flags. The acceptance methods read that state without
 * changing it, so they belong after the last reply. Texts are expanded over the offer as it
 * stands, so a reply that moves the seed or basic_data also alters the pages shown later.
 */
#include "orv_core/missions/negotiation.hpp"

#include "orv_core/fixed/saturating.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <iterator>

namespace orv_core::missions {
namespace {

using bulletin::Var;

struct PermitRow {
    std::uint32_t system;
    std::uint8_t permit;
};
constexpr PermitRow kPermits[] = {
    {0x0AA4971A, 15},
    {0x0AA4B718, 14},
    {0x16A49718, 13},
};

// Message ids of the client's pages and answers.
constexpr std::uint16_t kIntroPage = 39197;
constexpr std::uint16_t kRefusalPage = 39198;
constexpr std::uint16_t kHowManyAnswer = 39200;
constexpr std::uint16_t kAllICanPay = 39201;
constexpr std::uint16_t kCannotPayNow = 39202;
constexpr std::uint16_t kHalfAgreed = 39203;
constexpr std::uint16_t kAllAgreed = 39204;
constexpr std::uint16_t kFoolAnswer = 39205;
constexpr std::uint16_t kAlreadyAgreed = 39206;
constexpr std::uint16_t kRaisedAnswer = 39207;
constexpr std::uint16_t kNoAdvancePage = 39210;
constexpr std::uint16_t kHalfPaidPage = 39211;
constexpr std::uint16_t kAllPaidPage = 39212;
constexpr std::uint16_t kNoPermitAnswer = 39215;
constexpr std::uint16_t kPermitAnswer = 39216;
constexpr std::uint16_t kReasonAnswers = 39294;   // + bits 9..13 of basic_data
constexpr std::uint16_t kTroubleAnswers = 39326;  // + bits 9..12 of basic_data

constexpr std::uint16_t kFirstReply = 38963;
constexpr std::uint16_t kLastReply = 38975;

// Adverts and pages share this order, and offer() reads a post's vars in the same one: reward,
// cargo, destination, seed, basic_data. The amount is passed in because the first slot can also
// hold a passenger count or an advance.
bulletin::Vars page_vars(const Offer& o, std::uint32_t amount) {
    return {Var::integer(amount), Var::text_of(o.cargo), Var::system(o.destination), Var::seed(o.seed),
            Var::integer(o.basic_data)};
}

std::string client_page(const Offer& o, std::uint16_t id, std::uint32_t amount, std::uint32_t origin,
                        std::string_view origin_name) {
    std::string text = page_text(id, page_vars(o, amount), origin, origin_name, o.destination, o.destination_name);
    // An offer without a usable client name skips the replacement, since there would be nothing to
    // put in place of the unknown names.
    if (!o.client.empty() && o.client != "???") text = bulletin::replaced_unknown_names(std::move(text), o.client);
    return text;
}

// The money-now roll on the advert's generator (basic_data first, seed second): k = n less
// the reputation; k of 0 or less succeeds without a step; otherwise one rotate-and-add
// step, and the roll fails when the new basic_data's low half times k exceeds 0xFFFF.
bool money_roll(Offer& o, std::int64_t n, std::int32_t reputation) {
    // For all the money n is 10, so a reputation of 8 gives k = 2, and the roll succeeds while the
    // new low half is at most 0x7FFF. Subtracting in 64 bits keeps an extreme reputation from
    // overflowing.
    const std::int64_t k = n - reputation;
    if (k <= 0) return true;
    RandomState words{o.basic_data, o.seed};
    words.rotate_add_step();
    // The stepped words are kept after a failed roll too, so asking again draws a new number. The
    // step also changes the bits that later give the passenger count and pick the answers.
    o.basic_data = words.a;
    o.seed = words.b;
    return std::uint64_t{o.basic_data & 0xFFFF} * static_cast<std::uint64_t>(k) <= 0xFFFF;
}

}  // namespace

std::optional<std::uint8_t> permit_for(std::uint32_t system) {
    const auto row =
        std::find_if(std::begin(kPermits), std::end(kPermits), [&](const PermitRow& r) { return r.system == system; });
    if (row == std::end(kPermits)) return std::nullopt;
    return row->permit;
}

Negotiation Negotiation::open(Offer offer, std::uint64_t post, bool closed) {
    Negotiation n;
    // From here on the negotiated sum lives in n.reward. The offer keeps the advertised one, and
    // acceptance writes what is still due into its own copy.
    n.reward = offer.reward;
    n.offer = std::move(offer);
    n.post = post;
    n.closed = closed;
    return n;
}

std::string Negotiation::intro(std::uint32_t origin, std::string_view origin_name) const {
    return page(kIntroPage, reward, origin, origin_name);
}

std::string Negotiation::refusal(std::uint32_t origin, std::string_view origin_name) const {
    return page(kRefusalPage, reward, origin, origin_name);
}

std::string Negotiation::page(std::uint16_t id, std::uint32_t amount, std::uint32_t origin,
                              std::string_view origin_name) const {
    return client_page(offer, id, amount, origin, origin_name);
}

std::string Negotiation::advert(std::uint32_t origin, std::string_view origin_name) const {
    const auto bytes = bulletin::advert_template(offer.code);
    // Without a template for this code the advert is empty, and answer then begins with its blank.
    if (!bytes) return {};
    bulletin::World world;
    world.name = std::string(origin_name);
    world.system = origin;
    // The world knows just the origin and this one destination, the two systems the advert can
    // name.
    world.destinations.push_back({offer.destination, offer.destination_name, 0, 0});
    return bulletin::render_bytes(*bytes, page_vars(offer, reward), world);
}

std::string Negotiation::answer(std::uint16_t id, std::uint32_t amount, std::uint32_t origin,
                                std::string_view origin_name) const {
    return advert(origin, origin_name) + " " + page(id, amount, origin, origin_name);
}

std::vector<std::uint16_t> Negotiation::codes() const {
    // A closed negotiation can still be opened, but leaves the player nothing except hanging up.
    if (closed) return {kReplyHangUp};
    std::vector<std::uint16_t> ids;
    // The range holds 13 consecutive ids. Those without a case in respond reach its default branch
    // and end the talk.
    for (std::uint16_t id = kFirstReply; id <= kLastReply; ++id) {
        // A parcel has no passengers to count.
        if (id == kReplyHowMany && (offer.basic_data & kParcelBit) != 0) continue;
        ids.push_back(id);
    }
    return ids;
}

std::vector<ReplyRow> Negotiation::rows(std::uint32_t origin, std::string_view origin_name) const {
    std::vector<ReplyRow> out;
    // A reply id is also the message id of its line, so page expands it just like a client's page.
    for (const std::uint16_t id : codes()) out.push_back({page(id, reward, origin, origin_name), id});
    return out;
}

Reply Negotiation::respond(std::uint16_t id, std::int32_t reputation, std::uint32_t origin,
                           std::string_view origin_name) {
    // Reads the offer at the moment of the call, so a case has to change the seed before it calls
    // this.
    auto says = [&](std::uint16_t message, std::uint32_t amount) {
        return Reply{Reply::Kind::Answer, answer(message, amount, origin, origin_name)};
    };
    switch (id) {
        case kReplyAgreed: return {Reply::Kind::Accept, {}};
        case kReplyHowMany: return says(kHowManyAnswer, (offer.basic_data & 7) + 1);
        case kReplyWhyMoney:
            // The seed moves first, wrapping below zero, so that this answer is expanded with the
            // new one. With basic_data 0x0600, bits 9 to 13 give 3 and the message is 39297.
            offer.seed = fixed::wrapping_sub(offer.seed, 0x1234u);
            return says(static_cast<std::uint16_t>(kReasonAnswers + ((offer.basic_data >> 9) & 31)), reward);
        case kReplyProblems:
            offer.seed = fixed::wrapping_sub(offer.seed, 0x1234u);
            // Four bits here against five above: the reasons take 39294 to 39325, and these 16
            // messages follow directly from 39326.
            return says(static_cast<std::uint16_t>(kTroubleAnswers + ((offer.basic_data >> 9) & 15)), reward);
        // Gives the page alone, without the advert that says puts in front.
        case kReplyRepeat: return {Reply::Kind::Repeat, page(kIntroPage, reward, origin, origin_name)};
        case kReplyPermit:
            // The flag is set only for a system with a permit row; acceptance looks up the number
            // again from the same destination.
            if (!permit_for(offer.destination)) return says(kNoPermitAnswer, reward);
            flags |= kPermitPromised;
            return says(kPermitAnswer, reward);
        case kReplyMoreMoney:
            if (reputation < kMaxReputation) return says(kAllICanPay, reward);
            if ((flags & kRewardRaised) != 0) return says(kAlreadyAgreed, reward);
            flags |= kRewardRaised;
            // A tenth is rounded down, so 1,005 becomes 1,105 and a reward below 10 stays the
            // same. The sum stops at the type's maximum instead of wrapping.
            reward = fixed::saturating_add(reward, reward / 10);
            return says(kRaisedAnswer, reward);
        case kReplyHalfNow:
        case kReplyAllNow: {
            const bool all = id == kReplyAllNow;
            if ((offer.basic_data & kPayerMask) == kCannotPay) return says(kCannotPayNow, reward);
            // One advance per talk: after half has been agreed, asking for all gets this answer
            // without another roll.
            if ((flags & kAdvanceAgreed) != 0) return says(kAlreadyAgreed, reward);
            if (!money_roll(offer, all ? 10 : 2, reputation)) return says(kFoolAnswer, reward);
            // Full payment sets both flags, because acceptance looks at kPaidInFull only when
            // kAdvanceAgreed is set.
            flags |= all ? kAdvanceAgreed | kPaidInFull : kAdvanceAgreed;
            return says(all ? kAllAgreed : kHalfAgreed, reward);
        }
        default: return {Reply::Kind::HangUp, {}};
    }
}

Deal Negotiation::acceptance() const {
    Deal deal;
    deal.offer = offer;
    std::uint32_t due = reward;
    if ((flags & kAdvanceAgreed) != 0) {
        if ((flags & kPaidInFull) != 0) {
            deal.advance = reward;
            due = 0;
        } else {
            // Both parts round down, so 1,001 gives 500 now and 500 on arrival. The reward is the
            // one at the end of the talk, so a raise agreed after the advance counts too.
            deal.advance = reward / 2;
            due = reward / 2;
        }
    }
    deal.offer.reward = due;
    // A money roll may have stepped basic_data, so the count can reach 8 (kMaxPassengers).
    deal.offer.passengers = offer.kind == Kind::Passenger ? static_cast<std::uint8_t>((offer.basic_data & 7) + 1) : 0;
    if ((flags & kPermitPromised) != 0) deal.permit = permit_for(offer.destination);
    return deal;
}

std::string Negotiation::acceptance_text(std::uint32_t origin, std::string_view origin_name) const {
    const Deal deal = acceptance();
    if ((flags & kAdvanceAgreed) == 0) return client_page(deal.offer, kNoAdvancePage, reward, origin, origin_name);
    // Nothing is left to pay on arrival, hence the amount 0; the half-paid page below shows the
    // advance instead.
    if ((flags & kPaidInFull) != 0) return client_page(deal.offer, kAllPaidPage, 0, origin, origin_name);
    return client_page(deal.offer, kHalfPaidPage, deal.advance, origin, origin_name);
}

std::string Negotiation::acceptance_line(std::uint32_t origin, std::string_view origin_name) const {
    return advert(origin, origin_name) + " " + acceptance_text(origin, origin_name);
}

}  // namespace orv_core::missions
