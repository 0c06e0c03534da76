// The player's standing, kept by the navigator and saved with it: the legal record (the
// fines, offence marks and points owed to each of six allegiances, and the police
// pursuit flags) and the navy career (federal and imperial points, combat score, medals).
// Recording an offence and the player's first shot in a system happen here; paying fines
// and the police's own changes to the flags belong to the callers.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::npc {

inline constexpr std::size_t kAllegiances = 6;
inline constexpr std::uint32_t kUnlawfulDischarge = 3;  // the offence of the first shot

// What recording an offence tells the player.
struct FineNotice {
    std::string message;           // empty for offences 5 and 6
    std::uint32_t fine = 0;        // whole credits, from the table
    std::uint32_t fine_tenths = 0; // as added to the fines, saturated
    bool repeat = false;           // the allegiance already owed a fine

    friend bool operator==(const FineNotice&, const FineNotice&) = default;
};

struct Legal {
    bool wanted = false;
    bool alert = false;       // a police pursuit runs (the navigator keeps it to chase != 0)
    std::int8_t chase = 0;    // set and cleared by the police launches
    bool illegal_fire = false;  // the player has fired since the last jump
    std::uint32_t offences = 0;
    // Per allegiance (index modulo 6), saturating.
    std::array<std::uint32_t, kAllegiances> fines{};    // tenths of a credit
    std::array<std::uint32_t, kAllegiances> records{};  // bit n: offence n recorded
    std::array<std::uint32_t, kAllegiances> points{};

    // Records offence `offence` against `allegiance` (slot 0 when none is given). Refused
    // (nothing, no change) above offence 10, and without an allegiance for all but the
    // offences 0, 1, 2, 5, 6 and 7.
    std::optional<FineNotice> record(std::uint32_t offence, std::optional<std::uint32_t> allegiance);

    // The player fired: only the first shot since the flag was cleared counts, and only
    // inside a station's zone, where it is offence 3.
    std::optional<FineNotice> player_fired(bool in_station_zone, std::uint32_t allegiance);

    // The fine owed to an allegiance, in tenths. Without an allegiance it is 0, even
    // when slot 0 holds the fines of offences recorded without one: the DOS game keeps
    // such fines but never asks for them, and so does this record.
    std::uint32_t owed(std::optional<std::uint32_t> allegiance) const;

    // JSON form: the eight keys in declaration order; `chase` and `points` may be
    // absent (0 and zeros), the others are required.
    void write_json(json::Writer& out) const;
    static Result<Legal> read_json(json::Reader& in);

    friend bool operator==(const Legal&, const Legal&) = default;
};

// The old and new navy rank indexes of an award that changed the rank.
struct RankChange {
    std::uint32_t from = 0;
    std::uint32_t to = 0;

    friend bool operator==(const RankChange&, const RankChange&) = default;
};

struct Career {
    std::uint32_t federal = 0;   // navy points, 0..65,535
    std::uint32_t imperial = 0;  // navy points, 0..65,535
    std::uint32_t ostrel = 0;    // combat rating score
    std::uint32_t medals = 0;    // one bit per medal

    static constexpr std::uint32_t kMaxPoints = 65535;

    std::string_view federal_rank() const;    // capped at index 12, "Admiral"
    std::string_view imperial_title() const;  // uncapped: index 13 is "Prince" again

    // Adds `change` to the points (0 at least, 65,535 at most). The new rank index is
    // taken before the cap, so reaching 65,535 reports 12 to 13.
    std::optional<RankChange> award_federal(std::int32_t change);
    std::optional<RankChange> award_imperial(std::int32_t change);

    // JSON form: the four keys in declaration order, all required.
    void write_json(json::Writer& out) const;
    static Result<Career> read_json(json::Reader& in);

    friend bool operator==(const Career&, const Career&) = default;
};

}  // namespace orv_core::npc
