/*
 * Draws the military offers of a station and runs the conversation about one of them. The two
 * offer functions walk a table of rows, skip those the player's points do not open, and draw the
 * rest from the shared generator, so the order and number of draws decide what later offers look
 * like. A Briefing then holds one offer: its rows are the replies open to the player, and respond
 * turns a chosen reply into a new page or a signal for the caller, which does the accepting or
 * leaving itself. Texts come from the built-in table, and each helper here has its own answer for
 * a missing one.
 */
#include "orv_core/missions/military.hpp"

#include "orv_core/base/latin1.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/world/names.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orv_core::missions {
namespace {

using bulletin::Var;

// The spread is the number of consecutive cargo texts starting at cargo_texts: the first row
// covers 39278 to 39285, just short of the second row's 39286. Raising a spread would run into the
// next row's texts.
struct DeliveryRow {
    std::uint32_t spread;
    std::uint32_t base_reward;
    std::uint16_t cargo_texts;
    std::optional<std::uint32_t> needs_above;  // military points; none: always open
    std::uint32_t basic_data;
};
constexpr DeliveryRow kDeliveryRows[] = {
    {8, 150, 39278, std::nullopt, 0x2000},
    {4, 550, 39286, 16, 0x2100},
    {4, 750, 39290, 81, 0x2200},
};

// One draw of 0 to 7 picks both the reward and the target text, so each row needs eight
// consecutive texts to go with its eight rewards.
struct StrikeRow {
    std::uint32_t needs_above;
    std::uint32_t min_population;
    std::uint16_t code;
    std::uint16_t target_texts;
    std::array<std::uint32_t, 8> rewards;
};
constexpr StrikeRow kStrikeRows[] = {
    {256, 3, kAssassinationCode, 39356, {4000, 4500, 5000, 5500, 6000, 7000, 8000, 10000}},
    {625, 3, kPhotographCode, 39270, {10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000}},
    {1296, 1, kBombingCode, 39270, {15000, 16000, 17000, 18000, 19000, 20000, 22000, 25000}},
};

// Puts the given replies first, then the seven shared questions, and the way back last. The order
// is the order of the rows on screen.
std::vector<std::uint16_t> with_common(std::initializer_list<std::uint16_t> head) {
    std::vector<std::uint16_t> ids(head);
    for (std::uint16_t id = 39001; id <= 39007; ++id) ids.push_back(id);
    ids.push_back(kBriefingBack);
    return ids;
}

constexpr std::uint16_t kRefusalText = 39365;
constexpr std::string_view kRefusalSentence =
    "Hello. Thanks for contacting us, but we want someone with a higher Ostrel Federation combat rating.";
constexpr std::uint16_t kBombingRefusalText = 39160;
constexpr std::string_view kBombingRefusalSentence = "You have no empty missile positions.";

bulletin::Vars zero_vars() {
    return {Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0)};
}

// A built-in text expanded, or the bracketed id when the table has none.
std::string built_in_or_bracketed(std::uint16_t id, const bulletin::Vars& vars, const bulletin::World& world) {
    const auto bytes = bulletin::embedded(id);
    if (!bytes) return bulletin::bracketed(id);
    return bulletin::render_bytes(*bytes, vars, world);
}

// Used for the body of an offer, where a missing text leaves the body blank instead of showing its
// id.
std::string built_in_or_empty(std::uint16_t id, const bulletin::Vars& vars, const bulletin::World& world) {
    const auto bytes = bulletin::embedded(id);
    if (!bytes) return {};
    return bulletin::render_bytes(*bytes, vars, world);
}

// For refusals, which must say something even when the table lacks the text; the fallback is
// returned as it stands, without expansion.
std::string built_in_or(std::uint16_t id, std::string_view fallback) {
    const auto bytes = bulletin::embedded(id);
    if (!bytes) return std::string(fallback);
    return bulletin::render_bytes(*bytes, zero_vars(), bulletin::World{});
}

