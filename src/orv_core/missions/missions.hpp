// The player's book of missions: the missions taken, active and closed; the mission log;
// the message pages; the standing with advert clients; the military points and rank; and
// the contracts that mission scripts hold. The player's saved record holds one State and
// writes, reads, checks and compares it through the operations here. Every list keeps its
// oldest element first.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::missions {

// Bounds of a loaded state (State::validate). Lengths of texts count bytes.
inline constexpr std::size_t kMaxMissions = 118;
inline constexpr std::size_t kMaxEntries = 256;
inline constexpr std::size_t kMaxPages = 64;
inline constexpr std::int32_t kMinReputation = -128;
inline constexpr std::int32_t kMaxReputation = 5;
inline constexpr std::uint8_t kMaxRank = 8;
inline constexpr std::uint32_t kMaxReward = 100'000'000;
inline constexpr std::size_t kMaxCargoBytes = 256;
inline constexpr std::size_t kMaxSystemNameBytes = 64;
inline constexpr std::size_t kMaxTextBytes = 1024;
// Play makes missions of up to 8 passengers (an advert's count raised by the reply
// dialog, a script's delivery), and a save holding one must load.
inline constexpr std::uint8_t kMaxPassengers = 8;

enum class Kind : std::uint8_t { Passenger, Parcel, Assassination, MilitaryDelivery, MilitaryStrike };
enum class Status : std::uint8_t { Active, Complete, Failed, Expired, Abandoned };
enum class EntryKind : std::uint8_t { Accepted, Completed, Failed, Expired, Abandoned, Rank };
enum class PageKind : std::uint8_t { Message, Rank, Medal };

struct Mission {
    std::uint32_t id = 0;  // from the state's next_id, so 1 or more
    Kind kind = Kind::Passenger;
    std::uint16_t code = 0;  // message id of the advert or briefing; 0 for a script's delivery
    std::uint32_t origin = 0;  // system identifier
    std::string origin_name;
    std::uint32_t destination = 0;  // system identifier
    std::string destination_name;
    std::uint32_t reward = 0;  // whole credits
    std::uint32_t accepted_day = 0;
    std::uint32_t deadline_day = 0;  // the last day on time
    std::uint8_t passengers = 0;
    std::string cargo;         // what is carried, or the target's description
    std::uint32_t seed = 0;    // the advert's name seed; 0: none
    std::uint32_t basic_data = 0;  // the advert's flag word
    std::string client;        // the client's or the target's name
    Status status = Status::Active;
    std::optional<std::uint32_t> settled_day;  // the day it left Active
    bool done = false;          // a strike's task is carried out: return to the origin
    std::uint8_t side = 0;      // the navy of a strike: 0 none, 1 Imperial, 2 Federal
    bool overdue_noticed = false;

    friend bool operator==(const Mission&, const Mission&) = default;
};

// A line of the mission log.
struct Entry {
    std::uint32_t day = 0;
    EntryKind kind = EntryKind::Accepted;
    std::string text;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// A message page shown to the player.
struct Page {
    PageKind kind = PageKind::Message;
    std::uint32_t day = 0;
    std::string text;
    bool unread = false;

    friend bool operator==(const Page&, const Page&) = default;
};

struct ScriptContract {
    std::int32_t id = 0;       // 1 or more
    std::uint32_t system = 0;  // the system the script named

    friend bool operator==(const ScriptContract&, const ScriptContract&) = default;
};

struct State {
    std::vector<Mission> missions;
    std::vector<Entry> journal;  // the mission log
    std::vector<Page> pages;
    std::uint32_t next_id = 0;  // the next mission's id; 0 stands for 1
    std::int32_t reputation = 0;
    std::uint32_t military_points = 0;
    std::uint8_t rank = 0;
    std::vector<ScriptContract> script_contracts;

    // Whether a loaded state lies within the bounds above. Nothing else is checked.
    bool validate() const;

    // JSON form: an object of every key, enumerations by variant name, an absent settled
    // day as null. Every key of the state may be absent on reading.
    void write_json(json::Writer& out) const;
    static Result<State> read_json(json::Reader& in);

    friend bool operator==(const State&, const State&) = default;
};

}  // namespace orv_core::missions
