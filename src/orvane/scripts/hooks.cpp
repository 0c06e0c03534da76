/*
 * Answers a script run's questions and carries out its stores and statements on private copies of
 * ships, places, legal record and career, so that a later question in the same run sees what an
 * earlier statement did. `query` reads the copies; `assign` and `statement` change them where the
 * copy holds the value and queue an `Action` for the live world. Cargo, credits, script contracts
 * and the random generator are reached through references or pointers instead, so those changes
 * stand at once and are not part of the leftover. Operands arrive as spans of any length, and most
 * missing ones read as 0. `finish` comes last, because it moves the queued actions out.
 */
#include "orvane/scripts/hooks.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/missions/missions.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/status.hpp"
#include "orvane/combat/combat.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/scripts/commerce.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace orvane::scripts {

namespace fx = orv_core::fixed;
using orv_core::script::engine::Event;
using orv_core::script::menu::Entry;

namespace {

constexpr std::int32_t kMaxI32 = std::numeric_limits<std::int32_t>::max();
constexpr double kDay = 86'400.0;
// The DOS game's time word counts from a base 516,971,904 seconds before the navigation
// clock's day 0.
constexpr std::uint32_t kTimeBase = 516'971'904;
// The DOS game's day number of the navigation clock's day 0.
constexpr std::uint32_t kFirstDay = 1'187'063;
// The credits that a record can hold (the saved record refuses more).
constexpr std::int32_t kMaxCredits = 1'000'000'000;

// Length of the per-allegiance word arrays in the legal record; `in_legal` checks indexes against
// it before any of them is used.
constexpr std::size_t kLegalSlots = orv_core::npc::kAllegiances;
constexpr std::uint64_t kShipTypes = 19;  // ship types 0..18 of the model lists
constexpr std::int32_t kFirstItem = 100;  // cargo indices 100..999: equipment items
constexpr std::int32_t kFirstSlot = 1000;  // cargo indices 1000..1037: hold slots
constexpr std::int32_t kHoldSlots = 38;
// The hold stores 16-bit counts, so `set_cargo` caps a slot here before narrowing; without the cap
// 65,536 units would be stored as 0.
constexpr std::uint32_t kMaxSlotUnits = 65'535;
// Bounds the fitting loop in `set_cargo`, since a script may ask for a count of billions and each
// step handles one item.
constexpr std::uint32_t kMaxOutfitSteps = 64;

// Behaviour codes that the statements give the ships they make.
constexpr std::int32_t kAttacking = 9;
constexpr std::int32_t kEscorting = 11;
constexpr std::int32_t kObject = 14;
constexpr std::int32_t kTrading = 36;

// Screens whose menus list the built-in offers: the bulletin board and the military.
constexpr std::int32_t kBulletinScreen = 2;
constexpr std::int32_t kMilitaryScreen = 7;

// The surface site words of orbit slot k of a system's object table.
constexpr std::uint32_t kSiteFirst = 20'180;
constexpr std::uint32_t kSiteSecond = 20'176;
constexpr std::int32_t kSiteSlots = 16;
constexpr std::int32_t kFormationSlots = 27;

// Station models, whose place views query 60 looks for.
constexpr std::int32_t kFirstStationModel = 118;
constexpr std::int32_t kLastStationModel = 133;
constexpr std::uint8_t kStationFlag = 0x10;

// Reads an operand that may not be there: past the end of the span it gives 0. Callers that must
// tell a missing operand from a real 0 test the span's size themselves.
std::int32_t arg(std::span<const std::int32_t> values, std::size_t k) { return k < values.size() ? values[k] : 0; }

// The sign is tested first, because a negative index cast to `size_t` would become huge.
bool in_legal(std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < kLegalSlots; }

std::int32_t as_word(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t as_unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Turns a serial into the id that scripts use, 16 higher: serial 1 becomes id 17. The sum wraps at
// 2^32, and the same conversion must serve both the view and the answer to the script, or the
// script could not find its new ship again.
std::int32_t ship_id(std::uint32_t serial) { return as_word(fx::wrapping_add(serial, 16u)); }

// Gives nothing both when the cache has no tables and when their bytes do not parse, so callers
// have one case to handle. The bytes are parsed again on each call.
std::optional<orv_core::galaxy::Tables> parse(std::optional<std::span<const std::uint8_t>> bytes) {
    if (!bytes) return std::nullopt;
    auto tables = orv_core::galaxy::Tables::from_bytes(*bytes);
    if (!tables.ok()) return std::nullopt;
    return *tables;
}

}  // namespace

std::uint32_t day_of(double clock) {
    // Written as a negated comparison so that NaN also takes this branch, along with zero and
    // negative clocks.
    if (!(clock > 0)) return 0;
    const double days = std::floor(clock / kDay);
    // Converting a double beyond the 32-bit range is undefined, so large values and infinity are
    // capped before the cast.
    return days >= 4'294'967'295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(days);
}

// For a clock of 90,061.5 this gives 1 day and 3,661 whole seconds, so 86,400 + 3,661 +
// 516,971,904 = 517,061,965.
std::uint32_t time_word(double clock) {
    const std::uint32_t days = day_of(clock);
    const double rest = clock > 0 ? std::fmod(clock, kDay) : 0.0;
    // The range test also rejects the NaN that `fmod` returns for an infinite clock, leaving 0
    // seconds instead of an undefined cast.
    const std::uint32_t seconds = rest > 0 && rest < kDay ? static_cast<std::uint32_t>(rest) : 0;
    return fx::wrapping_add(fx::wrapping_add(fx::wrapping_mul(days, 86'400u), seconds), kTimeBase);
}

PlayerRefs PlayerRefs::of(flight::Flight& record) {
    // The result refers into `record` and must not outlive it. Hold and missions are never null
    // when built this way; the null cases arise only for a `PlayerRefs` put together by hand.
    return PlayerRefs{
        .credits = record.credits,
        .hold = &record.hold,
        .loadout = record.loadout,
        .combat = record.combat,
        .missions = &record.missions,
    };
}

// The snapshot is taken by value, so moving its lists out leaves the caller's copy alone. Credits,
// loadout, combat, the generator, the posted texts and the commerce functions are held by
// reference, and the hold, missions and tables by pointer or span, so all of them must outlive
// this object. The clock is copied, so time stands still for the whole run.
Hooks::Hooks(Snapshot snapshot, PlayerRefs player, orv_core::RandomState& random, std::vector<std::string>& posted,
             std::optional<std::span<const std::uint8_t>> tables, std::vector<Entry> natives, const Commerce& commerce)
    : ships_(std::move(snapshot.ships)),
      places_(std::move(snapshot.places)),
      natives_(std::move(natives)),
      legal_(snapshot.legal),
      credits_(player.credits),
      random_(random),
      posted_(posted),
      clock_(snapshot.clock),
      career_(snapshot.career),
      tables_(tables),
      hold_(player.hold),
      loadout_(player.loadout),
      combat_(player.combat),
      capacity_(snapshot.capacity),
      missions_(player.missions),
      system_(snapshot.system),
      next_serial_(snapshot.next_serial),
      next_tag_(snapshot.next_tag),
      values_(snapshot.values),
      class_word_(snapshot.class_word),
      commerce_(commerce) {}

// --- player variables and random numbers ---

std::int32_t Hooks::player(std::int32_t number) {
    // A negative number becomes a huge unsigned one and falls through to the final 0, so one upper
    // bound is enough to guard `values_`.
    const std::uint32_t n = as_unsigned(number);
    if (n == 0) return 1;
    // Credits are unsigned and may exceed what a script integer holds; the cap keeps a rich player
    // from reading as negative.
    if (n == 2) return static_cast<std::int32_t>(std::min<std::uint32_t>(credits_, kMaxI32));
    if (n == 4) return as_word(system_);
    // These seven numbers share one time word; this test must stay ahead of the `values_` lookup,
    // which would otherwise answer them.
    if (n >= 5 && n <= 11) return as_word(time_word(clock_));
    if (n < kPlayerValues) return values_[n];
    return 0;
}

void Hooks::set_player(std::int32_t number, std::int32_t value) {
    switch (number) {
    // Only these two stored values and the credits can be written by scripts. A store to any other
    // number, such as the system or the time, is silently dropped.
    case kCombatRating:
    case kReputation:
        values_[static_cast<std::size_t>(number)] = value;
        break;
    case 2:
        // Kept within what a saved record may hold, so a save made afterwards still loads.
        credits_ = static_cast<std::uint32_t>(std::clamp(value, 0, kMaxCredits));
        break;
    default:
        break;
    }
}

std::uint32_t Hooks::random() { return random_.xor_step(); }

// Scales the draw instead of taking a remainder: for n = 6 and a high half of 32,768 the product
// is 196,608, and shifting right by 16 gives 3. The 64-bit product keeps a large n from
// overflowing.
std::uint32_t Hooks::bounded(std::uint32_t n) {
    const std::uint64_t high = random_.pick_step();
    return static_cast<std::uint32_t>((std::uint64_t{n} * high) >> 16);
}

void Hooks::post(std::string_view text) { posted_.emplace_back(text); }

std::vector<Entry> Hooks::native_entries(std::int32_t screen) {
    if (screen == kBulletinScreen || screen == kMilitaryScreen) return natives_;
    return {};
}

// --- views ---

ShipView* Hooks::ship(std::int32_t id) {
    // The pointer is into `ships_`, and making a ship appends to that vector, so do not keep it
    // across `new_ship` or any other append. Null means that no view has this id.
    auto it = std::find_if(ships_.begin(), ships_.end(), [&](const ShipView& v) { return v.id == id; });
    return it == ships_.end() ? nullptr : &*it;
}

// The cast only reuses the search above, which changes nothing; the result is const again for the
// caller.
const ShipView* Hooks::ship(std::int32_t id) const { return const_cast<Hooks*>(this)->ship(id); }

const PlaceView* Hooks::place(std::int32_t id) const {
    auto it = std::find_if(places_.begin(), places_.end(), [&](const PlaceView& v) { return v.id == id; });
    return it == places_.end() ? nullptr : &*it;
}

// --- game variables ---

std::int32_t Hooks::query(std::uint8_t opcode, std::span<const std::int32_t> operands) {
    const std::int32_t a = arg(operands, 0);
    const std::int32_t b = arg(operands, 1);
    // An allegiance outside the table answers 0 rather than failing. The words are the run's own
    // copy, so they include stores made earlier in the run.
    const auto legal = [&](const std::array<std::uint32_t, kLegalSlots>& words) {
        return in_legal(a) ? as_word(words[static_cast<std::size_t>(a)]) : 0;
    };
    // Searches from the back, so when several places match, the last in the list wins; 0 means
    // none did.
    const auto last_place = [&](auto&& matches) {
        auto it = std::find_if(places_.rbegin(), places_.rend(), matches);
        return it == places_.rend() ? 0 : it->id;
    };
    switch (opcode) {
    case 31:
        return legal(legal_.records);
    case 34:
        return a == 2 ? as_word(career_.federal) : a == 1 ? as_word(career_.imperial) : 0;
    case 35:
        return legal(legal_.fines);
    case 36:
    case 61:
        // Ships are looked up before places, so if both held the same id the ship would answer.
        if (const ShipView* v = ship(a)) return v->model;
        if (const PlaceView* p = place(a)) return p->model;
        return 0;
    case 37:
        // Cargo is answered only for kind 1, the same kind that `set_cargo` accepts, and only when
        // an index was really given.
        return operands.size() >= 2 && a == 1 ? as_word(cargo_count(b)) : 0;
    case 48:
        return legal(legal_.points);
    case 49: {
        const auto tables = parse(tables_);
        return tables ? as_word(tables->control(as_unsigned(a), career_.federal, career_.imperial).allegiance_class)
                      : 0;
    }
    case 51:
        return last_place([&](const PlaceView& p) { return (p.flags & kStationFlag) != 0 && p.parent == a; });
    case 53:
        // Passes the run's generator to the model choice, so this question is not a pure read. A
        // negative type counts as 0, since the cast would turn it into a huge one.
        return draw_model(static_cast<std::uint64_t>(std::max(a, 0)));
    case 56:
        // The same opcode answers two different things: a ship's seed, or for a place the id of
        // its parent.
        if (const ShipView* v = ship(a)) return v->seed;
        if (const PlaceView* p = place(a)) return p->parent;
        return 0;
    case 60:
        return last_place([&](const PlaceView& p) {
            return p.model >= kFirstStationModel && p.model <= kLastStationModel && p.parent == a;
        });
    case 62:
        if (const ShipView* v = ship(a)) return v->behaviour;
        return 0;
    case 64:
        if (const ShipView* v = ship(a)) return v->distance;
        return 0;
    case 65:
        if (const ShipView* v = ship(a)) return v->target;
        return 0;
    default:
        return 0;
    }
}

// --- stores ---

std::optional<Event> Hooks::assign(std::uint8_t destination, std::span<const std::int32_t> indexes,
                                   std::int32_t value) {
    // A missing first index becomes -1 instead of 0, so that an allegiance store without an index
    // does not land on allegiance 0.
    const std::int32_t i0 = indexes.empty() ? -1 : indexes[0];
    const std::int32_t i1 = arg(indexes, 1);
    // The event is returned even when the index is out of range and nothing was stored.
    const auto legal = [&](std::array<std::uint32_t, kLegalSlots>& words, std::uint32_t word, std::int32_t type) {
        if (in_legal(i0)) words[static_cast<std::size_t>(i0)] = word;
        return Event{.type = type, .first = 0, .second = i0};
    };
    switch (destination) {
    case 31:
        return legal(legal_.records, as_unsigned(value), 21);
    case 35:
        // Fines and points are floored at 0 before the unsigned cast, which would make -1 into
        // 4,294,967,295. The record word above keeps its bits unchanged.
        return legal(legal_.fines, as_unsigned(std::max(value, 0)), 10);
    case 48:
        return legal(legal_.points, as_unsigned(std::max(value, 0)), 17);
    case 36:
    case 61:
        // Only ship views follow the change. If the id is a place, its view keeps the old model
        // for this run, while the action still carries the new one.
        if (ShipView* v = ship(i0)) v->model = value;
        actions_.emplace_back(Action::SetModel{.id = i0, .model = value});
        return std::nullopt;
    case 56:
        if (ShipView* v = ship(i0)) v->seed = value;
        actions_.emplace_back(Action::SetSeed{.id = i0, .seed = value});
        return std::nullopt;
    case 62: {
        ShipView* v = ship(i0);
        // An unknown ship or the player is left alone, with no action and no event.
        if (v == nullptr || i0 == kPlayerId) return std::nullopt;
        // Only the low byte counts: a value of 265 stores 9, the attacking code. The view and the
        // action get the same byte.
        const auto code = static_cast<std::uint8_t>(as_unsigned(value) & 0xFF);
        v->behaviour = code;
        actions_.emplace_back(Action::SetBehaviour{.code = code, .ship = i0});
        return Event{.type = 23, .first = 0, .second = i0};
    }
    case 65:
        // The view keeps only the low byte, as the DOS game's byte field does; the action
        // carries the whole word to the live ship.
        if (ShipView* v = ship(i0)) v->target = as_word(as_unsigned(value) & 0xFF);
        // Queued even when no view has this id.
        actions_.emplace_back(Action::SetTarget{.ship = i0, .target = value});
        return std::nullopt;
    case 37:
        set_cargo(i0, i1, value);
        return std::nullopt;
    case 66: {
        // The subtraction is done in 64 bits because a very negative index would overflow 32.
        // Index 1,000 is slot 0 and 1,037 is slot 37; anything else is ignored without an event.
        const std::int64_t slot = std::int64_t{i1} - kFirstSlot;
        if (indexes.size() < 2 || slot < 0 || slot >= kHoldSlots) return std::nullopt;
        actions_.emplace_back(Action::SetStock{.place = i0, .value = value, .slot = static_cast<std::uint64_t>(slot)});
        return Event{.type = 24, .first = i0, .second = i1};
    }
    default:
        return std::nullopt;
    }
}

// --- statements ---

std::int32_t Hooks::draw_model(std::uint64_t type) {
    // The choice works on the navigator's own generator, so adding, dropping or reordering calls
    // can change the random numbers that follow.
    return as_word(orv_core::npc::model_for_type(type, class_word_, random_));
}

std::uint32_t Hooks::take_serial() {
    // Serials are handed out in order and not given back, so callers check their operands before
    // taking one.
    const std::uint32_t serial = next_serial_;
    next_serial_ = fx::wrapping_add(next_serial_, 1u);
    return serial;
}

std::uint32_t Hooks::new_ship(std::int32_t model, std::int32_t behaviour, std::int32_t target, std::int32_t seed) {
    // Adding the view right away lets later statements and queries of the same run work on the
    // ship before the live world has it. Queuing the matching action is left to the caller, which
    // must use the serial returned here.
    const std::uint32_t serial = take_serial();
    ships_.push_back(
        {.id = ship_id(serial), .model = model, .behaviour = behaviour, .target = target, .seed = seed, .distance = 0});
    return serial;
}

// Most effects are only queued, and an unknown opcode does nothing and answers 0. The text operand
// is not used.
std::int32_t Hooks::statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                              std::span<const std::uint8_t> /*text*/) {
    const auto a = [&](std::size_t k) { return arg(values, k); };
    switch (opcode) {
    case 19:
    case 39:
    case 41:
    case 42:
    case 43:
    case 48:
    case 50:
        return ship_statement(opcode, values);
    case 21: {
        // The amount is read unsigned: a negative amount becomes the largest hit.
        const std::uint32_t amount = values.size() < 2 ? 0 : std::min<std::uint32_t>(as_unsigned(a(1)), kMaxI32);
        // An amount of -1 reads as 4,294,967,295 and is capped to 2,147,483,647, so the cast back
        // stays positive. With no amount given the action carries 0.
        actions_.emplace_back(Action::Damage{.id = a(0), .amount = static_cast<std::int32_t>(amount)});
        return 0;
    }
    case 26:
    case 47:
        // Both opcodes share one action; for 26 the argument stays 0 even if a third value was
        // passed.
        actions_.emplace_back(Action::Rename{
            .id = a(0), .message = a(1), .argument = opcode == 47 && values.size() >= 3 ? a(2) : 0});
        return 0;
    case 37:
        // Contracts are added and removed in the player's record at once, not queued. Without a
        // missions state the answer is -1.
        return missions_ == nullptr ? -1 : missions_->add_script_contract(system_);
    case 38:
        if (missions_ != nullptr) missions_->remove_script_contract(as_unsigned(a(0)));
        return 0;
    case 40: {
        if (a(0) < 0 || static_cast<std::size_t>(a(0)) >= kLegalSlots || a(1) < 0) return 0;
        // The operands are swapped here: the script gives the allegiance first, the call takes it
        // second. The change stays in the run's copy of the legal record, which `finish` hands
        // back.
        const auto notice = legal_.record(as_unsigned(a(1)), as_unsigned(a(0)));
        if (!notice) return 0;
        actions_.emplace_back(Action::Offence{});
        if (!notice->message.empty()) post(notice->message);
        return 0;
    }
    case 49: {
        const std::uint32_t deadline =
            values.size() < 4 ? kFirstDay : as_unsigned(a(3)) / 86'400u + kFirstDay;
        actions_.emplace_back(
            Action::Delivery{.first = a(0), .second = a(1), .system = a(2), .deadline = deadline, .fifth = a(4)});
        return 0;
    }
    case 51:
        actions_.emplace_back(Action::Remove{.id = a(0)});
        return 0;
    case 52: {
        // The tag is taken now so that the script gets its number at once; the queued action
        // carries the same one to the live world.
        const std::uint32_t tag = next_tag_;
        next_tag_ = fx::wrapping_add(next_tag_, 1u);
        actions_.emplace_back(
            Action::Canister{.cargo = static_cast<std::uint16_t>(as_unsigned(a(0))), .tag = tag, .source = a(1)});
        return as_word(tag);
    }
    case 53:
        award(values);
        return 0;
    case 54:
        actions_.emplace_back(Action::Orbit{.id = a(0), .source = a(1), .orbit = a(2)});
        return 0;
    case 57:
        actions_.emplace_back(Action::Stop{.id = a(0)});
        return 0;
    case 58: {
        const std::int64_t slot = std::int64_t{a(1)} - kFirstSlot;
        if (values.size() < 2 || slot < 0 || slot >= kHoldSlots) return 0;
        // The player must really own a unit: with an empty slot nothing is queued and no tag is
        // used up. Otherwise one unit leaves the hold at once. For any other source the cargo is
        // not checked here.
        if (a(0) == kPlayerId) {
            const std::uint32_t count = cargo_count(a(1));
            if (count < 1) return 0;
            set_cargo(1, a(1), as_word(count - 1));
        }
        const std::uint32_t tag = next_tag_;
        next_tag_ = fx::wrapping_add(next_tag_, 1u);
        actions_.emplace_back(
            Action::Jettison{.tag = tag, .source = a(0), .slot = static_cast<std::uint64_t>(slot)});
        return as_word(tag);
    }
    case 60: {
        // A missing slot counts as 0, but one outside 0..26 refuses the whole statement before the
        // view is touched.
        const std::int32_t slot = values.size() < 3 ? 0 : a(2);
        if (slot < 0 || slot >= kFormationSlots) return 0;
        // The view is updated so that queries 62 and 65 already show the escort and its leader;
        // the action is queued even when no view has the id.
        if (ShipView* v = ship(a(0))) {
            v->behaviour = kEscorting;
            v->target = a(1);
        }
        actions_.emplace_back(
            Action::Escort{.ship = a(0), .leader = a(1), .slot = static_cast<std::uint64_t>(slot)});
        return 0;
    }
    default:
        return 0;
    }
}

// The statements that make a ship; each answers the new ship's id.
std::int32_t Hooks::ship_statement(std::uint8_t opcode, std::span<const std::int32_t> values) {
    const auto a = [&](std::size_t k) { return arg(values, k); };
    switch (opcode) {
    case 19: {
        const std::int32_t type = a(0);
        // Checked before the draw and the serial, so a refused type uses up neither and answers 0.
        if (type < 0 || static_cast<std::uint64_t>(type) >= kShipTypes) return 0;
        const std::int32_t model = draw_model(static_cast<std::uint64_t>(type));
        const std::uint32_t serial = new_ship(model, 0, 0, 0);
        actions_.emplace_back(
            Action::NewShip{.serial = serial, .model = model, .type = static_cast<std::uint64_t>(type)});
        return ship_id(serial);
    }
    case 39: {
        const std::int32_t type = a(0);
        if (type < 0 || static_cast<std::uint64_t>(type) >= kShipTypes) return 0;
        const std::int32_t model = draw_model(static_cast<std::uint64_t>(type));
        // `new_ship` takes the target before the seed, while the script gives the seed first,
        // hence a(2) ahead of a(1).
        const std::uint32_t serial = new_ship(model, kTrading, a(2), a(1));
        actions_.emplace_back(
            Action::Trader{.serial = serial, .model = model, .seed = a(1), .target = a(2), .time = a(3)});
        return ship_id(serial);
    }
    case 41:
    case 42:
    case 43: {
        // Statements 41, 42 and 43 draw from the model lists of ship types 12, 4 and 2.
        const std::uint64_t type = opcode == 41 ? 12 : opcode == 42 ? 4 : 2;
        const std::int32_t model = draw_model(type);
        const std::uint32_t serial = new_ship(model, kAttacking, a(0), 0);
        actions_.emplace_back(Action::Attacker{.serial = serial, .model = model, .target = a(0), .bounty = a(1)});
        return ship_id(serial);
    }
    case 48: {
        const std::int32_t slot = values.size() < 4 ? 0 : a(3);
        if (slot < 0 || slot >= kSiteSlots) return 0;
        std::array<std::uint16_t, 2> site{};
        // Each slot is 8 bytes further on: slot 3 reads at 20,204 and 20,200. Without tables, or
        // past their end, the words stay 0 and the object is still made.
        if (const auto tables = parse(tables_)) {
            const auto k = static_cast<std::uint32_t>(slot) * 8;
            site[0] = static_cast<std::uint16_t>(tables->dword(kSiteFirst + k).value_or(0));
            site[1] = static_cast<std::uint16_t>(tables->dword(kSiteSecond + k).value_or(0));
        }
        // The model comes from the script, so there is no draw, and the first operand is not read
        // at all.
        const std::uint32_t serial = new_ship(a(1), kObject, 0, a(4));
        actions_.emplace_back(Action::Object{.serial = serial,
                                             .model = a(1),
                                             .place = a(2),
                                             .seed = a(4),
                                             .orbit = false,
                                             .spin = 0,
                                             .phase = 0,
                                             .tilt = 0,
                                             .radius = 0,
                                             .longitude = 0,
                                             .rate = 0,
                                             .site = site});
        return ship_id(serial);
    }
    case 50: {
        // Here model, place and seed are the first three operands, unlike statement 48. The later
        // ones follow another order than the fields: 6 is the phase, 7 the spin and 8 the tilt,
        // each cut to its field's width.
        const std::uint32_t serial = take_serial();
        ships_.push_back(
            {.id = ship_id(serial), .model = a(0), .behaviour = kObject, .target = 0, .seed = a(2), .distance = 0});
        actions_.emplace_back(Action::Object{.serial = serial,
                                             .model = a(0),
                                             .place = a(1),
                                             .seed = a(2),
                                             .orbit = true,
                                             .spin = static_cast<std::uint8_t>(as_unsigned(a(7))),
                                             .phase = static_cast<std::uint16_t>(as_unsigned(a(6))),
                                             .tilt = static_cast<std::uint16_t>(as_unsigned(a(8))),
                                             .radius = a(3),
                                             .longitude = a(4),
                                             .rate = a(5),
                                             .site = {}});
        return ship_id(serial);
    }
    default:
        return 0;
    }
}

// Statement 53: a medal, then navy points for the empire (1) or the federation (2), with
// the medal's and the rank change's messages.
void Hooks::award(std::span<const std::int32_t> values) {
    const std::int32_t navy = arg(values, 0);
    if (navy != 1 && navy != 2) return;
    // Points are a signed byte, so 255 means -1 and takes a point away.
    const auto points = static_cast<std::int8_t>(as_unsigned(arg(values, 1)) & 0xFF);
    const std::int32_t medal = arg(values, 2);
    // The range keeps the shift below 32 bits, beyond which it is undefined; a medal outside it is
    // skipped but the points are still awarded.
    if (medal >= 0 && medal <= 31) {
        const std::uint32_t bit = 1u << static_cast<std::uint32_t>(medal);
        // A medal already held is neither set nor announced again. One without a name is recorded
        // silently.
        if ((career_.medals & bit) == 0) {
            career_.medals |= bit;
            const auto names = orv_core::status::medal_names();
            if (static_cast<std::size_t>(medal) < names.size())
                post(orv_core::status::medal_message(names[static_cast<std::size_t>(medal)]));
        }
    }
    const auto change = navy == 1 ? career_.award_imperial(points) : career_.award_federal(points);
    if (!change) return;
    // Read after the award, so the message names the new title and not the old one.
    const std::string_view title = navy == 1 ? career_.imperial_title() : career_.federal_rank();
    post(change->to > change->from ? orv_core::status::promotion_message(title)
                                   : orv_core::status::demotion_message(title));
}

// --- cargo ---

std::uint32_t Hooks::cargo_count(std::int32_t index) const {
    // Without a hold, fitted equipment reads as 0 too, which matches `set_cargo` refusing every
    // change in that case.
    if (hold_ == nullptr) return 0;
    if (index >= kFirstSlot) {
        const auto slot = static_cast<std::size_t>(index - kFirstSlot);
        // The vector may be shorter than the 38 slots; a slot beyond its end counts as empty.
        return slot < hold_->size() ? (*hold_)[slot] : 0;
    }
    if (index >= kFirstItem) return loadout_.count(static_cast<std::size_t>(index - kFirstItem), combat_.lasers);
    return 0;
}

void Hooks::set_cargo(std::int32_t kind, std::int32_t index, std::int32_t value) {
    if (kind != 1 || hold_ == nullptr) return;
    // Kept in 64 bits so that differences with extreme script values cannot overflow. The room can
    // be negative when the hold is overfull.
    const std::int64_t have = cargo_count(index);
    const std::int64_t total = std::accumulate(hold_->begin(), hold_->end(), std::int64_t{0});
    const std::int64_t room = std::int64_t{capacity_} - total;
    if (index >= kFirstItem && index < kFirstSlot) {
        if (value == have) return;
        const auto item = static_cast<std::uint32_t>(index - kFirstItem);
        const bool fitting = value > have;
        const Commerce::Outfit& step = fitting ? commerce_.fit : commerce_.remove;
        if (!step) return;
        // The distance to the wanted count, in either direction: from 1 to 4 means three fitting
        // steps. The loop ends early as soon as a step refuses, so the count may fall short.
        const auto steps = std::min<std::int64_t>(fitting ? value - have : have - value, kMaxOutfitSteps);
        const auto free_space = static_cast<std::int32_t>(std::clamp<std::int64_t>(room, INT32_MIN, kMaxI32));
        for (std::int64_t k = 0; k < steps; ++k)
            if (!step(item, loadout_, combat_, kMaxI32, free_space)) break;
        return;
    }
    if (index >= kFirstSlot && index < kFirstSlot + kHoldSlots) {
        const auto slot = static_cast<std::size_t>(index - kFirstSlot);
        if (hold_->size() < slot + 1) hold_->resize(slot + 1, 0);
        // Lowering a slot always works, down to 0; raising it is limited by the room. With
        // capacity 20, 15 units aboard and 5 of them in this slot, asking for 12 gives a change of
        // 7 but room for 5, so the slot ends at 10. In an overfull hold a raise leaves the slot as
        // it was.
        const std::int64_t change = std::int64_t{value} - have;
        const std::int64_t units =
            change < 1 ? std::max<std::int64_t>(value, 0) : have + std::max<std::int64_t>(std::min(change, room), 0);
        (*hold_)[slot] = static_cast<std::uint16_t>(std::min<std::int64_t>(units, kMaxSlotUnits));
    }
}

// --- after the run ---

std::array<std::int32_t, 5> Hooks::watched() const {
    // The order matters: the per-frame pass keeps the last five values in an array of the same
    // size, so a change of order here would look like changed values.
    return {as_word(system_), values_[kPlaceId], values_[kLocation], values_[kCabins], values_[kOccupiedCabins]};
}

// Callable only on an object being given up, since the actions are moved out; legal record, career
// and player values are copied.
Leftover Hooks::finish() && {
    return Leftover{.actions = std::move(actions_), .legal = legal_, .career = career_, .values = values_};
}

}  // namespace orvane::scripts
