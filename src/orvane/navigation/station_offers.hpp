// What one station offers on a calendar day: its bulletin-board posts and the hulls its
// shipyard sells, made the first time the player looks at the station and then carried
// forward one day at a time, never back. Beside them the record keeps the station's facts
// (system, names, destinations, population and the shipyard's figures) that the daily
// changes read, so a saved record goes on exactly as a live one.
//
// The station generators (offers, markets, military offers) seed from the system code
// XOR a four-letter constant and (station index + 1) x 0x9E3779B9; the offer day is the
// calendar day (calendar.hpp), whole days since midnight of the start day.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/world/random_state.hpp"
#include "orv_core/world/shipyard.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::navigation {

inline constexpr std::uint32_t kOffersSalt = 0x42535342;    // "BSSB"
inline constexpr std::uint32_t kMarketSalt = 0x4D41524B;    // "MARK"
inline constexpr std::uint32_t kMilitarySalt = 0x4D494C49;  // "MILI"

// (code XOR salt, (station + 1) x 0x9E3779B9), 32-bit wrapping.
orv_core::RandomState station_seed(std::uint32_t code, std::uint64_t station, std::uint32_t salt);
// The military desk's words: the station seed with the offer day added to the second word.
orv_core::RandomState military_seed(std::uint32_t code, std::uint64_t station, std::uint32_t day);

// The centre of the strike-mission search for an allegiance.
std::uint32_t strike_base(std::uint32_t allegiance);

// The customs roll: t = (((offences x 441) XOR clock) >> 7) XOR 4, r = (t + NOT code) & 7,
// caught when r is below the system's byte 7. Clock in whole seconds, clamped to 32 bits.
bool customs_caught(std::uint32_t offences, double clock, std::uint32_t code, std::uint8_t byte7);

// The player's ship as the shipyard prices it in part exchange: its hull model and the
// drive fitted in it (a drive code; 0 when none is fitted). A fitted drive is valued for
// its own class, the hull's standard drive taken off; without one the hull is valued as
// if its standard drive were fitted.
struct TradeIn {
    std::uint32_t model = 0;
    std::uint8_t drive = 0;
};

// A bought hull: the cash left (tenths of a credit), the row's model and the model
// traded in.
struct Bought {
    std::uint32_t cash = 0;
    std::uint32_t model = 0;
    std::uint32_t traded_in = 0;
    friend bool operator==(const Bought&, const Bought&) = default;
};

struct StationOffers {
    std::vector<orv_core::bulletin::Post> posts;
    orv_core::shipyard::Stock hulls;
    orv_core::RandomState rng;  // the daily changes' generator
    std::uint32_t day = 0;      // the offer day the record was brought to
    std::uint32_t code = 0;     // the system
    std::string name;           // the system's name
    std::string station_name;
    std::vector<orv_core::bulletin::Destination> destinations;
    std::uint32_t population = 0;  // market input 1
    std::uint32_t danger = 0;      // market input 2
    std::uint16_t allegiance = 0;  // the system's class word >> 6
    std::uint32_t military = 0;    // byte 6 of the system's galaxy-table record
    std::uint32_t civil = 0;       // byte 8
    std::uint32_t starports = 0;   // Starport bodies of the system

    // A new record for `facts` (its station facts filled, the rest ignored) at offer day
    // `day`: from the remembered board when one is given (its raw adverts made posts
    // with the absolute day, its ships the hulls), else generated from the station seed.
    static StationOffers create(const StationOffers& facts, std::uint64_t station, std::uint32_t day,
                                const orv_core::names::Names* names, const orv_core::bbs::Board* remembered,
                                const orv_core::bulletin::CommodityName& commodity);

    // The world of advert and offer generation at this station.
    orv_core::bulletin::World world(const orv_core::names::Names* names) const;

    // One day's change of the posts, then of the hulls: (posts changed, hulls changed).
    std::pair<bool, bool> daily(const orv_core::names::Names* names, std::uint32_t day);
    // Every day from the stored day + 1 to `day`, in order; the stored day becomes the
    // larger of the two. A record ahead of `day` is left alone.
    void bring_to(std::uint32_t day, const orv_core::names::Names* names);

    // Buying hull `index` with part exchange of the player's ship, at the price its row
    // shows (`rows`); the traded-in model takes the hull's place in the list.
    orv_core::Result<Bought> buy(std::size_t index, const TradeIn& player, std::uint32_t cash);
    // The shipyard row of each hull that gives one, in list order, priced with part
    // exchange of the player's ship.
    std::vector<orv_core::shipyard::Hull> rows(const TradeIn& player) const;
    // Taking post `index` off the board; an index past the end changes nothing.
    void clear_post(std::size_t index);

    // JSON form: an object of the fields above, hulls as [model, word] pairs.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<StationOffers> read_json(orv_core::json::Reader& in);

    friend bool operator==(const StationOffers&, const StationOffers&) = default;
};

}  // namespace orvane::navigation
