// The navigator's side of the docked services: each station's offers (posts and hulls)
// made on first look and carried forward, a look at a market that does not make it, the
// small table lookups of the docked screens, the customs scan, and the mission offers and
// briefings that the station's posts and military desk lead to.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/text.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::string_view kNoSystemTables = "this cache has no system tables (cache v15)";
constexpr std::uint32_t kSmugglingOffence = 7;
constexpr std::uint64_t kRemovalShipType = 16;
// Both ends are included: surface_pick accepts models 119 to 122.
constexpr std::uint32_t kFirstSurfaceBase = 119;
constexpr std::uint32_t kLastSurfaceBase = 122;
// military_briefing branches on these offer codes: the first two need a surface base as their
// place, and the third gets the assassination text when the offer is also a strike.
constexpr std::uint16_t kPhotographCode = 0x9855;
constexpr std::uint16_t kBombingCode = 0x9856;
constexpr std::uint16_t kAssassinationCode = 0x9857;
constexpr std::string_view kNoSurface = "No destination surface could be found.";
constexpr std::string_view kDefaultShip = "Trader";
// Strike targets lie within 30.00 light years of the base system.
constexpr std::int32_t kStrikeRadius = 3000;

// An absent payload and one that does not decode both give none. The offer and briefing builders
// then go on with a null names pointer, so missing names are not an error for them.
std::optional<orv_core::names::Names> load_names(const orv_content::AssetLookup& cache) {
    const auto bytes = cache.payload("base:text/names");
    if (!bytes) return std::nullopt;
    auto names = orv_core::names::Names::from_bytes(*bytes);
    if (!names) return std::nullopt;
    return std::move(*names);
}

// Here a missing payload is an error, unlike in load_names. station_world and station_offers pass
// it up, while tech_level and smuggling_scan turn it into none.
Result<orv_core::galaxy::Tables> system_tables(const orv_content::AssetLookup& cache) {
    const auto bytes = cache.payload("base:world/system-tables");
    if (!bytes) return Error{std::string(kNoSystemTables)};
    return orv_core::galaxy::Tables::from_bytes(*bytes);
}

}  // namespace

// The low 16 bits of the seed and the side pick the model, so a contract keeps the same ship each
// time its briefing is opened. The default name covers an empty callback, a model without a name
// and an empty name.
std::string removal_ship_name(const ModelName& model_name, std::uint8_t side, std::uint32_t seed) {
    const std::uint32_t model =
        orv_core::npc::model_for_fraction(kRemovalShipType, side, static_cast<std::uint16_t>(seed & 0xFFFF));
    if (model_name)
        if (auto name = model_name(model); name && !name->empty()) return *name;
    return std::string(kDefaultShip);
}

// Describes a station of the current system to the mission builders. An index outside `entries` or
// `bodies` leaves that name empty and is not an error. `names` may be null; it is handed on as a
// pointer, so callers keep the loaded names in a local that outlives the world.
Result<orv_core::bulletin::World> Navigator::station_world(const orv_content::AssetLookup& cache,
                                                           std::size_t station,
                                                           const orv_core::names::Names* names) const {
    ORV_TRY(const auto systems, system_tables(cache));
    const std::uint32_t code = system_code();
    const auto inputs = systems.market(code);
    orv_core::bulletin::World world;
    world.system = code;
    world.name = system_index < entries.size() ? entries[system_index].name : std::string();
    if (station < bodies.size()) world.station_name = bodies[station].name;
    world.destinations = offers_destinations(cache);
    world.names = names;
    world.population = inputs.population;
    world.danger = inputs.danger;
    // Drops the low six bits, as station_offers does for `allegiance`: a class word of 197 gives
    // 3.
    world.side = static_cast<std::uint16_t>(systems.details(code).class_word >> 6);
    return world;
}

