/*
 * Turns the navigator's saved state into JSON and back, and checks a loaded state against fixed
 * bounds. Member tables pair JSON keys with fields, and one table drives both reading and writing
 * of its record, so the two directions stay in step; small codecs give some fields a compact array
 * form. Reading fills a record without judging its ranges. NavigatorSave::validate does that as a
 * separate step, which has to come before the state is used, and leaves the checks that compare
 * days with the clock to the end, because they need clocks already found finite, in range and in
 * order.
 */
#include "orvane/navigation/navigator_save.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvane::navigation {
namespace {

using orv_core::Error;
using orv_core::Result;
using orv_core::json::IndexCodec;
using orv_core::json::member;
using orv_core::json::member_with;
using orv_core::json::OptionalCodec;
using orv_core::json::Reader;
using orv_core::json::Unknown;
using orv_core::json::Writer;
constexpr auto kRequired = orv_core::json::Presence::Required;
// Used for members such as `transit`, `clearance_at` and `world_epoch`, whose fields may be empty;
// the validation below tests them for a value before looking inside.
constexpr auto kNone = orv_core::json::Presence::Optional;
// Used where a save may lack the key, as with `second_units` and `script_ship_serial`, which the
// writers drop at 0. Making either of those required would refuse the saves written here.
constexpr auto kDefault = orv_core::json::Presence::Defaulted;
using OptionalIndex = OptionalCodec<IndexCodec>;

// A generator's two words as [a, b]: the form of the navigator's and a market's generator
// (the station offers keep the object form of their own generator).
struct WordsCodec {
    // The pair lands in a local array first and `out` is then set as a whole. Element 0 is `a` and
    // element 1 is `b`, the order `write` uses; swapping one side alone would change the generator
    // on every save and load.
    static Result<void> read(Reader& in, orv_core::RandomState& out) {
        using Words = std::array<std::uint32_t, 2>;
        Words words{};
        ORV_TRY_VOID(orv_core::json::Codec<Words>::read(in, words));
        out = {words[0], words[1]};
        return {};
    }
    static void write(Writer& w, const orv_core::RandomState& v) {
        orv_core::json::Codec<std::array<std::uint32_t, 2>>::write(w, {v.a, v.b});
    }
};

// A galactic position as [x, y, z].
struct PositionCodec {
    // Coordinates are read as signed 32-bit integers, so negative ones are fine. The order x, y, z
    // has to match `write`, since the array carries no names.
    static Result<void> read(Reader& in, orv_core::sector::Position& out) {
        using Xyz = std::array<std::int32_t, 3>;
        Xyz xyz{};
        ORV_TRY_VOID(orv_core::json::Codec<Xyz>::read(in, xyz));
        out = {xyz[0], xyz[1], xyz[2]};
        return {};
    }
    static void write(Writer& w, const orv_core::sector::Position& v) {
        orv_core::json::Codec<std::array<std::int32_t, 3>>::write(w, {v.x, v.y, v.z});
    }
};

// The station traffic as [body index, starport] pairs.
struct PortsCodec {
    // Adapts the traffic module's free functions to the read(in, out) and write(w, v) shape that
    // member_with expects of a codec.
    static Result<void> read(Reader& in, orv_core::traffic::PortList& out) {
        ORV_TRY(out, orv_core::traffic::read_ports(in));
        return {};
    }
    static void write(Writer& w, const orv_core::traffic::PortList& v) { orv_core::traffic::write_ports(w, v); }
};

// The same kind of adapter as PortsCodec, for the bulletin board's remembered state: the form of
// the JSON is left to the functions in orv_core::bbs.
struct RememberedCodec {
    static Result<void> read(Reader& in, orv_core::bbs::Remembered& out) {
        ORV_TRY(out, orv_core::bbs::read_remembered(in));
        return {};
    }
    static void write(Writer& w, const orv_core::bbs::Remembered& v) { orv_core::bbs::write_remembered(w, v); }
};

// A surface site's place in its body's frame: [position, orientation].
struct StandingCodec {
    using Pair = std::pair<Triple64, orv_core::model_math::Rows>;
    // The standing travels as a std::pair, so the existing pair codec does the work: `first` is
    // the position, `second` the orientation rows.
    static Result<void> read(Reader& in, orv_core::objects::Standing& out) {
        Pair pair{};
        ORV_TRY_VOID(orv_core::json::Codec<Pair>::read(in, pair));
        out = {pair.first, pair.second};
        return {};
    }
    static void write(Writer& w, const orv_core::objects::Standing& v) {
        orv_core::json::Codec<Pair>::write(w, {v.position, v.rows});
    }
};

constexpr std::string_view kViewNames[] = {"Closed", "System", "Places", "Galaxy"};
// NamedCodec takes the names as a template argument, hence a function whose address can be passed
// there. The span covers the whole array, so its length follows the table.
std::span<const std::string_view> view_names() { return kViewNames; }
using ViewCodec = orv_core::json::NamedCodec<View, &view_names, orv_core::json::kAnyValue>;

// Each row binds a key to a field by pointer to member. `bought` is the one row here that may be
// missing from a save; the others carry no such mark.
const auto kNewGameMembers = orv_core::json::Members{
    "NewGameState",
    member("start_type", &NewGameState::start_type),
    member("player_state", &NewGameState::player_state),
    member("player_index", &NewGameState::player_index),
    member("cash", &NewGameState::cash),
    member("ship", &NewGameState::ship),
    member("cargo", &NewGameState::cargo),
    member("acceleration", &NewGameState::acceleration),
    member("bay", &NewGameState::bay),
    member("seat", &NewGameState::seat),
    member("bought", &NewGameState::bought, kDefault),
};

// The key `price` holds the field `prices`. Keys are the saved format and fields are free to be
// renamed, so a rename in the struct should leave the string alone.
const auto kSavedMarketMembers = orv_core::json::Members{
    "SavedMarket",
    member("code", &SavedMarket::code),
    member_with<IndexCodec>("station", &SavedMarket::station),
    member("stock", &SavedMarket::stock),
    member("price", &SavedMarket::prices),
    member_with<WordsCodec>("random", &SavedMarket::random),
    member("day", &SavedMarket::day),
};

const auto kDestinationMembers = orv_core::json::Members{
    "Destination",
    member("code", &Destination::code),
    member_with<PositionCodec>("position", &Destination::position),
};

// The key `id` is the field `contract`, the number continuation_fault requires to be unique among
// the deadlines.
const auto kDeadlineMembers = orv_core::json::Members{
    "Deadline",
    member("id", &Deadline::contract),
    member("day", &Deadline::day),
};

// `remaining` and `total` are bounded against each other in continuation_fault, while `stretch` is
// judged in continuation_ties, where it is weighed together with `total`.
const auto kTransitMembers = orv_core::json::Members{
    "Transit",
    member("remaining", &Transit::remaining),
    member("total", &Transit::total),
    member("stretch", &Transit::stretch, kDefault),
};

// `local` nests two codecs: OptionalCodec deals with a site that has no standing, StandingCodec
// with the [position, orientation] pair of one that has.
const auto kSiteMembers = orv_core::json::Members{
    "ScriptSite",
    member("ship", &ScriptSite::ship),
    member("system", &ScriptSite::system),
    member_with<IndexCodec>("body", &ScriptSite::body),
    member("offset", &ScriptSite::offset),
    member("surface", &ScriptSite::surface),
    member_with<OptionalCodec<StandingCodec>>("local", &ScriptSite::local, kDefault),
    member("orbit", &ScriptSite::orbit, kDefault),
};

const auto kSequenceMembers = orv_core::json::Members{
    "SequenceSave",
    member_with<IndexCodec>("station", &SequenceSave::station),
    member("state", &SequenceSave::state),
    member("timeout", &SequenceSave::timeout),
    member("drawn", &SequenceSave::drawn, kNone),
    member("launching", &SequenceSave::launching),
};

const auto kLandedMembers = orv_core::json::Members{
    "LandedSave",
    member("state", &LandedSave::state),
    member_with<IndexCodec>("index", &LandedSave::index),
};

const auto kMemoryMembers = orv_core::json::Members{
    "Memory",
    member("angle", &Memory::angle, kNone),
};

const auto kCanisterMembers = orv_core::json::Members{
    "ScriptCanister",
    member("tag", &ScriptCanister::tag),
    member("position", &ScriptCanister::position),
    member("velocity", &ScriptCanister::velocity),
    member("forward", &ScriptCanister::forward),
    member("up", &ScriptCanister::up),
    member("cargo", &ScriptCanister::cargo),
};

// Row order matters here: NavigatorContinuationSave::write_json picks out `script_ship_serial` by
// its position, 18 counting from 0. A row added or removed above it means changing that number
// too, or another key would be left out in its place.
const auto kContinuationMembers = orv_core::json::Members{
    "NavigatorContinuationSave",
    member("transit", &NavigatorContinuationSave::transit, kNone),
    member("pursuers", &NavigatorContinuationSave::pursuers),
    member("player_at", &NavigatorContinuationSave::player_at),
    member("offers", &NavigatorContinuationSave::offers),
    member("boards", &NavigatorContinuationSave::boards),
    member("pair_boards", &NavigatorContinuationSave::pair_boards, kDefault),
    member("boards_entered", &NavigatorContinuationSave::boards_entered, kNone),
    member_with<RememberedCodec>("bbs_remembered", &NavigatorContinuationSave::bbs_remembered),
    member("bbs_jobs", &NavigatorContinuationSave::bbs_jobs),
    member("calendar_day", &NavigatorContinuationSave::calendar_day),
    member("crossed", &NavigatorContinuationSave::crossed),
    member("deadlines", &NavigatorContinuationSave::deadlines),
    member("expired", &NavigatorContinuationSave::expired),
    member("memory", &NavigatorContinuationSave::memory),
    member("clearance_at", &NavigatorContinuationSave::clearance_at, kNone),
    member("drift", &NavigatorContinuationSave::drift),
    member("skips", &NavigatorContinuationSave::skips),
    member_with<OptionalIndex>("frame", &NavigatorContinuationSave::frame, kNone),
    member("script_ship_serial", &NavigatorContinuationSave::script_ship_serial, kDefault),
};

// Row order matters here as well: NavigatorRuntimeSave::write_json finds `second_units` by its
// position, 11 counting from 0. Adding rows after it leaves that number valid, adding them before
// does not.
const auto kRuntimeMembers = orv_core::json::Members{
    "NavigatorRuntimeSave",
    member("career", &NavigatorRuntimeSave::career),
    member("missiles", &NavigatorRuntimeSave::missiles),
    member("decoys", &NavigatorRuntimeSave::decoys),
    member("next_decoy", &NavigatorRuntimeSave::next_decoy),
    member("effects", &NavigatorRuntimeSave::effects),
    member("ship_target", &NavigatorRuntimeSave::ship_target, kNone),
    member("launch_cleared", &NavigatorRuntimeSave::launch_cleared),
    member_with<OptionalIndex>("warned_at", &NavigatorRuntimeSave::warned_at, kNone),
    member("traffic_carry", &NavigatorRuntimeSave::traffic_carry),
    member("contract_spawned", &NavigatorRuntimeSave::contract_spawned),
    member("continuation", &NavigatorRuntimeSave::continuation, kNone),
    member("second_units", &NavigatorRuntimeSave::second_units, kDefault),
};

// The outermost table. `runtime` may be empty, and so may the `continuation` inside it, so
// validate tests both before it applies their checks.
const auto kNavigatorMembers = orv_core::json::Members{
    "NavigatorSave",
    member("system_code", &NavigatorSave::system_code),
    member("clock", &NavigatorSave::clock),
    member("start_clock", &NavigatorSave::start_clock),
    member("world_epoch", &NavigatorSave::world_epoch, kNone),
    member("new_game", &NavigatorSave::new_game, kNone),
    member_with<IndexCodec>("page", &NavigatorSave::page),
    member("view", &NavigatorSave::view),
    member_with<IndexCodec>("selected", &NavigatorSave::selected),
    member_with<OptionalIndex>("target", &NavigatorSave::target, kNone),
    member_with<OptionalIndex>("locked", &NavigatorSave::locked, kNone),
    member("destination", &NavigatorSave::destination, kNone),
    member("altitude", &NavigatorSave::altitude),
    member_with<OptionalIndex>("docked", &NavigatorSave::docked, kNone),
    member("legal", &NavigatorSave::legal),
    member_with<OptionalIndex>("offended", &NavigatorSave::offended, kNone),
    member("ship_lock", &NavigatorSave::ship_lock, kNone),
    member("missile_lock", &NavigatorSave::missile_lock, kNone),
    member("missile_view", &NavigatorSave::missile_view, kNone),
    member("sequence", &NavigatorSave::sequence, kNone),
    member("takeoff", &NavigatorSave::takeoff, kNone),
    member("landed", &NavigatorSave::landed, kNone),
    member("final_leg", &NavigatorSave::final_leg, kDefault),
    member_with<OptionalIndex>("spawned", &NavigatorSave::spawned, kNone),
    member("ships", &NavigatorSave::ships, kDefault),
    member_with<PortsCodec>("traffic", &NavigatorSave::traffic, kDefault),
    member("random", &NavigatorSave::random, kNone),
    member("deep_space", &NavigatorSave::deep_space, kDefault),
    member("markets", &NavigatorSave::markets, kDefault),
    member("script_canisters", &NavigatorSave::script_canisters, kDefault),
    member("script_sites", &NavigatorSave::script_sites, kDefault),
    member("runtime", &NavigatorSave::runtime, kNone),
};

template <class T, class M>
Result<T> read_with(const M& members, Reader& in, Unknown unknown) {
    // Value-initialized, so a member that the read leaves alone has a defined value instead of
    // whatever was in memory.
    T record{};
    ORV_TRY_VOID(members.read(in, record, unknown));
    return record;
}

// --- validation ---------------------------------------------------------------------

constexpr double kMaxClock = 1e12;
// Shared cap for station, body and page numbers and the like. The checks compare with `>`, so
// 1,000,000 itself still passes; the same holds for the other caps below that are tested that way.
constexpr std::uint64_t kMaxIndex = 1'000'000;
// Bounds the calendar day and the day of each station's offers, before continuation_ties compares
// them with the clock.
constexpr std::uint32_t kMaxDay = 11'574'075;
// Highest model number accepted for pursuers, hulls on offer and ships on a board: 465 passes, 466
// is refused.
constexpr std::uint32_t kMaxModel = 465;
// Applies separately to the navigator's `ships` and to the continuation's `pursuers`, so a save
// may hold 256 of both.
constexpr std::size_t kMaxShips = 256;
// Limits the lists keyed by system and station, `offers` and `boards`, each on its own.
constexpr std::size_t kMaxKeyed = 1'024;
// Per station: the hulls in one offers entry, or the ships on one board.
constexpr std::size_t kMaxHulls = 13;
// Per station: the posts in one offers entry, or the entries on one board.
constexpr std::size_t kMaxPosts = 18;
constexpr std::size_t kMaxLong = 4'096;  // destinations, days, deadlines, effects, contracts
constexpr std::size_t kMaxJobs = 25;
constexpr std::size_t kMaxDecoys = 16;
// Top bit of a 32-bit id, set on every decoy id a save may hold. The remaining 31 bits are the
// decoy's number, which is compared with `next_decoy`.
constexpr std::uint32_t kDecoyBit = 0x8000'0000;
// Membership is exact, not a range: 34 and 40 are accepted here, but 36 and 38 between them belong
// to the takeoff list.
constexpr std::uint8_t kSequenceStages[] = {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 40, 42, 54, 56};
// Overlaps the landed list in 48 and 52, so a stage number alone does not tell which of the two
// fields it came from.
constexpr std::uint8_t kTakeoffStages[] = {36, 38, 48, 52};
constexpr std::uint8_t kLandedStages[] = {46, 48, 50, 52};
// Start types are tested only from above, so 0 to 5 pass.
constexpr std::uint8_t kLastStartType = 5;

// A save owes at most this many calendar days to its clock: the clock and the calendar
// move together (every advance and transit step ticks its days), so a saved game owes
// none; one is allowed for a save taken between the two.
constexpr std::uint32_t kOwedDays = 1;
// The longest real time a stretched transit plays: the game stretches a jump to at most
// 45 s (the hyperspace clips' longest), and the bound leaves room for rounding.
constexpr double kLongestStretchedSeconds = 64;

// The texts of the continuation's ties to the clock, checked after every other check.
constexpr std::string_view kLongTransit = "Save has a hyperspace transit whose total length is out of range.";
constexpr std::string_view kBadTransitStretch = "Save has an invalid hyperspace transit stretch.";
// The placeholders are filled in order: the saved calendar day first, then the day worked out from
// the clock.
constexpr std::string_view kCalendarBehind = "Save has calendar day {} but its clock is on day {}.";
constexpr std::string_view kOffersBehind = "Save has station offers of day {} behind its calendar day {}.";
// The calendar and the offers never run ahead of the clock: the daily tick runs only for
// days past the calendar's, so a calendar ahead would stop the ticks until the clock caught
// up, and offers ahead would stay unrenewed as long.
constexpr std::string_view kCalendarAhead = "Save has calendar day {} ahead of its clock's day {}.";
// The arguments are the offers' day, their place in the list, then the clock's day. The index sits
// in the middle, so the order at the call must follow this sentence.
constexpr std::string_view kOffersAhead = "Save has station offers of day {} (`offers[{}]`) ahead of its clock's day {}.";
// A market's day runs with the clock's: no game makes one ahead of it (one left behind is
// the navigator's to bring forward, or to make anew when it is very old).
constexpr std::string_view kMarketAhead = "Save has a market of day {} (`markets[{}]`) ahead of its clock's day {}.";

// Both ends are included. The finiteness test comes first, so NaN and infinities fail whatever the
// bounds; with HUGE_VAL as `high` this means any finite number from `low` up.
bool in_range(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

using orv_core::format;
using Found = std::optional<std::string>;

// The first component of these vectors that is not finite, named `name`[k] in `what`.
Found non_finite(std::string_view what, std::initializer_list<std::pair<std::string_view, const orv_core::npc::Vector*>> vectors) {
    // The list holds pointers, so the vectors are looked at in place. The result names one
    // component: with `what` as `ships[2].` and a NaN in the second slot of `up`, it reads
    // `ships[2].up[1]`.
    for (const auto& [name, v] : vectors)
        for (std::size_t k = 0; k < v->size(); ++k)
            if (!std::isfinite((*v)[k])) return format("`{}{}[{}]` is {:?}", what, name, k, (*v)[k]);
    return std::nullopt;
}

// A plain linear search, so the stage lists need not be kept sorted.
bool one_of(std::uint8_t v, std::span<const std::uint8_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// Returns the first fault of one pursuer, or nothing when it passes. `k` is its place in the list
// and serves only to name it in the text.
Found pursuer_fault(const orv_core::npc::Persisted& p, std::size_t k) {
    const std::string at = format("pursuers[{}].", k);
    if (auto found = non_finite(at, {{"velocity", &p.velocity}, {"forward", &p.forward}, {"up", &p.up}})) return found;
    // The first element spells out std::pair and fixes the type of the list; the braced ones after
    // it are converted to that type. HUGE_VAL leaves the upper side open, while in_range still
    // refuses an infinite value.
    for (const auto& [name, v] : {std::pair{"max_speed", p.max_speed}, {"accel", p.accel}, {"turn_rate", p.turn_rate}})
        if (!in_range(v, 0, HUGE_VAL)) return format("`{}{}` is {:?}, not a finite number from 0", at, name, v);
    if (p.radius < 0) return format("`{}radius` is {}, below 0", at, p.radius);
    if (p.model > kMaxModel) return format("`{}model` is {}, above {}", at, p.model, kMaxModel);
    return std::nullopt;
}

// The continuation's own bounds: the first member outside them, with its value.
Found continuation_fault(const NavigatorContinuationSave& c) {
    // Written as a negated conjunction so that NaN fails too. With a total of 100, remaining may
    // be 0 to 100 inclusive. The total has no cap here; continuation_ties sets one.
    if (c.transit && !(std::isfinite(c.transit->remaining) && std::isfinite(c.transit->total) &&
                       c.transit->remaining >= 0 && c.transit->remaining <= c.transit->total))
        return format("`transit` has {:?} remaining of a total of {:?}", c.transit->remaining, c.transit->total);
    // The size is tested before the loop, here and for the lists below, so an oversized list is
    // refused without walking its elements.
    if (c.pursuers.size() > kMaxShips) return format("`pursuers` holds {}, above {}", c.pursuers.size(), kMaxShips);
    for (std::size_t k = 0; k < c.pursuers.size(); ++k)
        if (auto found = pursuer_fault(c.pursuers[k], k)) return found;
    if (c.offers.size() > kMaxKeyed) return format("`offers` holds {}, above {}", c.offers.size(), kMaxKeyed);
    // Declared outside the loop because the boards further down are checked against the same keys.
    std::unordered_set<StationKey, StationKeyHash> offer_keys;
    for (std::size_t k = 0; k < c.offers.size(); ++k) {
        const OffersEntry& e = c.offers[k];
        const StationOffers& o = e.offers;
        if (e.station > kMaxIndex) return format("`offers[{}]` station is {}, above {}", k, e.station, kMaxIndex);
        if (o.day > kMaxDay) return format("`offers[{}]` day is {}, above {}", k, o.day, kMaxDay);
        // The system code is stored twice, as the entry's key and inside the offers. They have to
        // agree, or the offers of one system would be filed under another.
        if (e.code != o.code) return format("`offers[{}]` of system {} is keyed under system {}", k, o.code, e.code);
        // insert reports false in `second` when the key was there already, so the later of two
        // equal entries is the one named.
        if (!offer_keys.insert({e.code, e.station}).second)
            return format("`offers[{}]` repeats system {} station {}", k, e.code, e.station);
        if (o.hulls.size() > kMaxHulls) return format("`offers[{}]` has {} hulls, above {}", k, o.hulls.size(), kMaxHulls);
        for (const auto& hull : o.hulls)
            if (hull.model > kMaxModel) return format("`offers[{}]` has a hull of model {}, above {}", k, hull.model, kMaxModel);
        if (o.posts.size() > kMaxPosts) return format("`offers[{}]` has {} posts, above {}", k, o.posts.size(), kMaxPosts);
        if (o.destinations.size() > kMaxLong)
            return format("`offers[{}]` has {} destinations, above {}", k, o.destinations.size(), kMaxLong);
    }
    if (c.boards.size() > kMaxKeyed) return format("`boards` holds {}, above {}", c.boards.size(), kMaxKeyed);
    std::unordered_set<StationKey, StationKeyHash> board_keys;
    for (std::size_t k = 0; k < c.boards.size(); ++k) {
        const auto& b = c.boards[k];
        if (b.station > kMaxIndex) return format("`boards[{}]` station is {}, above {}", k, b.station, kMaxIndex);
        const StationKey key{b.system, b.station};
        // A station may appear once in `boards` and not also in `offers`. If system 7 station 2
        // has offers, a board for that same pair is refused even when it is the only such board.
        if (!board_keys.insert(key).second || offer_keys.contains(key))
            return format("`boards[{}]` repeats system {} station {}", k, b.system, b.station);
        if (b.board.entries.size() > kMaxPosts)
            return format("`boards[{}]` has {} entries, above {}", k, b.board.entries.size(), kMaxPosts);
        if (b.board.ships.size() > kMaxHulls)
            return format("`boards[{}]` has {} ships, above {}", k, b.board.ships.size(), kMaxHulls);
        for (const auto& ship : b.board.ships)
            if (ship.model > kMaxModel) return format("`boards[{}]` has a ship of model {}, above {}", k, ship.model, kMaxModel);
    }
    if (c.bbs_jobs.size() > kMaxJobs) return format("`bbs_jobs` holds {}, above {}", c.bbs_jobs.size(), kMaxJobs);
    if (c.calendar_day > kMaxDay) return format("`calendar_day` is {}, above {}", c.calendar_day, kMaxDay);
    if (c.crossed.size() > kMaxLong) return format("`crossed` holds {} days, above {}", c.crossed.size(), kMaxLong);
    for (std::size_t i = 0; i < c.crossed.size(); ++i) {
        // Together with the next test this makes `crossed` strictly ascending and ending no later
        // than the calendar day. For calendar day 12, [3, 7, 12] passes, [3, 7, 7] fails at index
        // 2 for the repeat, and [3, 13] fails at index 1 for lying ahead.
        if (c.crossed[i] > c.calendar_day)
            return format("`crossed[{}]` is day {}, after the calendar day {}", i, c.crossed[i], c.calendar_day);
        if (i > 0 && c.crossed[i] <= c.crossed[i - 1])
            return format("`crossed[{}]` is day {}, not after day {}", i, c.crossed[i], c.crossed[i - 1]);
    }
    if (c.deadlines.size() > kMaxLong) return format("`deadlines` holds {}, above {}", c.deadlines.size(), kMaxLong);
    if (c.expired.size() > kMaxLong) return format("`expired` holds {}, above {}", c.expired.size(), kMaxLong);
    // Uniqueness goes by the contract id alone; two deadlines may fall on the same day.
    std::unordered_set<std::uint32_t> deadline_ids;
    for (std::size_t k = 0; k < c.deadlines.size(); ++k)
        if (!deadline_ids.insert(c.deadlines[k].contract).second)
            return format("`deadlines[{}]` repeats the id {}", k, c.deadlines[k].contract);
    // An angle from 0 to pi, both included. An absent angle is valid and skips the test.
    if (c.memory.angle && !in_range(*c.memory.angle, 0, std::numbers::pi))
        return format("`memory.angle` is {:?}, outside 0.0 to {:?}", *c.memory.angle, std::numbers::pi);
    if (c.clearance_at && !in_range(*c.clearance_at, 0, kMaxClock))
        return format("`clearance_at` is {:?}, outside 0.0 to {:?}", *c.clearance_at, kMaxClock);
    if (c.frame && *c.frame > kMaxIndex) return format("`frame` is {}, above {}", *c.frame, kMaxIndex);
    return std::nullopt;
}

// The continuation checks beyond the record's own bounds, each with its own text: the
// transit's stretch and length (a huge stretch makes its real times infinite, a huge total
// a transit that never ends), and the calendar tied to the clock (a load ticks every day
// between the saved calendar day and the clock's, and brings station offers forward one
// day at a time from their own day).
Result<void> continuation_ties(const NavigatorContinuationSave& c, double clock, double start_clock) {
    if (const auto& t = c.transit) {
        // Phrased as a negated `<=`, so a NaN total would be refused as well. An equal value,
        // 1e12, still passes.
        if (!(t->total <= kMaxClock))
            return Error{orv_core::text::with_detail(kLongTransit, format("`transit.total` is {:?}", t->total))};
        // A stretch up to 1 passes for any accepted total, since it cannot lengthen the transit.
        // Above 1 the product total * stretch is capped at 64 * kTransitRate: a stretch of 2
        // allows a total of up to 32 * kTransitRate, a stretch of 4 only 16 * kTransitRate.
        const bool stretch_ok = std::isfinite(t->stretch) && t->stretch > 0 &&
                                (t->stretch <= 1 || t->total * t->stretch <= kLongestStretchedSeconds * kTransitRate);
        if (!stretch_ok)
            return Error{orv_core::text::with_detail(kBadTransitStretch, format("`transit.stretch` is {:?}", t->stretch))};
    }
    // Counted from both clocks, which validate has already found finite, in range and in order
    // before it calls this function.
    const std::uint32_t today = calendar_day(clock, start_clock);
    // With today at 10, calendar days 9 and 10 pass this test and the next; 8 is refused as behind
    // and 11 as ahead. The sum is done in 64 bits so that it cannot wrap around.
    if (std::uint64_t{c.calendar_day} + kOwedDays < today)
        return Error{orv_core::format(kCalendarBehind, c.calendar_day, today)};
    if (c.calendar_day > today) return Error{orv_core::format(kCalendarAhead, c.calendar_day, today)};
    for (std::size_t k = 0; k < c.offers.size(); ++k) {
        const std::uint32_t day = c.offers[k].offers.day;
        // Offers are measured against the calendar on the low side and the clock on the high side.
        // With the calendar at 9 and the clock at 10, offers of day 8, 9 or 10 pass, those of day
        // 7 are behind and those of day 11 ahead.
        if (std::uint64_t{day} + kOwedDays < c.calendar_day)
            return Error{orv_core::format(kOffersBehind, day, c.calendar_day)};
        if (day > today) return Error{orv_core::format(kOffersAhead, day, k, today)};
    }
    return {};
}

// The runtime's own bounds: the first member outside them, with its value.
Found runtime_fault(const NavigatorRuntimeSave& r) {
    // Half open, unlike in_range: 0 is allowed and 1 is not, so the test is spelled out.
    if (!(std::isfinite(r.traffic_carry) && r.traffic_carry >= 0 && r.traffic_carry < 1))
        return format("`traffic_carry` is {:?}, not from 0.0 to below 1.0", r.traffic_carry);
    // Also half open: the count of units has to stay below kSecondUnits, as a full second's worth
    // is out of range.
    if (r.second_units >= kSecondUnits)
        return format("`second_units` is {}, not below {}", r.second_units, kSecondUnits);
    if (!r.missiles.validate()) return std::string("`missiles` is not a missile field the game keeps");
    if (r.decoys.size() > kMaxDecoys) return format("`decoys` holds {}, above {}", r.decoys.size(), kMaxDecoys);
    std::unordered_set<std::uint32_t> decoy_ids;
    for (std::size_t k = 0; k < r.decoys.size(); ++k) {
        const auto& d = r.decoys[k];
        // Tested before the number part is compared further down, since that comparison masks this
        // bit away and could no longer notice that it was missing.
        if ((d.id & kDecoyBit) == 0) return format("`decoys[{}].id` is {:#x}, without its top bit", k, d.id);
        if (d.radius < 0) return format("`decoys[{}].radius` is {}, below 0", k, d.radius);
        if (!decoy_ids.insert(d.id).second) return format("`decoys[{}].id` repeats {:#x}", k, d.id);
    }
    // Keeps the counter within the 31 bits left beside the top bit; a larger value would run into
    // the decoy mark.
    if (r.next_decoy >= kDecoyBit) return format("`next_decoy` is {}, above {}", r.next_decoy, kDecoyBit - 1);
    // Saved decoy numbers must lie below the counter, so an id built from the counter does not
    // match one already in the list. With `next_decoy` at 5, 0x80000004 passes and 0x80000005 is
    // refused.
    for (std::size_t k = 0; k < r.decoys.size(); ++k)
        if ((r.decoys[k].id & ~kDecoyBit) >= r.next_decoy)
            return format("`decoys[{}].id` is {:#x}, not below `next_decoy` {}", k, r.decoys[k].id, r.next_decoy);
    if (r.effects.size() > kMaxLong) return format("`effects` holds {}, above {}", r.effects.size(), kMaxLong);
    // The effect check's own sentence ("Save has an effect with ...") says what it found.
    if (auto effects = orv_core::effects::validate_saved(r.effects); !effects) {
        // A view into the error's text, valid while `effects` lives, that is to the end of this if
        // statement. It is trimmed without copying, and format builds a new string before the
        // error goes away.
        std::string_view found = effects.error().text;
        // 9 is the length of "Save has " with its trailing space. Without the trimming the text
        // would read as one sentence inside another; a text without that opening is kept as it is.
        if (found.starts_with("Save has ")) found.remove_prefix(9);
        if (found.ends_with('.')) found.remove_suffix(1);
        return format("`effects` holds {}", found);
    }
    if (r.contract_spawned.size() > kMaxLong)
        return format("`contract_spawned` holds {}, above {}", r.contract_spawned.size(), kMaxLong);
    if (r.warned_at && *r.warned_at > kMaxIndex) return format("`warned_at` is {}, above {}", *r.warned_at, kMaxIndex);
    return std::nullopt;
}

}  // namespace

void SequenceSave::write_json(Writer& out) const { kSequenceMembers.write(out, *this); }
Result<SequenceSave> SequenceSave::read_json(Reader& in) {
    // Unknown::Refuse is passed by all the readers here, for keys that the table does not list. A
    // new field therefore needs its row in the table before it can be part of a save.
    return read_with<SequenceSave>(kSequenceMembers, in, Unknown::Refuse);
}

void LandedSave::write_json(Writer& out) const { kLandedMembers.write(out, *this); }
Result<LandedSave> LandedSave::read_json(Reader& in) {
    return read_with<LandedSave>(kLandedMembers, in, Unknown::Refuse);
}

void Memory::write_json(Writer& out) const { kMemoryMembers.write(out, *this); }
Result<Memory> Memory::read_json(Reader& in) { return read_with<Memory>(kMemoryMembers, in, Unknown::Refuse); }

void ScriptCanister::write_json(Writer& out) const { kCanisterMembers.write(out, *this); }
Result<ScriptCanister> ScriptCanister::read_json(Reader& in) {
    return read_with<ScriptCanister>(kCanisterMembers, in, Unknown::Refuse);
}

// Written as the array [code, station, offers] instead of an object, so system 7 station 2 begins
// with 7, 2. The order is the format and must match the index tests in read_json.
void OffersEntry::write_json(Writer& out) const {
    out.begin_array();
    out.integer(code);
    out.integer(station);
    offers.write_json(out);
    out.end_array();
}

Result<OffersEntry> OffersEntry::read_json(Reader& in) {
    OffersEntry entry;
    // The callback runs with the element's index: 0 is the system code, 1 the station, and the
    // last branch takes the remaining index, 2. Agreement between this code and the one inside the
    // offers is left to continuation_fault.
    ORV_TRY_VOID(in.read_fixed(3, "a tuple of size 3", [&](Reader& r, std::size_t k) -> Result<void> {
        if (k == 0) return orv_core::json::Codec<std::uint32_t>::read(r, entry.code);
        if (k == 1) return orv_core::json::Codec<std::uint64_t>::read(r, entry.station);
        return orv_core::json::Codec<StationOffers>::read(r, entry.offers);
    }));
    return entry;
}

void NavigatorContinuationSave::write_json(Writer& out) const {
    // The one key a record leaves out: the script ship serial while it is 0.
    constexpr std::size_t kSerial = 18;
    // The predicate gets a row's position in kContinuationMembers and returns true for the one to
    // skip. A nonzero serial is written like any other member.
    kContinuationMembers.write(out, *this, [&](std::size_t i) { return i == kSerial && script_ship_serial == 0; });
}
Result<NavigatorContinuationSave> NavigatorContinuationSave::read_json(Reader& in) {
    return read_with<NavigatorContinuationSave>(kContinuationMembers, in, Unknown::Refuse);
}

void NavigatorRuntimeSave::write_json(Writer& out) const {
    constexpr std::size_t kSecondUnitsKey = 11;
    // The same scheme as for the continuation: `second_units` is skipped while it is 0, and its
    // row is marked kDefault so that a record without it can be read back.
    kRuntimeMembers.write(out, *this, [&](std::size_t i) { return i == kSecondUnitsKey && second_units == 0; });
}
Result<NavigatorRuntimeSave> NavigatorRuntimeSave::read_json(Reader& in) {
    return read_with<NavigatorRuntimeSave>(kRuntimeMembers, in, Unknown::Refuse);
}

void NavigatorSave::write_json(Writer& out) const { kNavigatorMembers.write(out, *this); }
Result<NavigatorSave> NavigatorSave::read_json(Reader& in) {
    return read_with<NavigatorSave>(kNavigatorMembers, in, Unknown::Refuse);
}

// Stops at the first fault and returns it; the record itself is not changed. read_json does not
// call this, so a record fresh from JSON still has to pass here. The order of the tests decides
// which text a save with several faults gets.
Result<void> NavigatorSave::validate() const {
    const auto fail = [](std::string_view sentence, const std::string& found) {
        return Error{orv_core::text::with_detail(sentence, found)};
    };
    // An absent epoch is valid. A NaN or infinite one gets this same text, because in_range
    // refuses it, whereas the two clocks have a text of their own for that case.
    if (world_epoch && !in_range(*world_epoch, 0, kMaxClock))
        return fail(kBadCreationClock, format("`world_epoch` is {:?}, outside 0.0 to {:?}", *world_epoch, kMaxClock));
    // Finiteness comes ahead of the range test further down, so a NaN clock is reported as not
    // finite and not as out of range.
    if (!std::isfinite(clock)) return fail(kNonFiniteClock, format("`clock` is {:?}", clock));
    if (!std::isfinite(start_clock)) return fail(kNonFiniteClock, format("`start_clock` is {:?}", start_clock));
    if (runtime) {
        // The continuation is checked before the rest of the runtime. Only its own bounds are
        // covered at this point; its ties to the clock wait until the clocks have been checked.
        if (runtime->continuation)
            if (auto found = continuation_fault(*runtime->continuation)) return fail(kBadContinuation, *found);
        if (auto found = runtime_fault(*runtime)) return fail(kBadLiveState, *found);
    }
    if (ships.size() > kMaxShips) return fail(kTooManyShips, format("{}, above {}", ships.size(), kMaxShips));
    for (std::size_t k = 0; k < ships.size(); ++k) {
        const auto& ship = ships[k];
        const std::string at = format("ships[{}].", k);
        // The speed is a single number, so it has its own test after the three vectors. Neither
        // test limits size: any finite value passes.
        if (auto found = non_finite(at, {{"velocity", &ship.velocity}, {"forward", &ship.forward}, {"up", &ship.up}}))
            return fail(kNonFiniteShip, *found);
        if (!std::isfinite(ship.speed)) return fail(kNonFiniteShip, format("`{}speed` is {:?}", at, ship.speed));
    }
    for (const auto& [name, value] : {std::pair{"clock", clock}, {"start_clock", start_clock}})
        if (!in_range(value, 0, kMaxClock))
            return fail(kClockOutOfRange, format("`{}` is {:?}, outside 0.0 to {:?}", name, value, kMaxClock));
    // No game runs its clock back past its start. The calendar counts a clock before the
    // start as day 0, so such a save would pass the calendar's ties to the clock and then
    // keep the calendar, the offers and the boards standing until the clock caught up.
    if (clock < start_clock)
        return fail(kClockBeforeStart, format("`clock` is {:?}, `start_clock` is {:?}", clock, start_clock));
    // Plain indices and optional ones are put in one list as optionals. A plain index always holds
    // a value and so is always tested; an empty one is skipped.
    const std::pair<const char*, std::optional<std::size_t>> indices[] = {
        {"page", page}, {"selected", selected}, {"spawned", spawned}, {"docked", docked}, {"target", target}, {"locked", locked}};
    for (const auto& [name, index] : indices)
        if (index && *index > kMaxIndex)
            return fail(kIndexOutOfRange, format("`{}` is {}, above {}", name, *index, kMaxIndex));
    if (altitude < 0) return fail(kNegativeAltitude, format("`altitude` is {}", altitude));
    // The station and the stage share one sentence, and the detail after it tells which of the two
    // was wrong. Without a sequence both tests are skipped.
    if (sequence && sequence->station > kMaxIndex)
        return fail(kBadSequenceStage, format("`sequence.station` is {}, above {}", sequence->station, kMaxIndex));
    if (sequence && !one_of(sequence->state, kSequenceStages))
        return fail(kBadSequenceStage, format("`sequence.state` is {}", sequence->state));
    // `takeoff` is the bare stage number, while `sequence` and `landed` are records that also
    // carry an index to be bounded.
    if (takeoff && !one_of(*takeoff, kTakeoffStages)) return fail(kBadTakeoff, format("`takeoff` is {}", *takeoff));
    if (landed && landed->index > kMaxIndex)
        return fail(kBadLanding, format("`landed.index` is {}, above {}", landed->index, kMaxIndex));
    if (landed && !one_of(landed->state, kLandedStages)) return fail(kBadLanding, format("`landed.state` is {}", landed->state));
    if (new_game) {
        if (new_game->start_type > kLastStartType)
            return fail(kBadNewGame, format("`new_game.start_type` is {}, above {}", new_game->start_type, kLastStartType));
        // Zero is allowed for both cargo and cash; only negative amounts are refused.
        if (new_game->cargo < 0) return fail(kBadNewGame, format("`new_game.cargo` is {}, below 0", new_game->cargo));
        if (new_game->cash < 0) return fail(kBadNewGame, format("`new_game.cash` is {}, below 0", new_game->cash));
    }
    // Has to stay below the clock tests: the day is computed from `clock` and `start_clock`, and
    // the result means something only once both are known to be finite and in order.
    if (runtime && runtime->continuation) ORV_TRY_VOID(continuation_ties(*runtime->continuation, clock, start_clock));
    // Worked out here again because markets are checked even in a save that has no runtime or
    // continuation.
    const std::uint32_t today = calendar_day(clock, start_clock);
    // The test leaves a margin of one day: with today at 10, a market of day 11 still passes and
    // one of day 12 is refused. Nothing is refused for being old.
    for (std::size_t k = 0; k < markets.size(); ++k)
        if (markets[k].day > std::uint64_t{today} + kOwedDays) return Error{format(kMarketAhead, markets[k].day, k, today)};
    return {};
}

}  // namespace orvane::navigation

namespace orv_core::json {

namespace nav = orvane::navigation;

namespace {
template <class T, class M>
Result<void> read_into(const M& members, Reader& in, T& out, Unknown unknown) {
    // The target may already hold data, so it is reset before reading and nothing of its former
    // content mixes with the new. For the same reason a failed read does not leave the old value
    // in place.
    out = T{};
    return members.read(in, out, unknown);
}
}  // namespace

// These codecs serve records that have no read_json of their own. The tables they use sit in an
// unnamed namespace, reachable through `nav::` only within this source file, so the definitions
// have to stay beside them.
Result<void> Codec<nav::NewGameState>::read(Reader& in, nav::NewGameState& out) {
    return read_into(nav::kNewGameMembers, in, out, Unknown::Refuse);
}
void Codec<nav::NewGameState>::write(Writer& w, const nav::NewGameState& v) { nav::kNewGameMembers.write(w, v); }

Result<void> Codec<nav::SavedMarket>::read(Reader& in, nav::SavedMarket& out) {
    return read_into(nav::kSavedMarketMembers, in, out, Unknown::Refuse);
}
void Codec<nav::SavedMarket>::write(Writer& w, const nav::SavedMarket& v) { nav::kSavedMarketMembers.write(w, v); }

Result<void> Codec<nav::Destination>::read(Reader& in, nav::Destination& out) {
    return read_into(nav::kDestinationMembers, in, out, Unknown::Refuse);
}
void Codec<nav::Destination>::write(Writer& w, const nav::Destination& v) { nav::kDestinationMembers.write(w, v); }

Result<void> Codec<nav::Deadline>::read(Reader& in, nav::Deadline& out) {
    return read_into(nav::kDeadlineMembers, in, out, Unknown::Refuse);
}
void Codec<nav::Deadline>::write(Writer& w, const nav::Deadline& v) { nav::kDeadlineMembers.write(w, v); }

Result<void> Codec<nav::Transit>::read(Reader& in, nav::Transit& out) {
    return read_into(nav::kTransitMembers, in, out, Unknown::Refuse);
}
void Codec<nav::Transit>::write(Writer& w, const nav::Transit& v) { nav::kTransitMembers.write(w, v); }

Result<void> Codec<nav::ScriptSite>::read(Reader& in, nav::ScriptSite& out) {
    return read_into(nav::kSiteMembers, in, out, Unknown::Refuse);
}
void Codec<nav::ScriptSite>::write(Writer& w, const nav::ScriptSite& v) { nav::kSiteMembers.write(w, v); }

// A view has no table; it goes through ViewCodec and the names in kViewNames, which makes those
// names part of the saved format.
Result<void> Codec<nav::View>::read(Reader& in, nav::View& out) { return nav::ViewCodec::read(in, out); }
void Codec<nav::View>::write(Writer& w, const nav::View& v) { nav::ViewCodec::write(w, v); }

}  // namespace orv_core::json
