/*
 * Checks what script calls made through Hooks answer and change, mostly from one table of cases.
 * Each case runs on a new Rig, which owns the record, generator, posts and tables that the Hooks
 * work on and so has to outlive them. The state is gathered by seen() before the calls, perform()
 * makes them, and the case's change function edits the earlier state into the expected one.
 * Replies, queued actions and state are then compared, so a change that a case leaves out fails
 * it. The later tests cover models drawn in turn, absent parts, limits, the leftover and the
 * clock.
 */
#include "orvane/scripts/hooks.hpp"

#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/status.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/scripts/commerce.hpp"
#include "support/scripts/commerce.hpp"
#include "support/world/system_block.hpp"

#include "support/scripts/print.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::scripts {
namespace {

using orv_core::RandomState;
using orv_core::script::engine::Event;
using orv_test::scripts::ScriptedCommerce;

// Both the Rig and drawn() begin from this state, so a model drawn by a hook can be compared with
// one drawn directly. With another start the literal random answers in the table would no longer
// hold.
constexpr RandomState kStart{0x12345678, 0x456789AB};
constexpr std::uint32_t kSystem = 0x1234;
constexpr std::uint32_t kListedSystem = 0x03FFE001;  // record 0 of the test tables
constexpr std::uint32_t kClassWord = 3;

// The system tables: record 0 of allegiance class 2, and the surface site of orbit slot 2.
std::vector<std::uint8_t> system_tables() {
    orv_test::world::SystemBlock block(329);
    // 2 << 6 is 128: the allegiance sits from bit 6 upwards, and query 49 on kListedSystem has to
    // shift it back down to answer 2.
    block.record(0).class_word = 2 << 6;
    // The two words differ so that their order shows: the surface object placed on slot 2 reports
    // its site as {0x2222, 0x1111}, the reverse of the order given here.
    block.starport_place(2, 0x1111, 0x2222);
    return block.bytes();
}

// A player with 500.0 credits, ten units in hold slot 0 and one in slot 3 (11 of 60 t),
// two cabins of which one is occupied, and script contract 5.
flight::Flight player_record() {
    flight::Flight r;
    // Counted in tenths of a credit. Stores into it are held between 0 and 1,000,000,000, so -500
    // reads back as 0 and 2,000,000,000 as 1,000,000,000.
    r.credits = 5000;
    // Slots 0 to 37 answer to cargo indexes 1000 to 1037, which makes 1038 the first index past
    // the hold in the cases below.
    r.hold.assign(38, 0);
    r.hold[0] = 10;
    r.hold[3] = 1;
    r.loadout.cabins = 2;
    // One occupied cabin of two lets a removal succeed once and then be refused, which the case
    // that asks for 0 cabins relies on.
    r.loadout.occupied_cabins = 1;
    r.missions.script_contracts.push_back({.id = 5, .system = 9});
    return r;
}

// The player (model 20, seed 77), ship serial 7 (model 40, behaviour 5, after the player,
// distance class 3); a star, two stations around it (models 120 and 125) and a planet.
Snapshot snapshot() {
    Snapshot s;
    // Ids of ships are their serial plus 16, so serial 7 is 23 here and the next serial, 8, will
    // answer to 24. The player is 1. The four fields of ship 23 have different values, so a query
    // that reads the wrong one is noticed.
    s.ships = {{.id = 1, .model = 20, .behaviour = 0, .target = 0, .seed = 77, .distance = 0},
               {.id = 23, .model = 40, .behaviour = 5, .target = 1, .seed = 1234, .distance = 3}};
    // Ids count up from 4096 in list order. Both stations hang on 4096, so the query for the last
    // one must pass over 4097 and answer 4098, and must not take the planet 4099, which has the
    // same parent.
    s.places = {{.id = 4096, .model = 10, .parent = 0, .flags = 0},
                {.id = 4097, .model = 120, .parent = 4096, .flags = 0x10},
                {.id = 4098, .model = 125, .parent = 4096, .flags = 0x10},
                {.id = 4099, .model = 30, .parent = 4096, .flags = 0}};
    // The values of the three arrays rise by place, so a wrong index shows in the answer. Query 31
    // with index 2 gives 3, without an index it gives record 0, and with 6 or -1 it gives 0. A
    // store without an index is different: it changes nothing and its event carries -1.
    s.legal.records = {1, 2, 3, 4, 5, 6};
    s.legal.fines = {10, 20, 30, 40, 50, 60};
    s.legal.points = {7, 8, 9, 10, 11, 12};
    // Delivery deadlines count from this day. A time of -1 is read as 4,294,967,295 seconds, which
    // is 49,710 whole days, so the deadline is 1,187,063 + 49,710 = 1,236,773. Two days and one
    // second give 1,187,065.
    s.clock = 102'562'286'400.0;  // a new game's start: day 1,187,063 and a half
    // Navy 2 is the federal count and navy 1 the imperial one, both in query 34 and in statement
    // 53. Bit 1 of the medals is set, so medal 1 counts as already held while medal 0 can still be
    // won.
    s.career = {.federal = 250, .imperial = 20, .ostrel = 0, .medals = 0b10};
    s.system = kSystem;
    // Taken by the next ship or object and then raised by one. A refused statement leaves it
    // alone, as with type 19 or orbit slot 16.
    s.next_serial = 8;
    // Canisters and jettisoned cargo share this counter. Two canisters answer 8200 and 8201 and
    // leave 8202, and the jettison from an empty slot uses no tag.
    s.next_tag = 8200;
    // The index is the number of the player variable, so variable 1 reads 5 and variable 3 reads
    // 2. Entries 13 to 16 are also the last four of the watched values.
    s.values[1] = 5;
    s.values[3] = 2;
    s.values[13] = 4097;
    s.values[14] = 42;
    s.values[15] = 2;
    s.values[16] = 1;
    s.class_word = kClassWord;
    // With 11 t loaded this leaves 49 t free. Asking for 100 units in slot 3, which holds 1,
    // therefore stops at 1 + 49 = 50.
    s.capacity = 60;
    return s;
}

// Everything a call may change, gathered after it.
struct Seen {
    std::uint32_t credits = 0;
    RandomState random;
    std::vector<std::string> posted;
    std::vector<std::uint16_t> hold;
    orv_core::equipment::Loadout loadout;
    std::vector<orv_core::missions::ScriptContract> contracts;
    orv_core::npc::Legal legal;
    orv_core::npc::Career career;
    PlayerValues values{};
    std::vector<ShipView> ships;
    std::uint32_t next_serial = 0;
    std::uint32_t next_tag = 0;
    // The commerce's own log of fitting and removal attempts, including refused ones. It shows how
    // often it was asked and with what purse and free space, which the cabin count alone would
    // not.
    std::vector<ScriptedCommerce::Call> outfits;
    // The defaulted comparison takes in each field, so one added to the struct is compared without
    // further work, provided that seen() fills it.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by the argument's type and prints the state with it when a comparison
// fails. The stream stays in hexadecimal until told otherwise, hence the std::dec after the
// generator's words. A hold of four slots or fewer prints zeros, as its slot 3 may not exist.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "credits " << s.credits << ", random " << std::hex << s.random.a << "," << s.random.b << std::dec
        << ", posted " << s.posted.size() << ", hold[0..4] " << (s.hold.size() > 4 ? s.hold[0] : 0) << ","
        << (s.hold.size() > 4 ? s.hold[3] : 0) << " of " << s.hold.size() << ", cabins " << s.loadout.cabins
        << ", contracts " << s.contracts.size() << ", ships " << s.ships.size() << ", serial " << s.next_serial
        << ", tag " << s.next_tag << ", outfits " << s.outfits.size();
}

// The meaning of op follows the kind: a variable number, the bound of a random number or an
// opcode. Only SetPlayer and Assign use value, and for Assign the args are the indexes of the
// variable.
struct Call {
    enum class Kind { Player, SetPlayer, Random, Bounded, Query, Assign, Statement } kind = Kind::Player;
    std::int32_t op = 0;
    std::vector<std::int32_t> args;
    std::int32_t value = 0;
};
Call P(std::int32_t n) { return {.kind = Call::Kind::Player, .op = n, .args = {}, .value = 0}; }
Call SetP(std::int32_t n, std::int32_t v) { return {.kind = Call::Kind::SetPlayer, .op = n, .args = {}, .value = v}; }
Call R() { return {.kind = Call::Kind::Random, .op = 0, .args = {}, .value = 0}; }
// A bound above 2,147,483,647 turns negative in op, and perform() converts it back to the same
// unsigned number. 4,294,967,295 travels as -1. Its expected answer fits 0x048D, the low half of
// the generator's new first word: 1165 * 4,294,967,295 / 65,536 is 76,349,439 rounded down. The
// same sum with a bound of 1000 gives 17.
Call B(std::uint32_t n) {
    return {.kind = Call::Kind::Bounded, .op = static_cast<std::int32_t>(n), .args = {}, .value = 0};
}
Call Q(std::int32_t op, std::vector<std::int32_t> args) {
    return {.kind = Call::Kind::Query, .op = op, .args = std::move(args), .value = 0};
}
Call A(std::int32_t op, std::vector<std::int32_t> indexes, std::int32_t v) {
    return {.kind = Call::Kind::Assign, .op = op, .args = std::move(indexes), .value = v};
}
Call S(std::int32_t op, std::vector<std::int32_t> args) {
    return {.kind = Call::Kind::Statement, .op = op, .args = std::move(args), .value = 0};
}

// What a call answered: its result (0 for the calls without one) and the raised event.
struct Answer {
    // Wide enough for both the signed answers of queries and the unsigned ones of the generator,
    // so a large random number does not turn negative.
    std::int64_t result = 0;
    std::optional<Event> event;
    friend bool operator==(const Answer&, const Answer&) = default;
};
Answer V(std::int64_t result) { return {.result = result, .event = std::nullopt}; }
// Only stores raise events, and a store has no result, so the result stays 0.
Answer E(std::int32_t type, std::int32_t first, std::int32_t second) {
    return {.result = 0, .event = Event{.type = type, .first = first, .second = second}};
}
const Answer kNone = V(0);

void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.result;
    if (a.event) *os << " event (" << a.event->type << ", " << a.event->first << ", " << a.event->second << ")";
}