// Finds the station's offers or makes them, then brings them to today. The result points at the
// stored entry, not a copy, so a change made through it, as in clear_post, stays with the
// navigator.
Result<StationOffers*> Navigator::station_offers(const orv_content::AssetLookup& cache, std::size_t station) {
    // Read before the lookup, so a cache without system tables fails even for a station whose
    // offers already exist.
    ORV_TRY(const auto systems, system_tables(cache));
    // Must come before the creation branch, which indexes `bodies` with `station`.
    if (station >= bodies.size()) return Error{"no such station"};
    const auto names = load_names(cache);
    const orv_core::names::Names* named = names ? &*names : nullptr;
    const std::uint32_t day = today();
    const StationKey key{.code = system_code(), .station = station};

    auto found = offers.find(key);
    if (found == offers.end()) {
        const std::uint32_t code = key.code;
        const auto details = systems.details(code);
        const auto inputs = systems.market(code);
        StationOffers facts;
        facts.code = code;
        facts.name = system_index < entries.size() ? entries[system_index].name : std::string();
        facts.station_name = bodies[station].name;
        facts.destinations = offers_destinations(cache);
        facts.population = inputs.population;
        facts.danger = inputs.danger;
        facts.allegiance = static_cast<std::uint16_t>(details.class_word >> 6);
        facts.military = details.bytes5to8[1];
        facts.civil = details.bytes5to8[3];
        // Counts the starports of the whole system, not something about this station.
        facts.starports = static_cast<std::uint32_t>(
            std::count_if(bodies.begin(), bodies.end(), [](const Body& b) { return b.kind == Kind::Starport; }));

        const auto tables = market_tables();
        // Captures `tables` by reference, so it must not be used after this block ends. Without
        // market tables, or for a good they do not name, the word is "goods".
        const orv_core::bulletin::CommodityName commodity = [&](std::uint32_t good) -> std::string {
            if (tables)
                if (auto name = tables->name(good)) return std::string(*name);
            return "goods";
        };
        // A board kept in `boards` is used up here: it is moved out and its entry erased, then
        // passed to the new offers. Later calls find the offers entry and skip this branch. With
        // no such board, create gets a null pointer.
        std::optional<orv_core::bbs::Board> remembered;
        if (auto board = boards.find(key); board != boards.end()) {
            remembered = std::move(board->second);
            boards.erase(board);
        }
        found = offers
                    .emplace(key, StationOffers::create(facts, station, day, named,
                                                        remembered ? &*remembered : nullptr, commodity))
                    .first;
    }
    // New and existing entries both pass here, so an entry last touched days ago is carried to
    // today before the caller sees its posts.
    found->second.bring_to(day, named);
    return &found->second;
}

// Steps the offers that already exist, in whatever system they lie, and makes none. An entry
// behind `day` gets one daily call however wide the gap: one at day 10 with `day` 13 is stepped
// once and then stands at 13.
void Navigator::daily_offers(const orv_content::AssetLookup& cache, std::uint32_t day, DayTick& tick) {
    std::optional<orv_core::names::Names> names;
    for (auto& [key, o] : offers) {
        if (o.day >= day) continue;
        // Loaded at the first entry that is behind, so a call that finds each entry current reads
        // nothing from the cache.
        if (!names) names = load_names(cache);
        const auto [first, second] = o.daily(names ? &*names : nullptr, day);
        // Set after the step, so daily is entered with the old day still in the entry. The new
        // stamp makes a second call for the same day skip it.
        o.day = day;
        tick.offers_first += first ? 1 : 0;
        tick.offers_second += second ? 1 : 0;
    }
}

// Goes through station_offers, so the offers are made if needed and brought to today first; `post`
// is therefore an index into today's posts.
Result<void> Navigator::clear_post(const orv_content::AssetLookup& cache, std::size_t station, std::size_t post) {
    ORV_TRY(StationOffers* const o, station_offers(cache, station));
    o->clear_post(post);
    return {};
}

// Returns the market by value and stores nothing, so looking at a station does not create its
// entry in `markets`. A live market wins, with whatever trading has done to it; otherwise one is
// generated from the current conditions.
Result<orv_core::market::Market> Navigator::peek_market(const orv_content::AssetLookup& cache,
                                                        std::size_t station) const {
    const StationKey key{.code = system_code(), .station = station};
    if (const auto live = markets.find(key); live != markets.end()) return live->second.market;
    ORV_TRY(const auto trade, conditions(cache));
    const auto tables = market_tables();
    if (!tables) return Error{"this cache has no market tables (cache v20)"};
    // The seed is taken from the system, the station and the market salt into a local, so a peek
    // spends none of the navigator's own random state.
    orv_core::RandomState words = station_seed(key.code, station, kMarketSalt);
    return orv_core::market::Market::generate(*tables, trade.inputs(), words);
}

