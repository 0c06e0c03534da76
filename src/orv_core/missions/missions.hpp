// The player's book of missions: the missions taken, active and closed; the mission log;
// the message pages; the standing with advert clients; the military points and rank; and
// the contracts that mission scripts hold. The player's saved record holds one State and
// writes, reads, checks and compares it through the operations here. Every list keeps its
// oldest element first.
//
// missions.cpp holds the records' JSON form and check, lifecycle.cpp what happens to the
// book (acceptance, the day tick, settlement, expiry, trimming, script contracts) and the
// mission pages, offers.cpp the offers made from bulletin adverts. The state never pays:
// settlement hands back an Outcome naming the payment, which the main loop adds.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/missions/bulletin.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

    // The row of a contract in the contract lists: "{prefix}{verb} {cargo}, return to {origin}".
    std::string row_text() const;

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

// Lifecycle limits.
inline constexpr std::size_t kRosterLimit = 59;          // active missions before new ones are refused
inline constexpr std::size_t kKeptAfterCut = 59;         // a list over kMaxMissions keeps its newest 59
inline constexpr std::size_t kMaxScriptContracts = 6;    // kill and strike missions plus script contracts
inline constexpr std::uint32_t kAdvertDays = 28;         // an advert offer's days to its deadline
inline constexpr std::uint32_t kMilitaryPoints = 500;    // for each completed military mission

// Message ids of the mission pages and texts.
inline constexpr std::uint16_t kKillFailedPage = 39977;
inline constexpr std::uint16_t kTooLatePage = 39980;
inline constexpr std::uint16_t kPassengerThanksPage = 39985;
inline constexpr std::uint16_t kPassengersThanksPage = 39986;
inline constexpr std::uint16_t kDeliveryDonePage = 39987;
inline constexpr std::uint16_t kParcelDonePage = 39988;
inline constexpr std::uint16_t kCannotPayPage = 39989;
inline constexpr std::uint16_t kOverduePage = 39990;
inline constexpr std::uint16_t kFailedPage = 39991;
inline constexpr std::uint16_t kLatePage = 39992;
inline constexpr std::uint16_t kPromotionPage = 39993;
inline constexpr std::uint16_t kAcceptedText = 39210;
inline constexpr std::uint16_t kRemovalAcceptedText = 39370;
inline constexpr std::uint16_t kRemovalBriefingText = 39364;
inline constexpr std::uint16_t kContractListFullText = 39371;

// Advert and briefing codes that the lifecycle branches on.
inline constexpr std::uint16_t kPassengerAdvert = 38938;
inline constexpr std::uint16_t kParcelAdvert = 38939;
inline constexpr std::uint16_t kFirstRemovalAdvert = 38943;
inline constexpr std::uint16_t kLastRemovalAdvert = 38946;
inline constexpr std::uint16_t kPhotographCode = 38997;
inline constexpr std::uint16_t kBombingCode = 38998;
inline constexpr std::uint16_t kAssassinationCode = 38999;

// basic_data bits.
inline constexpr std::uint32_t kParcelBit = 0x2000;
inline constexpr std::uint32_t kPayerMask = 0x1F00;
inline constexpr std::uint32_t kCannotPay = 0x1400;

// A mission the player may take, made from an advert or a briefing; kept in memory only.
struct Offer {
    std::string destination_name;
    std::string cargo;  // what is carried, or the target's description
    std::string text;   // the advert's own text
    std::string client;
    std::uint32_t destination = 0;
    std::uint32_t reward = 0;  // whole credits
    std::uint32_t seed = 0;
    std::uint32_t basic_data = 0;
    std::uint32_t days = 0;  // from acceptance to the deadline
    std::uint16_t code = 0;
    Kind kind = Kind::Passenger;
    std::uint8_t passengers = 0;
    std::uint8_t side = 0;

    friend bool operator==(const Offer&, const Offer&) = default;
};