// One run's world: a record, the navigator's generator, the snapshot and the commerce.
struct Rig {
    flight::Flight record = player_record();
    RandomState random = kStart;
    std::vector<std::string> posted;
    // This commerce refuses a fifth cabin, which gives the case that asks for nine its first
    // refusal. One test raises the limit to reach the cap on steps instead.
    ScriptedCommerce commerce{60, 4};
    std::vector<std::uint8_t> tables = system_tables();
    bool with_tables = true;
    bool with_hold = true;
    bool with_missions = true;
    Snapshot snap = snapshot();

    Hooks hooks() {
        PlayerRefs refs = PlayerRefs::of(record);
        // A null pointer means that there is no hold at all, which is not the same as an empty
        // one: an empty or short hold is lengthened by a store.
        if (!with_hold) refs.hold = nullptr;
        if (!with_missions) refs.missions = nullptr;
        // Stays without a value when the tables are switched off. Otherwise it is a view of the
        // member vector, not a copy, so it is valid only as long as the Rig.
        std::optional<std::span<const std::uint8_t>> bytes;
        if (with_tables) bytes = tables;
        return Hooks(snap, refs, random, posted, bytes, {}, commerce.commerce());
    }
};

// The state lives in two places. Credits, hold, loadout, contracts, generator and posts are
// written straight through to the Rig, while the legal state, career, values, ships and counters
// are asked of the Hooks, which hand most of them over at the end through finish().
Seen seen(const Rig& rig, const Hooks& h) {
    return Seen{.credits = rig.record.credits,
                .random = rig.random,
                .posted = rig.posted,
                .hold = rig.record.hold,
                .loadout = rig.record.loadout,
                .contracts = rig.record.missions.script_contracts,
                .legal = h.legal(),
                .career = h.career(),
                .values = h.values(),
                .ships = h.ships(),
                .next_serial = h.next_serial(),
                .next_tag = h.next_tag(),
                .outfits = rig.commerce.calls};
}