std::optional<std::uint32_t> Navigator::tech_level(const orv_content::AssetLookup& cache) const {
    const auto systems = system_tables(cache);
    if (!systems) return std::nullopt;
    return systems->tech_level(system_code());
}

// None if the names cannot be loaded, the generator fails, or nothing is left after trimming, so a
// returned name is not empty.
std::optional<std::string> Navigator::company_name(const orv_content::AssetLookup& cache, std::uint32_t seed) const {
    const auto names = load_names(cache);
    if (!names) return std::nullopt;
    const auto made = names->generate(13, seed);
    if (!made) return std::nullopt;
    const std::string text(orv_core::text::trim(orv_core::text::lossy_utf8(*made)));
    if (text.empty()) return std::nullopt;
    return text;
}

// Each test can end the scan with none, and the offence is recorded only after the last one
// passes. Illegal goods are judged by the current system's conditions, and a hold with none ends
// the scan before the system tables are read.
std::optional<orv_core::npc::FineNotice> Navigator::smuggling_scan(const orv_content::AssetLookup& cache,
                                                                   std::span<const std::uint16_t> cargo) {
    const auto trade = conditions(cache);
    if (!trade || orv_core::market::illegal_tonnes(cargo, trade->goods) == 0) return std::nullopt;
    const auto systems = system_tables(cache);
    if (!systems) return std::nullopt;
    const std::uint8_t byte7 = static_cast<std::uint8_t>(systems->details(system_code()).bytes5to8[2]);
    if (!customs_caught(legal.offences, clock, system_code(), byte7)) return std::nullopt;
    // Guarantees that `landed` holds a value below whenever `docked` does not. Both are tested for
    // presence, so being docked at index 0 counts.
    if (!docked && !landed) return std::nullopt;
    auto notice = legal.record(kSmugglingOffence, allegiance);
    // `offended` changes only when the record yields a notice; a docked station takes precedence
    // over a landing.
    if (notice) offended = docked ? docked : std::optional<std::size_t>(landed->index);
    return notice;
}

// Gives 0 for a missing payload, a model past the end of the tables, and a space that is absent,
// zero or negative, so callers cannot tell these apart.
std::uint32_t Navigator::cargo_space(const orv_content::AssetLookup& cache, std::uint32_t model) const {
    const auto records = cache.payload("base:model/records");
    const auto stats = cache.payload("base:ship/stats");
    const auto gameplay = cache.payload("base:gameplay/tables");
    if (!records || !stats || !gameplay) return 0;
    // Counts the rows needed to include this model: model 5 needs 6 rows, so 120 bytes of records
    // and 288 of stats. The sum is 64-bit so that the largest model number does not wrap to 0 and
    // pass the check.
    const std::uint64_t n = std::uint64_t{model} + 1;
    if (records->size() < 20 * n || stats->size() < 48 * n) return 0;
    const orv_core::objects::Models models{.records = *records, .stats = *stats, .gameplay = *gameplay};
    const auto space = models.cargo_space(model);
    return space && *space > 0 ? static_cast<std::uint32_t>(*space) : 0;
}

// Reads two bytes of the model's 48-byte stats row and gives {0, 0} if the row is not wholly
// there. For model 2 the row starts at 96, the table must hold 144 bytes, and bytes 116 and 117
// are read. The second value is just the top bit, 0 or 1.
std::pair<std::uint32_t, std::uint32_t> Navigator::hull_drive(const orv_content::AssetLookup& cache,
                                                              std::uint32_t model) const {
    const auto stats = cache.payload("base:ship/stats");
    const std::uint64_t at = std::uint64_t{model} * 48;
    if (!stats || stats->size() < at + 48) return {0, 0};
    return {(*stats)[at + 20], static_cast<std::uint32_t>((*stats)[at + 21] >> 7)};
}

// --- mission offers and briefings ---------------------------------------------------------

Result<std::optional<orv_core::missions::Offer>> Navigator::mission_offer(const orv_content::AssetLookup& cache,
                                                                          std::size_t station, std::size_t post) {
    // The offers are brought to today before `post` is checked, so a post number kept from an
    // earlier day may now name another post or none. Past the end gives an empty optional, while a
    // bad station or missing tables give an error.
    ORV_TRY(StationOffers* const o, station_offers(cache, station));
    if (post >= o->posts.size()) return std::optional<orv_core::missions::Offer>{};
    const orv_core::bulletin::Post copy = o->posts[post];
    const auto names = load_names(cache);
    ORV_TRY(const auto world, station_world(cache, station, names ? &*names : nullptr));
    return orv_core::missions::offer(copy, world);
}

