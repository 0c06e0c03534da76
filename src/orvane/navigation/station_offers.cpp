/*
 * Builds a station's record of adverts and hulls, carries it forward by days and settles hull
 * purchases. A record starts from a remembered board or from generators seeded by system and
 * station. After that each missed day is replayed in order against the record's own generator
 * state, so skipping or reordering days would give other offers. The listed rows and the purchase
 * go through one pricing helper, which keeps the shown and the charged price equal. The generator
 * state and day are saved with the offers, so a loaded record can resume.
 */
#include "orvane/navigation/station_offers.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/missions/place_boards.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orv_core::json {

// A hull for sale is written as [model, word].
template <>
struct Codec<shipyard::StockEntry> {
    // The position k picks the field, so this order has to match the one write uses: model first,
    // then word.
    static Result<void> read(Reader& in, shipyard::StockEntry& out) {
        return in.read_fixed(2, "a tuple of size 2", [&](Reader& r, std::size_t k) -> Result<void> {
            if (k == 0) return Codec<std::uint32_t>::read(r, out.model);
            return Codec<std::uint16_t>::read(r, out.word);
        });
    }
    static void write(Writer& w, const shipyard::StockEntry& v) {
        w.begin_array();
        w.integer(v.model);
        w.integer(v.word);
        w.end_array();
    }
};

}  // namespace orv_core::json