bool is_removal(std::uint16_t code) { return code >= kFirstRemovalAdvert && code <= kLastRemovalAdvert; }

// The deadline day of an offer made today.
std::uint32_t deadline(std::uint32_t day, std::uint32_t days) { return fixed::saturating_add(day, days); }

}  // namespace

// Makes at most one offer per row. For an open row the draws run in a fixed order: cargo,
// destination, reward, days, seed. Moving one changes all that follow from the same generator
// state.
std::vector<Offer> military_offers(RandomState& generator, const bulletin::World& world, std::uint32_t day,
                                   std::uint32_t military_points) {
    std::vector<Offer> out;
    for (const DeliveryRow& row : kDeliveryRows) {
        // The score must be above the threshold: 16 points leave the second row closed and 17 open
        // it. A closed row is skipped before it draws anything.
        if (row.needs_above && military_points <= *row.needs_above) continue;
        const std::uint32_t s1 = generator.rotate_add_step();
        // Scales the upper 16 bits of the draw to 0..spread-1 without a division. With 49152 and a
        // spread of 8 the product is 393216, which shifted by 16 gives 6.
        const std::uint32_t j = static_cast<std::uint32_t>((std::uint64_t{row.spread} * (s1 >> 16)) >> 16);
        const auto destination = world.neighbour(generator, 3);
        // The cargo draw has been spent by now, so a row without a destination still moves the
        // generator on.
        if (!destination) continue;
        const std::uint32_t s2 = generator.rotate_add_step();
        // The cargo index adds 50 a step and the top two bits of the second draw add 0 to 300. In
        // the first row an index of 6 and top bits of 2 give 150 + 300 + 200 = 650.
        const std::uint32_t reward =
            fixed::saturating_add(fixed::saturating_add(row.base_reward, 50 * j), 100 * (s2 >> 30));
        // The top six bits give 0 to 63, so an offer runs for 14 to 77 days.
        const std::uint32_t days = 14 + (generator.rotate_add_step() >> 26);
        const std::uint32_t seed = generator.rotate_add_step() >> 16;
        // Made before the offer's text, which takes the finished cargo string as its fifth
        // variable.
        const std::string cargo =
            built_in_or_bracketed(static_cast<std::uint16_t>(row.cargo_texts + j),
                                  {Var::integer(0), Var::integer(0), Var::system(destination->code), Var::seed(seed),
                                   Var::integer(0)},
                                  world);
        Offer o;
        o.destination = destination->code;
        o.destination_name = destination->name;
        o.cargo = cargo;
        o.text = built_in_or_empty(kDeliveryCode,
                                   {Var::integer(reward), Var::integer(deadline(day, days)),
                                    Var::system(destination->code), Var::seed(seed), Var::text_of(cargo)},
                                   world);
        o.reward = reward;
        o.seed = seed;
        o.basic_data = row.basic_data;
        o.days = days;
        o.code = kDeliveryCode;
        o.kind = Kind::MilitaryDelivery;
        out.push_back(std::move(o));
    }
    return out;
}

