/*
 * Makes fixed save records from the inside out and writes them as positional arrays. The small
 * builders feed the continuation record, which the runtime record holds, and the full record adds
 * the runtime and its other parts to the minimal one. The array writers nest in the same way, each
 * giving its fields in a fixed order through the codecs. Nothing is shared between calls, so each
 * call returns a fresh, equal record.
 */
#include "support/navigation/save_records.hpp"

#include "support/missions/bulletin_builders.hpp"
#include "support/npc/ships.hpp"

#include <functional>
#include <iterator>

namespace orv_test::navigation {

namespace nav = orvane::navigation;
using orv_core::json::Codec;

nav::NewGameState new_game_record() {
    return nav::NewGameState{.seat = {1'000'000, -2'000'000, 3'000'000},
                             .cash = 10'000,
                             .ship = 31,
                             .cargo = 24,
                             .acceleration = 994,
                             .bay = 3,
                             .start_type = 0,
                             .player_state = 48,
                             .player_index = 87,
                             .bought = true};
}

// Only the code and station vary, so two markets from here differ in nothing but their key.
nav::SavedMarket saved_market(std::uint32_t code, std::size_t station) {
    nav::SavedMarket m{.prices = {}, .stock = {}, .day = 9, .random = {0x1234, 0xFEDC}, .code = code, .station = station};
    for (std::int32_t g = 0; g < 33; ++g) {
        // Stock runs from -4 for good 0 through -1 and 2 up to 92 for good 32, so negative amounts
        // are covered too.
        m.stock.push_back(g * 3 - 4);
        // Prices run from 100 to 324 in steps of 7, so each good has a price of its own and a
        // shifted list would show.
        m.prices.push_back(100 + g * 7);
    }
    return m;
}

nav::StationOffers offers_record(std::uint32_t code) {
    nav::StationOffers o;
    // The code 0x1002 given to the post is also that of the single destination listed below; keep
    // the two the same.
    o.posts = {missions::passage_post(400, 0x1002, 77, 0, 9)};
    o.hulls = {{.model = 31, .word = 0x4411}, {.model = 23, .word = 65535}};
    o.rng = {0xAB, 0xCD};
    o.day = 9;
    o.code = code;
    o.name = "Velmora";
    o.station_name = "Quent Ring";
    o.destinations = {{.code = 0x1002, .name = "Dest1", .population = 1, .danger = 2}};
    o.population = 3;
    o.danger = 2;
    o.allegiance = 1;
    o.military = 4;
    o.civil = 5;
    o.starports = 1;
    return o;
}

orv_core::objects::Orbiter orbiter_record() {
    orv_core::objects::Orbiter o;
    o.radius = 0x4C00'0000;
    o.longitude = -300;
    o.rate = 77;
    // All the set bits lie above the low 32, so a phase cut to 32 bits would read as 0.
    o.phase = 0x1234'0000'0000'0000;
    o.class_ = orv_core::objects::kClassStation;
    o.clock = 86'400;
    o.position = {1'000, 2'000, -3'000};
    o.velocity = {4, 5, 6};
    o.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return o;
}

// Days hang together around calendar day 10: the crossed days are 9 and 10, the expired entries
// fall on 10, and the open deadlines, 12 and 15, lie after it. Move them together when changing
// one.
nav::NavigatorContinuationSave continuation_record() {
    nav::NavigatorContinuationSave c;
    c.transit = nav::Transit{.remaining = 1'000, .total = 86'400, .stretch = 1};
    orv_core::npc::Persisted pursuer;
    pursuer.model = 31;
    pursuer.name = "Harl 4";
    pursuer.velocity = {1.5, 0, -2};
    pursuer.forward = {0, 0, 1};
    pursuer.up = {0, 1, 0};
    pursuer.radius = 40;
    pursuer.max_speed = 3'000;
    pursuer.accel = 1'000;
    pursuer.turn_rate = 1;
    c.pursuers = {pursuer};
    c.player_at = {5, -6, 7};
    // Same system and same contents under two stations, so the station is what tells the entries
    // apart.
    c.offers = {{.code = kSaveSystem, .station = 1, .offers = offers_record(kSaveSystem)},
                {.code = kSaveSystem, .station = 2, .offers = offers_record(kSaveSystem)}};
    c.boards = {{.system = kSaveSystem, .station = 4, .board = missions::board(2, 1, orv_core::bbs::kGenuineGoods)}};
    // Has the same system and station as the entry in boards but a different board, so swapping
    // the two lists would change the record.
    c.pair_boards = {{.system = kSaveSystem, .station = 4, .board = missions::board(1, 0, 0)}};
    c.boards_entered = kSaveSystem;
    c.bbs_remembered = {{11, 0, 13, 0}};
    c.bbs_jobs = {{.code = 38996, .system = 0x1002, .date = 20, .money = 500, .text = 3, .word = 9}};
    c.calendar_day = 10;
    c.crossed = {9, 10};
    c.deadlines = {{.contract = 7, .day = 12}, {.contract = 8, .day = 15}};
    // The two entries are equal on purpose of the list's form: it is a sequence, and a round trip
    // has to keep both.
    c.expired = {{.contract = 6, .day = 10}, {.contract = 6, .day = 10}};
    c.memory = {.angle = 0.75};
    // 100 days are 8,640,000 seconds, so this is 500 seconds after the clock of minimal_record.
    c.clearance_at = 8'640'500;
    c.drift = {-1, 2, -3};
    c.skips = 4;
    c.frame = 2;
    c.script_ship_serial = 300;
    return c;
}

nav::NavigatorRuntimeSave runtime_record() {
    nav::NavigatorRuntimeSave r;
    r.career.ostrel = 12;
    r.missiles.missiles = {npc::homing_missile({10, 20, 30}, 9)};
    // The missile takes id 1 and next_id is 2, so the next id handed out is still free. The decoy
    // below follows the same rule: the low part of its id is 1 and next_decoy is 2.
    r.missiles.missiles[0].id = 1;
    r.missiles.next_id = 2;
    r.decoys = {{.id = 0x8000'0001, .position = {1, 2, 3}, .radius = 500}};
    r.next_decoy = 2;
    r.effects = {npc::effect(orv_core::effects::Kind::Debris, {4, 5, 6})};
    // The same number that the missile above was built with, and that full_record uses for its
    // ship and missile locks.
    r.ship_target = 9;
    r.launch_cleared = true;
    r.warned_at = 1;
    r.traffic_carry = 0.25;
    r.contract_spawned = {40, 41};
    r.continuation = continuation_record();
    r.second_units = 12'345;
    return r;
}

nav::NavigatorSave minimal_record() {
    nav::NavigatorSave s;
    s.system_code = kSaveSystem;
    s.clock = 100 * 86'400.0;
    // Ten days before the clock; full_record puts its world epoch between the two, at day 99.
    s.start_clock = 90 * 86'400.0;
    s.altitude = 50'000;
    return s;
}

nav::NavigatorSave full_record() {
    // Starts from the minimal record, so the required values are the same in both, and a change
    // there reaches this one too.
    nav::NavigatorSave s = minimal_record();
    s.world_epoch = 99 * 86'400.0;
    s.new_game = new_game_record();
    s.page = 1;
    s.view = nav::View::Places;
    s.selected = 3;
    s.target = 2;
    s.locked = 1;
    s.destination = nav::Destination{.code = 0x1002, .position = {.x = -100, .y = 200, .z = -511}};
    s.docked = 1;
    s.legal.fines[1] = 300;
    s.offended = 2;
    s.ship_lock = 9;
    s.missile_lock = 9;
    s.missile_view = 1;
    s.sequence = nav::SequenceSave{.station = 1, .state = 20, .timeout = 458'752, .drawn = {{20, 100}}, .launching = false};
    s.takeoff = 36;
    s.landed = nav::LandedSave{.state = 46, .index = 1};
    s.final_leg = true;
    s.spawned = 0;
    s.ships = {npc::ship_in(orv_core::npc::State::Trading, orv_core::npc::Role::Trader, {7, 8, 9})};
    s.traffic = {{1, orv_core::traffic::Starport(3)}};
    s.random = {{0x12345678, 0x456789AB}};
    s.deep_space = true;
    // Two markets of one system, told apart by station 1 and 2.
    s.markets = {saved_market(kSaveSystem, 1), saved_market(kSaveSystem, 2)};
    s.script_canisters = {{.tag = -1,
                           .position = {100, 200, 300},
                           .velocity = {0.5, 0, 0},
                           .forward = {0, 0, 1},
                           .up = {0, 1, 0},
                           .cargo = 12}};
    // The two sites cover both forms: on the surface with a local standing and no orbit, then in
    // orbit with no local standing. Each has exactly one of the two set.
    s.script_sites = {{.ship = 301,
                       .system = kSaveSystem,
                       .body = 2,
                       .offset = {},
                       .surface = true,
                       .local = orv_core::objects::Standing{.position = {10, -20, 30},
                                                            .rows = {0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 0, 0, 0, -0x7FFFFFFF}},
                       .orbit = std::nullopt},
                      {.ship = 302,
                       .system = kSaveSystem,
                       .body = 0,
                       .offset = {},
                       .surface = false,
                       .local = std::nullopt,
                       .orbit = orbiter_record()}};
    s.runtime = runtime_record();
    return s;
}

namespace {

using orv_core::json::Writer;

// The type is deduced from the field, so each value goes through the codec of its exact type,
// optionals and vectors included.
template <class T>
void value(Writer& w, const T& v) {
    Codec<T>::write(w, v);
}

// Holds one writer per field in a table, so that an array can be cut short after any number of
// values. A count of 3 writes transit, pursuers and player_at; a count above 19 stops at the
// table's end. The order of the table is the array's layout, so a new field needs its own place
// here and a new default count. The remembered bulletins use a writer of their own in place of a
// codec.
void continuation_array(Writer& w, const nav::NavigatorContinuationSave& c, std::size_t count = 19) {
    const std::function<void()> fields[] = {
        [&] { value(w, c.transit); },
        [&] { value(w, c.pursuers); },
        [&] { value(w, c.player_at); },
        [&] { value(w, c.offers); },
        [&] { value(w, c.boards); },
        [&] { value(w, c.pair_boards); },
        [&] { value(w, c.boards_entered); },
        [&] { orv_core::bbs::write_remembered(w, c.bbs_remembered); },
        [&] { value(w, c.bbs_jobs); },
        [&] { value(w, c.calendar_day); },
        [&] { value(w, c.crossed); },
        [&] { value(w, c.deadlines); },
        [&] { value(w, c.expired); },
        [&] { value(w, c.memory); },
        [&] { value(w, c.clearance_at); },
        [&] { value(w, c.drift); },
        [&] { value(w, c.skips); },
        [&] { value(w, c.frame); },
        [&] { value(w, c.script_ship_serial); },
    };
    w.begin_array();
    for (std::size_t i = 0; i < count && i < std::size(fields); ++i) fields[i]();
    w.end_array();
}

void runtime_array(Writer& w, const nav::NavigatorRuntimeSave& r) {
    w.begin_array();
    value(w, r.career);
    value(w, r.missiles);
    value(w, r.decoys);
    value(w, r.next_decoy);
    value(w, r.effects);
    value(w, r.ship_target);
    value(w, r.launch_cleared);
    value(w, r.warned_at);
    value(w, r.traffic_carry);
    value(w, r.contract_spawned);
    // A record without a continuation still writes null, which keeps second_units in twelfth
    // place.
    if (r.continuation)
        continuation_array(w, *r.continuation);
    else
        w.null();
    value(w, r.second_units);
    w.end_array();
}

}  // namespace

// Zero values give an empty array, and leaving the argument out gives all 19.
std::string continuation_array_form(const nav::NavigatorContinuationSave& record, std::size_t values) {
    Writer w(Writer::Style::Compact);
    continuation_array(w, record, values);
    return w.text().value();
}

// Values carry no names here, so their place alone identifies them: altitude is the twelfth
// although minimal_record sets it last. Swapping two lines changes the layout even where the types
// match.
std::string array_form(const nav::NavigatorSave& s) {
    Writer w(Writer::Style::Compact);
    w.begin_array();
    value(w, s.system_code);
    value(w, s.clock);
    value(w, s.start_clock);
    value(w, s.world_epoch);
    value(w, s.new_game);
    value(w, s.page);
    value(w, s.view);
    value(w, s.selected);
    value(w, s.target);
    value(w, s.locked);
    value(w, s.destination);
    value(w, s.altitude);
    value(w, s.docked);
    value(w, s.legal);
    value(w, s.offended);
    value(w, s.ship_lock);
    value(w, s.missile_lock);
    value(w, s.missile_view);
    value(w, s.sequence);
    value(w, s.takeoff);
    value(w, s.landed);
    value(w, s.final_leg);
    value(w, s.spawned);
    value(w, s.ships);
    // Traffic goes through its own port writer instead of a codec, yet still fills one place in
    // the array.
    orv_core::traffic::write_ports(w, s.traffic);
    value(w, s.random);
    value(w, s.deep_space);
    value(w, s.markets);
    value(w, s.script_canisters);
    value(w, s.script_sites);
    // Null holds the 31st place when there is no runtime, so the length stays the same.
    if (s.runtime)
        runtime_array(w, *s.runtime);
    else
        w.null();
    w.end_array();
    return w.text().value();
}

}  // namespace orv_test::navigation