// Lists the desk's ordinary offers, then the strikes. Nothing is stored: the list is rebuilt on
// each call from the system, station, day and points.
Result<std::vector<orv_core::missions::Offer>> Navigator::military_offers(const orv_content::AssetLookup& cache,
                                                                         std::size_t station,
                                                                         std::uint32_t military_points) {
    const auto names = load_names(cache);
    ORV_TRY(const auto world, station_world(cache, station, names ? &*names : nullptr));
    const std::uint32_t day = today();
    // One random stream serves both offer calls, ordinary offers first. Swapping them, or drawing
    // in between, would change what a given day offers.
    orv_core::RandomState words = military_seed(world.system, station, day);
    auto out = orv_core::missions::military_offers(words, world, day, military_points);

    // The star map around the base holds the hand-made systems as well: only the stars
    // within the radius are targets.
    std::vector<orv_core::bulletin::Destination> targets;
    // The search is centred on the base for the navigator's allegiance, not on the current system.
    const std::uint32_t base = strike_base(allegiance);
    const auto galaxy_bytes = cache.payload("base:world/galaxy-tables");
    // Absent bytes become an error value so that they take the same path as tables that fail to
    // decode: no centre, hence no targets, and the ordinary offers are still returned.
    const auto sectors = galaxy_bytes ? orv_core::sector::Tables::from_bytes(*galaxy_bytes)
                                      : Result<orv_core::sector::Tables>(Error{"no galaxy tables"});
    const auto centre = sectors ? sectors->system_position(base) : std::nullopt;
    const auto around = galaxy_around(cache, base, kStrikeRadius);
    if (centre && around) {
        const auto near = neighbours_within(base, *centre, kStrikeRadius, *sectors);
        const auto systems = system_tables(cache);
        for (const Entry& e : *around) {
            const bool within = std::any_of(near.begin(), near.end(), [&](const Neighbour& n) { return n.code == e.code; });
            // The current system is left out, so a strike is not aimed at the system that offers
            // it.
            if (!within || e.code == world.system) continue;
            const auto inputs = systems ? systems->market(e.code) : orv_core::galaxy::MarketInputs{};
            targets.push_back({.code = e.code, .name = e.name, .population = inputs.population, .danger = inputs.danger});
        }
    }
    auto strikes = orv_core::missions::military_strike_offers(words, world, targets, day, military_points);
    out.insert(out.end(), std::make_move_iterator(strikes.begin()), std::make_move_iterator(strikes.end()));
    return out;
}

// Opens the briefing for an assassination contract. A failed condition is shown as a refusal
// inside the briefing; an error comes back only when the station's world cannot be built.
Result<orv_core::missions::Briefing> Navigator::removal_briefing(const orv_content::AssetLookup& cache,
                                                                 std::size_t station,
                                                                 const orv_core::missions::Offer& contract,
                                                                 const DialogWords& words,
                                                                 const ModelName& model_name) {
    const std::string code_name = system_index < entries.size() ? entries[system_index].name : std::string();
    std::string text = orv_core::missions::assassination_description(contract, system_code(), code_name);
    const auto place = destination_place(cache, contract.destination, static_cast<std::uint16_t>(contract.seed));
    std::string ship = removal_ship_name(model_name, contract.side, contract.seed);
    const auto names = load_names(cache);
    ORV_TRY(const auto world, station_world(cache, station, names ? &*names : nullptr));
    auto briefing = orv_core::missions::Briefing::open(
        contract, std::move(text), words.day, place.value_or(contract.destination_name), std::move(ship),
        orv_core::missions::registration_name(world.names, contract.seed));
    briefing.date = words.date;
    briefing.post = words.post;
    // Two grounds for refusal: no port was found at the destination, or the career score is below
    // what this seed asks for. `place` is still intact here because value_or copied it; in the
    // first case the briefing shows the destination's name instead.
    if (!place || static_cast<std::int32_t>(career.ostrel) < orv_core::missions::removal_score_needed(contract.seed)) briefing.refuse();
    return briefing;
}