// What settling or closing a mission gives the main loop, which pays ten times `payment`
// (credits are kept in tenths).
struct Outcome {
    Page page;
    Entry entry;
    std::uint32_t id = 0;
    std::uint32_t payment = 0;  // whole credits; 0 unless completed
    Status status = Status::Active;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Accepted {
    std::string text;  // the acceptance page
    std::uint32_t id = 0;

    friend bool operator==(const Accepted&, const Accepted&) = default;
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

    // --- lifecycle (lifecycle.cpp) ---
    // Refusals are ready-to-show texts and leave the state unchanged.
    Result<Accepted> accept(const Offer& offer, std::uint32_t day, std::uint32_t origin, std::string_view origin_name);
    Result<Accepted> accept_page(const Offer& offer, std::uint32_t day, std::uint32_t origin,
                                 std::string_view origin_name, std::string text);
    // The day tick in the current system: overdue notices, expiries, kills and strikes
    // past their deadline, settlements; the outcomes in the order they were made.
    std::vector<Outcome> tick(std::uint32_t day, std::uint32_t system);
    Result<Outcome> settle(std::uint32_t id, std::uint32_t day, std::uint32_t system);
    Result<Outcome> expire(std::uint32_t id, std::uint32_t day, std::uint32_t system);
    void notice_overdue(std::size_t position, std::uint32_t day);
    Result<Outcome> target_destroyed(std::uint32_t target, std::uint32_t day, std::uint32_t system);
    // The message line of a strike carried out, or none when no active mission has the id.
    std::optional<std::string> strike_done(std::uint32_t id, std::uint32_t day);
    void sweep();
    std::vector<std::uint32_t> targets_in(std::uint32_t system) const;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> bases_in(std::uint32_t system) const;
    // -1 when 6 or more kill and strike missions and script contracts are held.
    std::int32_t add_script_contract(std::uint32_t system);
    void remove_script_contract(std::uint32_t id);
    std::uint32_t add_script_delivery(std::uint32_t basic_data, std::uint32_t reward, std::uint32_t destination,
                                      std::string destination_name, std::uint32_t deadline_day, std::uint32_t seed,
                                      std::uint32_t accepted_day, std::uint32_t origin, std::string origin_name);

    // --- offers (offers.cpp) ---
    // Taken today already: the station's lists hide such an offer.
    bool is_offer_known(const Offer& offer, std::uint32_t day) const;
    std::uint32_t passengers_aboard() const;
    std::optional<std::string> cabin_refusal(const Offer& offer, std::uint32_t cabins) const;
    std::optional<std::string> roster_refusal() const;

    // JSON form: an object of every key, enumerations by variant name, an absent settled
    // day as null. Every key of the state may be absent on reading.
    void write_json(json::Writer& out) const;
    static Result<State> read_json(json::Reader& in);

    friend bool operator==(const State&, const State&) = default;
};

// The military rank index of a number of points, 0..8, and its name (index above 8: 8's).
std::uint8_t rank_for(std::uint32_t points);
std::string_view rank_name(std::uint8_t rank);

// A mission page: the built-in text of the id expanded with the variables, in a world of
// the origin and the one destination and no name generator; "[mission page 0x9c2b]" when
// the id has no text.
std::string page_text(std::uint16_t id, const bulletin::Vars& vars, std::uint32_t origin, std::string_view origin_name,
                      std::uint32_t destination, std::string_view destination_name);

// --- offers (offers.cpp) ---
// The offer of a passenger, parcel or removal advert; none for other adverts.
std::optional<Offer> offer(const bulletin::Post& post, const bulletin::World& world);
std::string assassination_description(const Offer& offer, std::uint32_t origin, std::string_view origin_name);
std::string removal_accepted_text(const Offer& offer, std::uint32_t origin, std::string_view origin_name);
std::string military_contract_full();

}  // namespace orv_core::missions