// Works like military_offers, but picks the target from the candidates passed in instead of asking
// the world for a neighbour.
std::vector<Offer> military_strike_offers(RandomState& generator, const bulletin::World& world,
                                          const std::vector<bulletin::Destination>& candidates, std::uint32_t day,
                                          std::uint32_t military_points) {
    // The texts name the target system, which the station's own destinations need not
    // hold: they are expanded in a world that knows the candidates.
    bulletin::World target_world = world;
    target_world.destinations = candidates;
    std::vector<Offer> out;
    for (const StrikeRow& row : kStrikeRows) {
        // Again strictly above: 256 points open nothing, 257 the first row, and 1297 all three.
        if (military_points <= row.needs_above) continue;
        std::vector<const bulletin::Destination*> open;
        // The current system is not a target, nor is one below the row's population. The pointers
        // refer to the caller's list, so it must not change during the call.
        for (const bulletin::Destination& d : candidates)
            if (d.code != world.system && d.population >= row.min_population) open.push_back(&d);
        // Tested before the first draw, so a row without targets leaves the generator untouched.
        if (open.empty()) continue;
        const std::uint32_t s1 = generator.rotate_add_step();
        // The same scaling as for cargo, in 64 bits so that a long list cannot overflow it. With
        // five targets and upper bits of 32768 the product is 163840, giving index 2, the third
        // target.
        const bulletin::Destination& target = *open[((s1 >> 16) * std::uint64_t{open.size()}) >> 16];
        // The top three bits give 0 to 7. In the first row a 2 means a reward of 5000 and target
        // text 39358.
        const std::uint32_t j = generator.rotate_add_step() >> 29;
        const std::uint32_t reward = row.rewards[j];
        const std::uint32_t days = 14 + (generator.rotate_add_step() >> 26);
        const std::uint32_t seed = generator.rotate_add_step() >> 16;
        const std::string cargo = built_in_or_bracketed(
            static_cast<std::uint16_t>(row.target_texts + j),
            {Var::integer(0), Var::integer(0), Var::system(target.code), Var::seed(seed), Var::integer(0)},
            target_world);
        Offer o;
        o.destination = target.code;
        o.destination_name = target.name;
        o.cargo = cargo;
        o.text = built_in_or_empty(row.code,
                                   {Var::integer(reward), Var::integer(deadline(day, days)), Var::system(target.code),
                                    Var::seed(seed), Var::text_of(cargo)},
                                   target_world);
        o.reward = reward;
        o.seed = seed;
        o.basic_data = kParcelBit;
        o.days = days;
        o.code = row.code;
        o.kind = Kind::MilitaryStrike;
        // Carried into the mission on acceptance, where row_text picks the Imperial or Federal
        // prefix from it; 0 gives no prefix.
        o.side = static_cast<std::uint8_t>(world.side);
        out.push_back(std::move(o));
    }
    return out;
}

// Empty when there is no name generator or it yields no name. The generated bytes are Latin-1 and
// are turned into UTF-8 for the texts.
std::string registration_name(const names::Names* names, std::uint32_t seed) {
    if (names == nullptr) return {};
    const auto name = names->generate(18, seed);
    if (!name) return {};
    return text::latin1_to_utf8(*name);
}

std::vector<std::uint16_t> briefing_codes(std::uint16_t code) {
    switch (code) {
        case kDeliveryCode: return with_common({kBriefingAgreed});
        case kPhotographCode: return with_common({kBriefingAgreed, 39014, 39013});
        case kBombingCode: return with_common({kBriefingAgreed, 39015, 39016, 39013});
        case kAssassinationCode: return with_common({kBriefingTakeContract, 39010, 39011, 39012});
        default:
            // Removal contracts get no shared questions, and both of their last two replies hang
            // up. Any other unknown code gives an empty list, and so a briefing without rows.
            if (is_removal(code)) return {kBriefingTakeContract, 39010, 39011, 39012, 38974, 38975};
            return {};
    }
}

std::int32_t removal_score_needed(std::uint32_t seed) {
    // Bits 2 to 17 of the seed are read as a signed 16-bit number, so the result runs from -28672
    // to 36863 and can be negative. A seed of 400 gives 4096 + 100 = 4196; a seed of 0x20000 gives
    // 4096 - 32768 = -28672.
    return 4096 + static_cast<std::int16_t>(static_cast<std::uint16_t>((seed >> 2) & 0xFFFF));
}

std::string bombing_refusal() { return built_in_or(kBombingRefusalText, kBombingRefusalSentence); }