namespace orvane::navigation {
namespace {

using orv_core::json::member;

constexpr std::uint32_t kGoldenWord = 0x9E3779B9;
constexpr std::string_view kHullGone = "That hull is no longer on the list.";
constexpr std::string_view kCannotAfford = "You cannot afford that ship, even with the part exchange.";

// Each field of StationOffers has an entry here, used for both writing and reading. A new field
// needs one too, or it is left out of saved records; without rng or day the daily changes could
// not resume where they stopped.
const auto kMembers = orv_core::json::Members{
    "StationOffers",
    member("posts", &StationOffers::posts),
    member("hulls", &StationOffers::hulls),
    member("rng", &StationOffers::rng),
    member("day", &StationOffers::day),
    member("code", &StationOffers::code),
    member("name", &StationOffers::name),
    member("station_name", &StationOffers::station_name),
    member("destinations", &StationOffers::destinations),
    member("population", &StationOffers::population),
    member("danger", &StationOffers::danger),
    member("allegiance", &StationOffers::allegiance),
    member("military", &StationOffers::military),
    member("civil", &StationOffers::civil),
    member("starports", &StationOffers::starports),
};

}  // namespace

orv_core::RandomState station_seed(std::uint32_t code, std::uint64_t station, std::uint32_t salt) {
    // Adding 1 keeps station 0 from multiplying to zero: its second word is 0x9E3779B9. Station 1
    // gives 0x3C6EF372 after the 32-bit wrap.
    const auto next = static_cast<std::uint32_t>(station + 1);
    return {code ^ salt, orv_core::fixed::wrapping_mul(next, kGoldenWord)};
}

orv_core::RandomState military_seed(std::uint32_t code, std::uint64_t station, std::uint32_t day) {
    orv_core::RandomState words = station_seed(code, station, kMilitarySalt);
    // Only the second word depends on the day, so station 0 on day 3 has 0x9E3779BC there.
    words.b = orv_core::fixed::wrapping_add(words.b, day);
    return words;
}

std::uint32_t strike_base(std::uint32_t allegiance) {
    // Allegiances 2 to 5 share the first centre; all others, 0 and 1 included, get the second.
    return allegiance >= 2 && allegiance <= 5 ? 0x0AA41718 : 0x12A49718;
}

bool customs_caught(std::uint32_t offences, double clock, std::uint32_t code, std::uint8_t byte7) {
    using orv_core::fixed::wrapping_add;
    using orv_core::fixed::wrapping_mul;
    // Fractions of a second are dropped. The shift below also discards the low 7 bits, so the roll
    // stays the same through each block of 128 seconds while the offences do not change.
    const auto c = orv_core::decimal::to_saturating<std::uint32_t>(std::floor(clock));
    const std::uint32_t t = ((wrapping_mul(offences, 441u) ^ c) >> 7) ^ 4u;
    // With 1 offence, clock 1000.9 and code 5: 441 XOR 1000 is 593, shifted 4, XOR 4 gives 0, and
    // adding NOT 5 leaves r = 2. A byte7 of 3 then catches, 2 does not. As r is 0 to 7, byte7 0
    // never catches and 8 or more always does.
    const std::uint32_t r = wrapping_add(t, ~code) & 7u;
    return r < byte7;
}

StationOffers StationOffers::create(const StationOffers& facts, std::uint64_t station, std::uint32_t day,
                                    const orv_core::names::Names* names, const orv_core::bbs::Board* remembered,
                                    const orv_core::bulletin::CommodityName& commodity) {
    // Copying the facts first matters, because the seed, the world and the stock below read them
    // from the copy.
    StationOffers o = facts;
    o.posts.clear();
    o.hulls.clear();
    // The generator is seeded on both paths, since a record made from a remembered board needs it
    // for its later daily changes.
    o.rng = station_seed(facts.code, station, kOffersSalt);
    o.day = day;
    const auto world = o.world(names);
    if (remembered != nullptr) {
        // An entry the daily refresh emptied is a free place on the raw board, not an
        // advert: it makes no post (else the board would list a row without text).
        for (const auto& raw : remembered->entries)
            if (raw.code != orv_core::bbs::kEmptiedCode)
                o.posts.push_back(orv_core::bulletin::post_from_raw(raw, day + orv_core::bulletin::kFirstDay, world, commodity));
        // The remembered ship's seed becomes the hull's word, which pricing later passes on to the
        // shipyard row.
        for (const auto& ship : remembered->ships) o.hulls.push_back({ship.model, ship.seed});
    } else {
        // Both calls are handed the same generator state, so keep posts before hulls to get the
        // same offers from the same seed.
        o.posts = orv_core::bulletin::generate(o.rng, world, day);
        o.hulls = orv_core::shipyard::stock(o.rng, o.allegiance, o.population, o.military, o.civil, o.starports);
    }
    return o;
}

orv_core::bulletin::World StationOffers::world(const orv_core::names::Names* names) const {
    orv_core::bulletin::World w;
    w.name = name;
    w.station_name = station_name;
    w.destinations = destinations;
    w.names = names;
    w.system = code;
    w.population = population;
    w.danger = danger;
    w.side = allegiance;
    return w;
}

std::pair<bool, bool> StationOffers::daily(const orv_core::names::Names* names, std::uint32_t on_day) {
    // Copies are taken because the daily steps edit both lists in place; comparing afterwards
    // shows which one changed. The stored day is not touched here, bring_to sets it.
    const auto posts_before = posts;
    const auto hulls_before = hulls;
    orv_core::bulletin::daily(rng, posts, world(names), on_day);
    orv_core::shipyard::daily(hulls, rng, allegiance, population, military, civil, starports);
    return {posts != posts_before, hulls != hulls_before};
}

void StationOffers::bring_to(std::uint32_t to_day, const orv_core::names::Names* names) {
    // From day 5 to day 8 this runs 6, 7 and 8. The 64-bit counter lets the loop end even when
    // to_day is the largest 32-bit value, which a 32-bit counter could never exceed.
    for (std::uint64_t k = std::uint64_t{day} + 1; k <= to_day; ++k) daily(names, static_cast<std::uint32_t>(k));
    day = std::max(day, to_day);
}

namespace {

// The one pricing of a hull against the player's ship, for the rows the Ships page shows
// and for the purchase: the drive fitted counts at its own class.
std::optional<orv_core::shipyard::Hull> priced(const orv_core::shipyard::StockEntry& hull, const TradeIn& player) {
    return orv_core::shipyard::row(hull.model, player.model, player.drive != 0, player.drive, hull.word);
}

}  // namespace

// All checks come before the one change to the list, so a refused purchase leaves the record as it
// was. The cash is returned, not stored, so the caller has to apply it.
orv_core::Result<Bought> StationOffers::buy(std::size_t index, const TradeIn& player, std::uint32_t cash) {
    if (index >= hulls.size()) return orv_core::Error{std::string(kHullGone)};
    const auto row = priced(hulls[index], player);
    if (!row) return orv_core::Error{std::string(kHullGone)};
    // The price in tenths of a credit; a part exchange worth more than the hull makes it
    // negative, and the difference is paid out.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10;
    // The bound keeps the multiplication by 10 within 64 bits for prices of either sign.
    if (row->price > kLimit || row->price < -kLimit) return orv_core::Error{std::string(kCannotAfford)};
    const std::int64_t cost = row->price * 10;
    if (cost > std::int64_t{cash}) return orv_core::Error{std::string(kCannotAfford)};
    // With 5000 tenths in cash, a price of 400 costs 4000 and leaves 1000; a price of -50 leaves
    // 5500.
    const std::int64_t left = std::int64_t{cash} - cost;
    const std::uint32_t traded_in = player.model;
    // Only the model is replaced; the list entry keeps its word. The row was priced above, before
    // this change.
    hulls[index].model = player.model;
    // A payout can lift the cash past 32 bits, so it is capped. It cannot be negative, as the cost
    // was checked against the cash.
    return Bought{static_cast<std::uint32_t>(std::min<std::int64_t>(left, 0xFFFFFFFF)), row->model, traded_in};
}

std::vector<orv_core::shipyard::Hull> StationOffers::rows(const TradeIn& player) const {
    std::vector<orv_core::shipyard::Hull> out;
    for (const auto& hull : hulls)
        if (auto row = priced(hull, player)) out.push_back(std::move(*row));
    return out;
}

void StationOffers::clear_post(std::size_t index) {
    // Later posts move down by one, so an index taken before the call may name another post
    // afterwards.
    if (index < posts.size()) posts.erase(posts.begin() + static_cast<std::ptrdiff_t>(index));
}

void StationOffers::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<StationOffers> StationOffers::read_json(orv_core::json::Reader& in) {
    return kMembers.read_new(in);
}

}  // namespace orvane::navigation