// Opcodes are cut to a byte here, so a case must use numbers from 0 to 255. Calls that return
// nothing answer kNone, which keeps one answer per call and lets the lists be compared as a whole.
Answer perform(Hooks& h, const Call& c) {
    switch (c.kind) {
    case Call::Kind::Player:
        return V(h.player(c.op));
    case Call::Kind::SetPlayer:
        h.set_player(c.op, c.value);
        return kNone;
    case Call::Kind::Random:
        return V(h.random());
    case Call::Kind::Bounded:
        return V(h.bounded(static_cast<std::uint32_t>(c.op)));
    case Call::Kind::Query:
        return V(h.query(static_cast<std::uint8_t>(c.op), c.args));
    case Call::Kind::Assign:
        // The event is the one thing a store gives back. It may be present even when nothing was
        // stored: legal record 6 is out of range but still raises (21, 0, 6).
        return {.result = 0, .event = h.assign(static_cast<std::uint8_t>(c.op), c.args, c.value)};
    case Call::Kind::Statement:
        return V(h.statement(static_cast<std::uint8_t>(c.op), c.args, {}));
    }
    return kNone;
}

// The model that type `type` draws first from the fixture's generator, and the generator
// after the draw.
std::pair<std::int32_t, RandomState> drawn(std::uint64_t type) {
    RandomState r = kStart;
    const auto model = static_cast<std::int32_t>(orv_core::npc::model_for_type(type, kClassWord, r));
    return {model, r};
}

// The distance is fixed at 0, which is what query 64 answers for a ship made during the run.
ShipView view(std::int32_t id, std::int32_t model, std::int32_t behaviour, std::int32_t target, std::int32_t seed) {
    return {.id = id, .model = model, .behaviour = behaviour, .target = target, .seed = seed, .distance = 0};
}

struct Case {
    std::string name;
    std::vector<Call> calls;
    std::vector<Answer> answers;  // one per call
    std::vector<Action> actions;
    // Edits the state gathered before the calls, so it names just the differences. An empty
    // function states that nothing may change.
    std::function<void(Seen&)> change;  // from the fixture's state; nothing when empty
};

