// The reply dialog of a passenger or parcel advert: the client's pages, the player's reply
// lines and their answers, and in the end an agreement or a hang-up. The conversation can
// reveal the passengers and their reasons, promise a permit for a closed system, raise
// the reward once for the best reputation and agree to pay half or all of it at once
// after a roll on the advert's own generator. The station flow shows the texts and, on
// agreement, accepts the Deal's offer, removes the post and pays the advance.
#pragma once

#include "orv_core/missions/missions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::missions {

// Reply ids of the advert dialog.
inline constexpr std::uint16_t kReplyAgreed = 38963;
inline constexpr std::uint16_t kReplyHowMany = 38964;
inline constexpr std::uint16_t kReplyWhyMoney = 38965;
inline constexpr std::uint16_t kReplyProblems = 38966;
inline constexpr std::uint16_t kReplyRepeat = 38968;
inline constexpr std::uint16_t kReplyPermit = 38969;
inline constexpr std::uint16_t kReplyMoreMoney = 38970;
inline constexpr std::uint16_t kReplyHalfNow = 38971;
inline constexpr std::uint16_t kReplyAllNow = 38972;
inline constexpr std::uint16_t kReplyNotThatWay = 38974;
inline constexpr std::uint16_t kReplyHangUp = 38975;

// Negotiation flags.
inline constexpr std::uint8_t kPermitPromised = 0x10;
inline constexpr std::uint8_t kRewardRaised = 0x20;
inline constexpr std::uint8_t kPaidInFull = 0x40;
inline constexpr std::uint8_t kAdvanceAgreed = 0x80;

// The permit number of a closed system, or none.
std::optional<std::uint8_t> permit_for(std::uint32_t system);

struct ReplyRow {
    std::string text;
    std::uint16_t code = 0;
    friend bool operator==(const ReplyRow&, const ReplyRow&) = default;
};

struct Reply {
    enum class Kind : std::uint8_t { Answer, HangUp, Repeat, Accept };
    Kind kind = Kind::HangUp;
    std::string text;  // Answer and Repeat only
    friend bool operator==(const Reply&, const Reply&) = default;
};

struct Deal {
    Offer offer;                 // reward: what is still due on arrival
    std::uint32_t advance = 0;   // whole credits paid now
    std::optional<std::uint8_t> permit;
    friend bool operator==(const Deal&, const Deal&) = default;
};

struct Negotiation {
    Offer offer;  // its seed and basic_data are stepped by the conversation
    std::uint64_t post = 0;
    std::uint32_t reward = 0;
    bool closed = false;
    std::uint8_t flags = 0;

    static Negotiation open(Offer offer, std::uint64_t post, bool closed);

    // The origin is always the current system, where the advert hangs.
    std::string intro(std::uint32_t origin, std::string_view origin_name) const;
    std::string refusal(std::uint32_t origin, std::string_view origin_name) const;
    // A client's page: the message expanded over the offer; "???" stands for the client's
    // name wherever the expansion could not make a name.
    std::string page(std::uint16_t id, std::uint32_t amount, std::uint32_t origin, std::string_view origin_name) const;
    std::string advert(std::uint32_t origin, std::string_view origin_name) const;
    // The advert, one blank, the page.
    std::string answer(std::uint16_t id, std::uint32_t amount, std::uint32_t origin,
                       std::string_view origin_name) const;

    std::vector<std::uint16_t> codes() const;
    std::vector<ReplyRow> rows(std::uint32_t origin, std::string_view origin_name) const;
    Reply respond(std::uint16_t id, std::int32_t reputation, std::uint32_t origin, std::string_view origin_name);

    Deal acceptance() const;
    std::string acceptance_text(std::uint32_t origin, std::string_view origin_name) const;
    std::string acceptance_line(std::uint32_t origin, std::string_view origin_name) const;

    friend bool operator==(const Negotiation&, const Negotiation&) = default;
};

}  // namespace orv_core::missions
