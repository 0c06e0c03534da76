// The military desk of a station and the briefing dialog: delivery and strike offers
// drawn from the station's military generator, the briefing of a military or removal
// contract with its reply lines and answers, and the registration name of a removal
// target's ship. Each further row of work opens at a threshold of military points.
//
// The generators step two-word states by the adverts' rotate-and-add step
// (RandomState::rotate_add_step); the caller owns the state and sees every step taken.
#pragma once

#include "orv_core/missions/missions.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace orv_core::missions {

inline constexpr std::uint16_t kDeliveryCode = 38996;
// Reply ids of the briefing dialog.
inline constexpr std::uint16_t kBriefingAgreed = 39000;
inline constexpr std::uint16_t kBriefingDescription = 39002;
inline constexpr std::uint16_t kBriefingBack = 39008;
inline constexpr std::uint16_t kBriefingTakeContract = 39009;

// Deliveries for each open row: row 0 always, row 1 above 16 points, row 2 above 81. A row
// whose neighbour search finds no system of population 3 or more gives nothing (its first
// step stays taken).
std::vector<Offer> military_offers(RandomState& generator, const bulletin::World& world, std::uint32_t day,
                                   std::uint32_t military_points);
// Strikes for each open row (above 256, 625 and 1296 points) at one of `candidates` other
// than the world's own system; a row with no candidate takes no step.
std::vector<Offer> military_strike_offers(RandomState& generator, const bulletin::World& world,
                                          const std::vector<bulletin::Destination>& candidates, std::uint32_t day,
                                          std::uint32_t military_points);

// The generator's name of mode 18 for the seed (Latin-1 read); empty without a generator
// or a name.
std::string registration_name(const names::Names* names, std::uint32_t seed);

// The reply ids of a contract code: delivery, photographs, bombing, assassination and the
// four removal adverts; none for any other code.
std::vector<std::uint16_t> briefing_codes(std::uint16_t code);

// The combat score a removal contract asks for: 4096 plus the low half of seed >> 2 read
// as a signed 16-bit number (a seed below 65,536 asks 4,096..20,479).
std::int32_t removal_score_needed(std::uint32_t seed);

// "You have no empty missile positions.": shown instead of accepting a bombing contract.
std::string bombing_refusal();

struct BriefingRow {
    std::string text;
    std::uint16_t code = 0;
    friend bool operator==(const BriefingRow&, const BriefingRow&) = default;
};

enum class BriefingReply : std::uint8_t { Answer, Description, Accept, Back, HangUp };

struct Briefing {
    Offer offer;
    std::string text;  // the opening page, the mission description
    std::string page;  // the text shown now
    std::string place;  // where a removal target leaves from, or the body a base stands on
    std::string ship;   // the removal target's ship model
    std::string registration;
    std::uint64_t post = 0;   // a removal's advert in the station's post list
    std::uint32_t day = 0;    // when the briefing was opened
    std::uint32_t date = 0;   // the contract's day: a removal's target leaves then
    bool refused = false;

    // `page` = `text`, `date` = `day`, post 0; the caller sets date and post of a removal.
    static Briefing open(Offer offer, std::string text, std::uint32_t day, std::string place, std::string ship,
                         std::string registration);
    // Refused: only the closing line remains. Returns the refusal page.
    std::string refuse();

    std::vector<std::uint16_t> codes() const;
    std::vector<BriefingRow> rows() const;
    BriefingReply respond(std::uint16_t id);

    friend bool operator==(const Briefing&, const Briefing&) = default;
};

}  // namespace orv_core::missions