std::vector<Case> cases() {
    // The expected models are computed instead of written down, so the cases check which type is
    // drawn and how often, not the contents of the model lists. The lambdas below copy these
    // values, because they are called after this function has returned.
    const auto [m1, r1] = drawn(1);
    const auto [m3, r3] = drawn(3);
    const auto [m4, r4] = drawn(4);
    const auto [m12, r12] = drawn(12);
    const auto [m0, r0] = drawn(0);
    const orv_core::npc::Legal legal = snapshot().legal;
    // Applies the offence to a copy of the fixture's legal state. The word "refused" stands in for
    // a missing notice, so that it cannot be mistaken for a notice whose message is empty.
    // Statement 40 takes the allegiance first and the offence second, the other way round from
    // here.
    const auto offence = [legal](std::uint32_t o, std::uint32_t allegiance) {
        orv_core::npc::Legal l = legal;
        const auto notice = l.record(o, allegiance);
        return std::pair{l, notice ? notice->message : std::string("refused")};
    };
    const auto [fined, fine_text] = offence(0, 1);
    const auto [bribed, bribe_text] = offence(6, 1);
    namespace st = orv_core::status;

    // Cargo indexes from 1000 name hold slots and those from 100 name equipment, so 1003 is slot 3
    // and 125 is item 25, the cabins. Calls of one case share one Hooks object, so a later call
    // sees what an earlier one did, and refused calls stand next to valid ones to show that they
    // leave no trace.
    return {
        // --- player variables ---
        {"player variable 0", {P(0)}, {V(1)}, {}, {}},
        {"combat rating", {P(1)}, {V(5)}, {}, {}},
        {"credits", {P(2)}, {V(5000)}, {}, {}},
        {"reputation", {P(3)}, {V(2)}, {}, {}},
        {"system code", {P(4)}, {V(kSystem)}, {}, {}},
        {"time word of the new-game clock", {P(5), P(8), P(11)}, {V(43'200), V(43'200), V(43'200)}, {}, {}},
        {"stored player values", {P(12), P(13), P(14), P(15), P(16), P(20)},
         {V(0), V(4097), V(42), V(2), V(1), V(0)}, {}, {}},
        {"player variables past 20", {P(21), P(-1)}, {V(0), V(0)}, {}, {}},
        {"store rating and reputation", {SetP(1, 9), SetP(3, -4), P(1), P(3)}, {kNone, kNone, V(9), V(-4)}, {},
         [](Seen& s) {
             s.values[1] = 9;
             // The negative number is kept as given. Only the credits are held at 0 when stored
             // through a player variable.
             s.values[3] = -4;
         }},
        {"-500 into the credits reads 0", {SetP(2, -500), P(2)}, {kNone, V(0)}, {}, [](Seen& s) { s.credits = 0; }},
        {"credits held to what a save can hold", {SetP(2, 2'000'000'000), P(2)}, {kNone, V(1'000'000'000)}, {},
         [](Seen& s) { s.credits = 1'000'000'000; }},
        {"other player stores ignored", {SetP(0, 3), SetP(4, 7), SetP(14, 1), SetP(21, 1), P(4), P(14)},
         {kNone, kNone, kNone, kNone, V(kSystem), V(42)}, {}, {}},

        // --- random numbers ---
        {"random", {R()}, {V(0x41CEC089)}, {}, [](Seen& s) { s.random = {0x41CEC089, 0x8ACF0246}; }},
        {"bounded 1000", {B(1000)}, {V(17)}, {}, [](Seen& s) { s.random = {0x158B048D, 0xACF13568}; }},
        {"bounded 0 still steps", {B(0)}, {V(0)}, {}, [](Seen& s) { s.random = {0x158B048D, 0xACF13568}; }},
        {"bounded takes the product in 64 bits", {B(4'294'967'295u)}, {V(76'349'439)}, {},
         [](Seen& s) { s.random = {0x158B048D, 0xACF13568}; }},

        // --- game variables ---
        {"legal records", {Q(31, {2}), Q(31, {}), Q(31, {6}), Q(31, {-1})}, {V(3), V(1), V(0), V(0)}, {}, {}},
        {"navy points", {Q(34, {2}), Q(34, {1}), Q(34, {3}), Q(34, {})}, {V(250), V(20), V(0), V(0)}, {}, {}},
        {"fines and points", {Q(35, {1}), Q(48, {5}), Q(35, {6})}, {V(20), V(12), V(0)}, {}, {}},
        {"models of ships and places", {Q(36, {23}), Q(61, {1}), Q(36, {4097}), Q(36, {99})},
         {V(40), V(20), V(120), V(0)}, {}, {}},
        {"cargo counts", {Q(37, {1, 1000}), Q(37, {1, 1003}), Q(37, {1, 1038}), Q(37, {1, 125}), Q(37, {1, 99}),
                          Q(37, {0, 1000}), Q(37, {1})},
         {V(10), V(1), V(0), V(2), V(0), V(0), V(0)}, {}, {}},
        {"allegiance of a system", {Q(49, {static_cast<std::int32_t>(kListedSystem)})}, {V(2)}, {}, {}},
        {"last station of a parent", {Q(51, {4096}), Q(51, {4097})}, {V(4098), V(0)}, {}, {}},
        {"last station model of a parent", {Q(60, {4096}), Q(60, {0})}, {V(4098), V(0)}, {}, {}},
        {"a drawn model", {Q(53, {12})}, {V(m12)}, {}, [r = r12](Seen& s) { s.random = r; }},
        {"a drawn model without a type: type 0", {Q(53, {})}, {V(m0)}, {}, [r = r0](Seen& s) { s.random = r; }},
        {"a drawn model of a negative type: type 0", {Q(53, {-3})}, {V(m0)}, {}, [r = r0](Seen& s) { s.random = r; }},
        {"seeds of ships, parents of places", {Q(56, {23}), Q(56, {4097}), Q(56, {5})}, {V(1234), V(4096), V(0)},
         {}, {}},
        {"behaviour, distance and target", {Q(62, {23}), Q(64, {23}), Q(65, {23}), Q(62, {4097})},
         {V(5), V(3), V(1), V(0)}, {}, {}},
        {"unknown game variable", {Q(99, {1})}, {V(0)}, {}, {}},

        // --- stores ---
        {"legal record", {A(31, {2}, 77)}, {E(21, 0, 2)}, {}, [](Seen& s) { s.legal.records[2] = 77; }},
        {"legal record out of range", {A(31, {6}, 77), A(31, {}, 77)}, {E(21, 0, 6), E(21, 0, -1)}, {}, {}},
        {"fine not below 0", {A(35, {1}, -5)}, {E(10, 0, 1)}, {}, [](Seen& s) { s.legal.fines[1] = 0; }},
        {"points", {A(48, {0}, 9)}, {E(17, 0, 0)}, {}, [](Seen& s) { s.legal.points[0] = 9; }},
        {"model of a ship and of a place", {A(36, {23}, 41), A(61, {4097}, 3)}, {kNone, kNone},
         {Action::SetModel{.id = 23, .model = 41}, Action::SetModel{.id = 4097, .model = 3}},
         [](Seen& s) { s.ships[1].model = 41; }},
        {"seed", {A(56, {23}, -8)}, {kNone}, {Action::SetSeed{.id = 23, .seed = -8}},
         [](Seen& s) { s.ships[1].seed = -8; }},
        {"behaviour", {A(62, {23}, 0x1FF)}, {E(23, 0, 23)}, {Action::SetBehaviour{.code = 0xFF, .ship = 23}},
         [](Seen& s) { s.ships[1].behaviour = 0xFF; }},
        {"behaviour of the player or of nobody", {A(62, {1}, 3), A(62, {99}, 3)}, {kNone, kNone}, {}, {}},
        {"target: the view keeps the low byte", {A(65, {23}, 4100), Q(65, {23})}, {kNone, V(4)},
         {Action::SetTarget{.ship = 23, .target = 4100}}, [](Seen& s) { s.ships[1].target = 4; }},
        {"target of nobody", {A(65, {99}, 2)}, {kNone}, {Action::SetTarget{.ship = 99, .target = 2}}, {}},
        {"hold slot through variable 37", {A(37, {1, 1003}, 5)}, {kNone}, {}, [](Seen& s) { s.hold[3] = 5; }},
        {"station stock", {A(66, {4097, 1005}, 30)}, {E(24, 4097, 1005)},
         {Action::SetStock{.place = 4097, .value = 30, .slot = 5}}, {}},
        {"station stock without a cargo slot", {A(66, {4097, 1038}, 30), A(66, {4097, 999}, 30), A(66, {4097}, 30)},
         {kNone, kNone, kNone}, {}, {}},
        {"unknown store", {A(99, {1}, 1)}, {kNone}, {}, {}},

        // --- statements ---
        {"new ship", {S(19, {3})}, {V(24)}, {Action::NewShip{.serial = 8, .model = m3, .type = 3}},
         [m = m3, r = r3](Seen& s) {
             // Serial 8 becomes id 24. The view must be added at once, as the same script may ask
             // for the new ship before the action has been carried out.
             s.ships.push_back(view(24, m, 0, 0, 0));
             s.next_serial = 9;
             // The draw of the model steps the generator. A type without models is refused before
             // any draw, so that case expects the old state.
             s.random = r;
         }},
        {"new ship of type 1 draws with the class word", {S(19, {1})}, {V(24)},
         {Action::NewShip{.serial = 8, .model = m1, .type = 1}},
         [m = m1, r = r1](Seen& s) {
             s.ships.push_back(view(24, m, 0, 0, 0));
             s.next_serial = 9;
             s.random = r;
         }},
        {"new ship of no type", {S(19, {19}), S(19, {-1})}, {V(0), V(0)}, {}, {}},
        {"a new ship read back", {S(19, {3}), Q(36, {24}), Q(56, {24}), Q(62, {24}), Q(64, {24}), Q(65, {24})},
         {V(24), V(m3), V(0), V(0), V(0), V(0)}, {Action::NewShip{.serial = 8, .model = m3, .type = 3}},
         [m = m3, r = r3](Seen& s) {
             // One ship and one step of the generator are expected although six calls are made:
             // the five queries read the view and draw nothing.
             s.ships.push_back(view(24, m, 0, 0, 0));
             s.next_serial = 9;
             s.random = r;
         }},
        {"damage", {S(21, {23, 500}), S(21, {23, -1}), S(21, {23})}, {V(0), V(0), V(0)},
         {Action::Damage{.id = 23, .amount = 500}, Action::Damage{.id = 23, .amount = 2'147'483'647},
          Action::Damage{.id = 23, .amount = 0}},
         {}},
        {"rename", {S(26, {23, 7, 9}), S(47, {23, 7, 9}), S(47, {23, 7})}, {V(0), V(0), V(0)},
         {Action::Rename{.id = 23, .message = 7, .argument = 0}, Action::Rename{.id = 23, .message = 7, .argument = 9},
          Action::Rename{.id = 23, .message = 7, .argument = 0}},
         {}},
        {"script contract", {S(37, {})}, {V(6)}, {},
         [](Seen& s) { s.contracts.push_back({.id = 6, .system = kSystem}); }},
        {"script contract removed", {S(38, {5})}, {V(0)}, {}, [](Seen& s) { s.contracts.clear(); }},
        {"trader", {S(39, {4, 55, 1, 600})}, {V(24)},
         {Action::Trader{.serial = 8, .model = m4, .seed = 55, .target = 1, .time = 600}},
         [m = m4, r = r4](Seen& s) {
             // The arguments are type, seed, target and time. The first three shape the view, with
             // behaviour 36, while the time of 600 goes only into the action.
             s.ships.push_back(view(24, m, 36, 1, 55));
             s.next_serial = 9;
             s.random = r;
         }},
        {"trader of no type", {S(39, {19, 55, 1, 600})}, {V(0)}, {}, {}},
        {"offence", {S(40, {1, 0})}, {V(0)}, {Action::Offence{}},
         [l = fined, t = fine_text](Seen& s) {
             s.legal = l;
             s.posted = {t};
         }},
        {"offence without a message", {S(40, {1, 6})}, {V(0)}, {Action::Offence{}},
         [l = bribed, t = bribe_text](Seen& s) {
             // The notice exists but has no text, so nothing may be posted. If the text were not
             // empty, this would leave the lambda before the legal state is set, and the state
             // comparison would fail as well.
             ASSERT_TRUE(t.empty());
             s.legal = l;
         }},
        {"offence refused", {S(40, {6, 0}), S(40, {-1, 0}), S(40, {1, -1}), S(40, {1, 11})},
         {V(0), V(0), V(0), V(0)}, {}, {}},
        {"attackers draw types 12, 4 and 2", {S(41, {1, 300}), S(42, {23, 0}), S(43, {1, -5})},
         {V(24), V(25), V(26)}, {},  // actions and views checked below with the models drawn in turn
         {}},
        {"surface object", {S(48, {0, 90, 4097, 2, 66})}, {V(24)},
         {Action::Object{.serial = 8, .model = 90, .place = 4097, .seed = 66, .orbit = false, .spin = 0, .phase = 0,
                         .tilt = 0, .radius = 0, .longitude = 0, .rate = 0, .site = {0x2222, 0x1111}}},
         [](Seen& s) {
             // Behaviour 14 marks both kinds of placed object. The model comes from the script, so
             // the generator stays where it was, unlike with a new ship.
             s.ships.push_back(view(24, 90, 14, 0, 66));
             s.next_serial = 9;
         }},
        {"surface object with fewer than four arguments: slot 0", {S(48, {0, 90, 4097})}, {V(24)},
         {Action::Object{.serial = 8, .model = 90, .place = 4097, .seed = 0, .orbit = false, .spin = 0, .phase = 0,
                         .tilt = 0, .radius = 0, .longitude = 0, .rate = 0, .site = {0, 0}}},
         [](Seen& s) {
             // The missing slot and seed both count as 0. The test tables give no site for slot 0,
             // so the action carries {0, 0} and the object is still made.
             s.ships.push_back(view(24, 90, 14, 0, 0));
             s.next_serial = 9;
         }},
        {"surface object of no slot", {S(48, {0, 90, 4097, 16}), S(48, {0, 90, 4097, -1})}, {V(0), V(0)}, {}, {}},
        {"delivery", {S(49, {1, 2, 3, -1, 5}), S(49, {1, 2, 3}), S(49, {1, 2, 3, 2 * 86'400 + 1, 5})},
         {V(0), V(0), V(0)},
         {Action::Delivery{.first = 1, .second = 2, .system = 3, .deadline = 1'236'773, .fifth = 5},
          Action::Delivery{.first = 1, .second = 2, .system = 3, .deadline = 1'187'063, .fifth = 0},
          Action::Delivery{.first = 1, .second = 2, .system = 3, .deadline = 1'187'065, .fifth = 5}},
         {}},
        {"object on an orbit", {S(50, {91, 4097, 44, 1000, 2, 3, 0x12345, 0x1FF, 0x10002})}, {V(24)},
         {Action::Object{.serial = 8, .model = 91, .place = 4097, .seed = 44, .orbit = true, .spin = 0xFF,
                         .phase = 0x2345, .tilt = 2, .radius = 1000, .longitude = 2, .rate = 3, .site = {}}},
         [](Seen& s) {
             // The last three arguments are cut to the width of their fields: phase 0x12345
             // becomes 0x2345, spin 0x1FF becomes 0xFF and tilt 0x10002 becomes 2. None of this
             // reaches the view, which takes just the model and the seed.
             s.ships.push_back(view(24, 91, 14, 0, 44));
             s.next_serial = 9;
         }},
        {"remove", {S(51, {23})}, {V(0)}, {Action::Remove{.id = 23}}, {}},
        {"canister", {S(52, {0x10005, 23}), S(52, {7, 1})}, {V(8200), V(8201)},
         {Action::Canister{.cargo = 5, .tag = 8200, .source = 23}, Action::Canister{.cargo = 7, .tag = 8201, .source = 1}},
         [](Seen& s) { s.next_tag = 8202; }},
        {"medal 0 with two arguments", {S(53, {1, 10})}, {V(0)}, {},
         [](Seen& s) {
             // Without a third argument the medal is number 0, which is not held yet, so its bit
             // is set and its message posted. The points go from 20 to 30 without a change of
             // rank.
             s.career.medals |= 1;
             s.career.imperial = 30;
             s.posted = {st::medal_message("Certificate of Valour")};
         }},
        {"medal held: points only, a promotion", {S(53, {2, 10, 1})}, {V(0)}, {},
         [](Seen& s) {
             // Medal 1 is already held, so there is no medal message. The points still count, and
             // 250 + 10 = 260 passes a rank, which posts the promotion alone.
             s.career.federal = 260;
             s.posted = {st::promotion_message("Sergeant-Major")};
         }},
        {"points as a signed byte: a demotion", {S(53, {1, 200, 20})}, {V(0)}, {},
         [](Seen& s) {
             s.career.medals |= 1u << 20;  // past the named medals: no message
             // 200 read as a signed byte is -56. 20 - 56 would be -36, and the count stops at 0.
             s.career.imperial = 0;
             s.posted = {st::demotion_message("Outsider")};
         }},
        {"no medal past bit 31, no navy 3", {S(53, {2, 0, 32}), S(53, {3, 100, 0})}, {V(0), V(0)}, {}, {}},
        {"orbit and stop", {S(54, {23, 1, 0x315000}), S(57, {23})}, {V(0), V(0)},
         {Action::Orbit{.id = 23, .source = 1, .orbit = 0x315000}, Action::Stop{.id = 23}}, {}},
        {"jettison one unit", {S(58, {1, 1003})}, {V(8200)}, {Action::Jettison{.tag = 8200, .source = 1, .slot = 3}},
         [](Seen& s) {
             // For source 1, the player, the slot must hold something and loses one unit. For
             // another ship the hold is not consulted, so slot 4 can be thrown out by ship 23
             // though the player's is empty.
             s.hold[3] = 0;
             s.next_tag = 8201;
         }},
        {"jettison from an empty slot", {S(58, {1, 1004})}, {V(0)}, {}, {}},
        {"a ship jettisons unchecked", {S(58, {23, 1004})}, {V(8200)},
         {Action::Jettison{.tag = 8200, .source = 23, .slot = 4}}, [](Seen& s) { s.next_tag = 8201; }},
        {"jettison of no slot", {S(58, {1, 1038}), S(58, {1})}, {V(0), V(0)}, {}, {}},
        {"escort", {S(60, {23, 1, 26}), S(60, {99, 1})}, {V(0), V(0)},
         {Action::Escort{.ship = 23, .leader = 1, .slot = 26}, Action::Escort{.ship = 99, .leader = 1, .slot = 0}},
         [](Seen& s) {
             // The view follows at once with behaviour 11 and the leader as target. Ship 99 has no
             // view to change, yet its action is still queued. Slot 26 is the last one accepted,
             // and 27 queues nothing.
             s.ships[1].behaviour = 11;
             s.ships[1].target = 1;
         }},
        {"escort of no slot", {S(60, {23, 1, 27})}, {V(0)}, {}, {}},
        {"unknown statement", {S(99, {1, 2})}, {V(0)}, {}, {}},

        // --- cargo stores: equipment and hold slots ---
        {"fit two cabins", {A(37, {1, 125}, 4)}, {kNone}, {},
         [](Seen& s) {
             // Going from 2 to 4 cabins takes two fittings of one each. The purse offered is the
             // largest 32-bit number, so the price cannot stop a script, and the player's credits
             // stay as they were. The free space is 60 - 11 = 49.
             s.loadout.cabins = 4;
             s.outfits.assign(2, {.fit = true, .item = 25, .purse = 2'147'483'647, .free_space = 49});
         }},
        {"fitting stops at the first refusal", {A(37, {1, 125}, 9)}, {kNone}, {},
         [](Seen& s) {
             s.loadout.cabins = 4;
             // Two fittings succeed and the third is refused, so three attempts are logged. Nine
             // cabins would have needed seven, and the loop must not go on asking.
             s.outfits.assign(3, {.fit = true, .item = 25, .purse = 2'147'483'647, .free_space = 49});
         }},
        {"removal stops at the occupied cabin", {A(37, {1, 125}, 0)}, {kNone}, {},
         [](Seen& s) {
             // The first removal leaves one cabin, which is occupied, and the second is refused.
             // Both attempts are in the log.
             s.loadout.cabins = 1;
             s.outfits.assign(2, {.fit = false, .item = 25, .purse = 2'147'483'647, .free_space = 49});
         }},
        {"hold slot set lower", {A(37, {1, 1000}, 3)}, {kNone}, {}, [](Seen& s) { s.hold[0] = 3; }},
        {"hold slot not below 0", {A(37, {1, 1000}, -4)}, {kNone}, {}, [](Seen& s) { s.hold[0] = 0; }},
        {"hold slot raised within the free space", {A(37, {1, 1003}, 100)}, {kNone}, {},
         [](Seen& s) { s.hold[3] = 50; }},
        {"other cargo kinds and indices", {A(37, {0, 1000}, 5), A(37, {1, 50}, 5), A(37, {1, 1038}, 5)},
         {kNone, kNone, kNone}, {}, {}},
    };
}

TEST(ScriptHooks, EveryCallAnswersAndChangesWhatItShould) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Hooks h = rig.hooks();
        // Has to be taken before the calls, since change edits it into the expected state.
        Seen want = seen(rig, h);
        std::vector<Answer> got;
        // The calls run in the order listed, which matters where tags, serials or random numbers
        // are drawn.
        for (const Call& call : c.calls) got.push_back(perform(h, call));
        if (c.change) c.change(want);
        EXPECT_EQ(got, c.answers);
        // The three models depend on one another through the generator, so the table holds no
        // actions or state for this case. Its answers have been compared by now.
        if (c.name.starts_with("attackers")) continue;  // the next test checks them
        EXPECT_EQ(h.actions(), c.actions);
        EXPECT_EQ(seen(rig, h), want);
    }
}

TEST(ScriptHooks, AttackersDrawTheirModelsInTurn) {
    Rig rig;
    Hooks h = rig.hooks();
    // The order of these three statements fixes which draw each one gets, and the replay below
    // must follow it.
    h.statement(41, std::vector<std::int32_t>{1, 300}, {});
    h.statement(42, std::vector<std::int32_t>{23, 0}, {});
    h.statement(43, std::vector<std::int32_t>{1, -5}, {});
    RandomState r = kStart;
    std::vector<std::int32_t> models;
    // Statements 41, 42 and 43 draw types 12, 4 and 2. The loop keeps one generator for all three,
    // as the hooks do. Starting anew for each type would give other models for the second and
    // third.
    for (std::uint64_t type : {12, 4, 2})
        models.push_back(static_cast<std::int32_t>(orv_core::npc::model_for_type(type, kClassWord, r)));
    // Equal end states show that the statements took no further random numbers, for instance for a
    // seed, which is 0 in the views.
    EXPECT_EQ(rig.random, r);
    EXPECT_EQ(h.actions(), (std::vector<Action>{
                               Action::Attacker{.serial = 8, .model = models[0], .target = 1, .bounty = 300},
                               Action::Attacker{.serial = 9, .model = models[1], .target = 23, .bounty = 0},
                               Action::Attacker{.serial = 10, .model = models[2], .target = 1, .bounty = -5},
                           }));
    // Stops the test here if ships are missing, because the lines below index up to 4.
    ASSERT_EQ(h.ships().size(), 5u);
    // Behaviour 9 with the target from the first argument. The bounty is found only in the action,
    // where even -5 is passed on unchanged.
    EXPECT_EQ(h.ships()[2], view(24, models[0], 9, 1, 0));
    EXPECT_EQ(h.ships()[3], view(25, models[1], 9, 23, 0));
    EXPECT_EQ(h.ships()[4], view(26, models[2], 9, 1, 0));
}

// What a run does without the system tables, the missions state or a hold.
TEST(ScriptHooks, MissingPartsFallBack) {
    Rig rig;
    rig.with_tables = false;
    rig.with_missions = false;
    rig.with_hold = false;
    Hooks h = rig.hooks();
    EXPECT_EQ(h.query(49, std::vector<std::int32_t>{static_cast<std::int32_t>(kListedSystem)}), 0);
    // -1 tells the script that no contract was made. With the missions present the same statement
    // answers the new id, 6.
    EXPECT_EQ(h.statement(37, {}, {}), -1);
    EXPECT_EQ(h.statement(38, std::vector<std::int32_t>{5}, {}), 0);
    // The record still has its contract 5, because the flag withholds the missions from the hooks
    // and not from the record.
    EXPECT_EQ(rig.record.missions.script_contracts.size(), 1u);
    EXPECT_EQ(h.query(37, std::vector<std::int32_t>{1, 1000}), 0);
    EXPECT_EQ(h.cargo_count(1000), 0u);
    // A store without a hold must be a harmless no-op, which the comparison of the record's hold
    // below confirms. The jettison after it answers 0 and takes no tag.
    h.set_cargo(1, 1000, 2);
    EXPECT_EQ(h.statement(58, std::vector<std::int32_t>{1, 1000}, {}), 0);
    EXPECT_EQ(rig.record.hold, player_record().hold);
    // Without tables the object still gets its serial and id, and only its site falls back to
    // zeros. Earlier refused calls used no serial, so the id is 24.
    EXPECT_EQ(h.statement(48, std::vector<std::int32_t>{0, 90, 4097, 2, 66}, {}), 24);
    EXPECT_EQ(h.actions(), (std::vector<Action>{Action::Object{.serial = 8,
                                                               .model = 90,
                                                               .place = 4097,
                                                               .seed = 66,
                                                               .orbit = false,
                                                               .spin = 0,
                                                               .phase = 0,
                                                               .tilt = 0,
                                                               .radius = 0,
                                                               .longitude = 0,
                                                               .rate = 0,
                                                               .site = {0, 0}}}));
}

// Each row stores one number in one slot. In the first, slot 10 of a hold of two is set, so the
// hold grows to 11 entries filled with zeros. In the last two, 12 t lie in a ship for 5 t, and the
// free space must count as none rather than as a negative amount that would take units away.
TEST(ScriptHooks, HoldSlotsGrowAndStopAtTheirLimits) {
    struct Row {
        std::string_view name;
        std::vector<std::uint16_t> hold;
        std::int32_t capacity;
        std::int32_t index;
        std::int32_t value;
        std::vector<std::uint16_t> want;
    };
    std::vector<std::uint16_t> full(38, 0);
    // The slots are 16 bits wide. The row's capacity of 100,000 t is more than the 70,000 asked
    // for, so the width of the slot is what stops it and not the space.
    full[37] = 65'535;
    const Row rows[] = {
        {"a short hold is lengthened", {1, 2}, 60, 1010, 2, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"a slot stops at 65,535", std::vector<std::uint16_t>(38, 0), 100'000, 1037, 70'000, full},
        {"no space left: nothing added", {11, 1}, 5, 1001, 9, {11, 1}},
        {"no space left: lowering still works", {11, 1}, 5, 1000, 4, {4, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.record.hold = row.hold;
        // The capacity reaches the hooks through the snapshot, so it must be changed before they
        // are built.
        rig.snap.capacity = row.capacity;
        Hooks h = rig.hooks();
        h.set_cargo(1, row.index, row.value);
        EXPECT_EQ(rig.record.hold, row.want);
    }
}

TEST(ScriptHooks, FittingIsCappedAt64Steps) {
    Rig rig;
    // Lifts the commerce's own limit far above the request, leaving the cap on steps as what ends
    // the loop.
    rig.commerce.cabin_limit = 1000;
    Hooks h = rig.hooks();
    h.set_cargo(1, 125, 200);
    // The start of 2 plus 64 fittings makes 66, well short of the 200 asked for. The cap bounds
    // the work that a single store by a script can cause.
    EXPECT_EQ(rig.record.loadout.cabins, 66);
    EXPECT_EQ(rig.commerce.calls.size(), 64u);
}

TEST(ScriptHooks, NativeEntriesOnlyForBulletinAndMilitaryScreens) {
    Rig rig;
    const std::vector<orv_core::script::menu::Entry> natives = {{.code = 3, .words = {0x4E415456, 1, 0}, .flags = 0,
                                                                 .ship = 0, .extra = {}}};
    // Built by hand because Rig::hooks() passes an empty list of native entries.
    Hooks h(rig.snap, PlayerRefs::of(rig.record), rig.random, rig.posted, std::nullopt, natives,
            rig.commerce.commerce());
    EXPECT_EQ(h.native_entries(2), natives);
    EXPECT_EQ(h.native_entries(7), natives);
    EXPECT_TRUE(h.native_entries(3).empty());
    EXPECT_TRUE(h.native_entries(0).empty());
}

TEST(ScriptHooks, WatchedValuesPostsAndTheLeftover) {
    Rig rig;
    Hooks h = rig.hooks();
    // The order is fixed: the system code first, then player variables 13 to 16.
    EXPECT_EQ(h.watched(), (std::array<std::int32_t, 5>{kSystem, 4097, 42, 2, 1}));
    h.post("one");
    h.set_player(3, 7);
    h.assign(35, std::vector<std::int32_t>{2}, 99);
    h.statement(51, std::vector<std::int32_t>{23}, {});
    // The news library's draw is the plain random step.
    EXPECT_EQ(h.advance(), 0x41CEC089u);
    EXPECT_EQ(rig.posted, std::vector<std::string>{"one"});
    // finish() is called on a moved object, so the hooks are not used again after this line.
    const Leftover left = std::move(h).finish();
    // Holds what was not written through during the run. The post has already gone to the Rig, so
    // it is not part of this.
    Leftover want{.actions = {Action::Remove{.id = 23}},
                  .legal = snapshot().legal,
                  .career = snapshot().career,
                  .values = snapshot().values};
    want.legal.fines[2] = 99;
    want.values[3] = 7;
    EXPECT_EQ(left, want);
}

// The time word counts seconds from the start of day 1,187,063 and wraps at 32 bits. For clock 0
// that is -102,562,243,200 + 24 * 4,294,967,296 = 516,971,904. A clock below 0 counts as 0, and
// fractions of a second are dropped. In the last row the saturated day gives 516,971,904 - 86,400
// + 54,400 = 516,939,904.
TEST(ScriptHooks, DayAndTimeWordsOfTheClock) {
    struct Row {
        double clock;
        std::uint32_t day;
        std::uint32_t time;
    };
    const Row rows[] = {
        {0.0, 0, 516'971'904},
        {-5.0, 0, 516'971'904},
        {86'399.9, 0, 517'058'303},
        {102'562'286'400.0, 1'187'063, 43'200},
        // The days saturate; the seconds are still those of the clock's day (54,400).
        {4.0e14, 4'294'967'295u, 516'939'904},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(day_of(r.clock), r.day) << r.clock;
        EXPECT_EQ(time_word(r.clock), r.time) << r.clock;
    }
}

}  // namespace
}  // namespace orvane::scripts