Briefing Briefing::open(Offer offer, std::string text, std::uint32_t day, std::string place, std::string ship,
                        std::string registration) {
    Briefing b;
    b.offer = std::move(offer);
    // Copied before the move on the next line. The page changes with each answer, while text keeps
    // the original so that respond can bring it back.
    b.page = text;
    b.text = std::move(text);
    b.place = std::move(place);
    b.ship = std::move(ship);
    b.registration = std::move(registration);
    b.day = day;
    b.date = day;
    return b;
}

// The flag narrows codes() to a single reply for leaving, so the offer can no longer be accepted
// through the rows.
std::string Briefing::refuse() {
    refused = true;
    page = built_in_or(kRefusalText, kRefusalSentence);
    return page;
}

std::vector<std::uint16_t> Briefing::codes() const {
    // A refused removal contract leaves by hanging up, the others by going back, matching the last
    // reply each has when not refused.
    if (refused) return {is_removal(offer.code) ? std::uint16_t{38975} : kBriefingBack};
    return briefing_codes(offer.code);
}

std::vector<BriefingRow> Briefing::rows() const {
    const bulletin::Vars vars = {Var::integer(offer.reward), Var::text_of(offer.cargo), Var::system(offer.destination),
                                 Var::seed(offer.seed), Var::text_of(offer.cargo)};
    std::vector<BriefingRow> out;
    // A row whose text is missing shows its bracketed id, so it can still be chosen.
    for (const std::uint16_t id : codes()) out.push_back({built_in_or_bracketed(id, vars, bulletin::World{}), id});
    return out;
}

// Changes nothing but the page; the offer is not accepted here, and the returned value tells the
// caller what to do. It does not check that the id is among codes(), so the caller should pass ids
// taken from rows().
BriefingReply Briefing::respond(std::uint16_t id) {
    const Offer& o = offer;
    auto answer = [&](std::uint16_t message, const bulletin::Vars& vars) {
        bulletin::World world;
        world.destinations.push_back({o.destination, o.destination_name, 0, 0});
        // With no built-in text the old page stays up, and the reply still counts as an answer.
        if (const auto bytes = bulletin::embedded(message)) page = bulletin::render_bytes(*bytes, vars, world);
        return BriefingReply::Answer;
    };
    const bulletin::Vars zero = zero_vars();
    switch (id) {
        case 38974:
        case 38975: return BriefingReply::HangUp;
        case kBriefingAgreed:
        case kBriefingTakeContract: return BriefingReply::Accept;
        // Puts the offer's original text back after answers have replaced the page.
        case kBriefingDescription: page = text; return BriefingReply::Description;
        case kBriefingBack: return BriefingReply::Back;
        case 39001:
        case 39003:
        case 39004: return answer(39180, zero);
        case 39005: return answer(39181, zero);
        case 39006: return answer(39182, zero);
        case 39007: return answer(o.code == kAssassinationCode ? 39184 : 39185, zero);
        // The briefing keeps no time of day with a removal contract, so the departure
        // time reads 00:00:00, as it does in the DOS game.
        case 39010:
            return answer(39366, {Var::integer(date), Var::integer(0), Var::system(o.destination), Var::seed(o.seed),
                                  Var::text_of(place)});
        case 39011:
            return answer(39367, {Var::integer(0), Var::text_of(o.cargo), Var::text_of(ship), Var::seed(o.seed),
                                  Var::text_of(registration)});
        case 39012:
            return answer(39368, {Var::integer(date), Var::integer(0), Var::seed(o.seed), Var::seed(o.seed),
                                  Var::text_of(place)});
        case 39013:
            return answer(39259, {Var::integer(o.reward), Var::integer(0), Var::system(o.destination),
                                  Var::text_of(place), Var::text_of(o.cargo)});
        case 39014: return answer(39256, zero);
        case 39015: return answer(39257, zero);
        case 39016: return answer(39258, zero);
        // An id not handled above leaves the page as it is.
        default: return BriefingReply::Answer;
    }
}

}  // namespace orv_core::missions