// The offer's kind and code decide the text, the place and whether a ship is named. Unlike
// removal_briefing, it makes no score test of its own.
Result<orv_core::missions::Briefing> Navigator::military_briefing(const orv_content::AssetLookup& cache,
                                                                  std::size_t station,
                                                                  const orv_core::missions::Offer& offer,
                                                                  const DialogWords& words,
                                                                  const ModelName& model_name) {
    using orv_core::missions::Kind;
    const bool strike = offer.kind == Kind::MilitaryStrike;
    const std::string code_name = system_index < entries.size() ? entries[system_index].name : std::string();
    std::string text = strike && offer.code == kAssassinationCode
                           ? orv_core::missions::assassination_description(offer, system_code(), code_name)
                           : offer.text;
    std::string place;
    // These two codes need a surface base, and its absence is an error. The other codes want a
    // port and fall back to the destination's name.
    if (offer.code == kPhotographCode || offer.code == kBombingCode) {
        const auto surface = surface_place(cache, offer.destination, offer.seed);
        if (!surface) return Error{std::string(kNoSurface)};
        place = *surface;
    } else {
        place = destination_place(cache, offer.destination, static_cast<std::uint16_t>(offer.seed))
                    .value_or(offer.destination_name);
    }
    // Only a strike names a target ship; for the other kinds the name stays empty.
    std::string ship = strike ? removal_ship_name(model_name, offer.side, offer.seed) : std::string();
    const auto names = load_names(cache);
    ORV_TRY(const auto world, station_world(cache, station, names ? &*names : nullptr));
    auto briefing = orv_core::missions::Briefing::open(offer, std::move(text), words.day, std::move(place),
                                                       std::move(ship),
                                                       orv_core::missions::registration_name(world.names, offer.seed));
    briefing.date = words.date;
    briefing.post = words.post;
    return briefing;
}

// Builds the body list of a system by its code, for the day of the navigator's clock, without
// touching `bodies`. None if the system has no entry or cannot be built.
std::optional<std::vector<Body>> Navigator::bodies_of(const orv_content::AssetLookup& cache,
                                                      std::uint32_t code) const {
    const auto entry = system_entry_for(entries, cache, code);
    if (!entry) return std::nullopt;
    const std::uint64_t stamp = day_stamp(clock);
    auto built = system_with_list(cache, *entry, stamp, stamp);
    if (!built) return std::nullopt;
    return std::move(built->bodies);
}

// Scales the seed over the stations and starports in list order: with 3 ports, seed 32768 gives
// 98304 >> 16 = 1, the second port. Even seed 65535 gives 2, so the index stays below the count.
std::optional<std::string> port_pick(std::span<const Body> list, std::uint16_t seed) {
    std::vector<const Body*> ports;
    for (const Body& b : list)
        if (b.kind == Kind::Station || b.kind == Kind::Starport) ports.push_back(&b);
    if (ports.empty()) return std::nullopt;
    return ports[(std::uint64_t{seed} * ports.size()) >> 16]->name;
}

// Chooses between the first and last base in the list; those between are not used. Selector 8 has
// its low two bits clear and takes the first, 5 takes the last. With a single base both are the
// same.
std::optional<std::string> surface_pick(std::span<const Body> list, std::uint32_t selector) {
    std::vector<const Body*> bases;
    for (const Body& b : list)
        if (b.model() >= kFirstSurfaceBase && b.model() <= kLastSurfaceBase) bases.push_back(&b);
    if (bases.empty()) return std::nullopt;
    return (selector & 3) != 0 ? bases.back()->name : bases.front()->name;
}

// None covers both a system that cannot be built and one without ports; the briefings then use the
// destination's name.
std::optional<std::string> Navigator::destination_place(const orv_content::AssetLookup& cache, std::uint32_t code,
                                                        std::uint16_t seed) const {
    const auto list = bodies_of(cache, code);
    if (!list) return std::nullopt;
    return port_pick(*list, seed);
}

// The whole selector is passed on, but surface_pick looks only at its low two bits.
std::optional<std::string> Navigator::surface_place(const orv_content::AssetLookup& cache, std::uint32_t code,
                                                    std::uint32_t selector) const {
    const auto list = bodies_of(cache, code);
    if (!list) return std::nullopt;
    return surface_pick(*list, selector);
}

}  // namespace orvane::navigation
