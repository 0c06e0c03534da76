/*
 * Carries out the world changes that script runs left in the player's record. `apply` empties the
 * list, loads the sine table when something may need it and visits the actions in order with one
 * `Applier`, whose overloads change the navigator or the record directly. Ids are resolved at that
 * moment, so an action can address a ship made earlier in the same list. Random numbers come from
 * the navigator's shared state, which makes the order and number of draws part of the result.
 * After the list, script objects are moved to their current places and the object slots are
 * synchronised.
 */
#include "orvane/scripts/apply.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/spawn_tables.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/ships/hull_description.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/views.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>
#include <string>

namespace orvane::scripts {

namespace {

namespace vm = orv_core::vector_math;
using orv_core::RandomState;
using orv_core::model_math::SineTable;
using orv_core::npc::NpcShip;
using orv_core::npc::State;
using orv_core::npc::Vector;
using navigation::Navigator;
using Target = NpcShip::ScriptTarget;

constexpr std::uint8_t kApproachingCode = 9;  // behaviour code of an attacker closing in
constexpr std::uint8_t kEscortCode = 11;
constexpr std::uint32_t kAttackerOrbit = 0x00315000;
// The largest 32-bit amount: `Remove` sends a ship through the same damage call as `Damage` does,
// instead of erasing it from the ship list here.
constexpr std::uint32_t kRemoveDamage = 0xFFFFFFFF;
constexpr std::uint32_t kNameKind = 18;  // a trader's name
// A trader's stay counts from the DOS game's day 1,187,063 in seconds.
constexpr double kStayEpoch = 102'562'243'200.0;
constexpr double kTraderDistance = 1e9;
constexpr double kPlayerCanisterBack = 20'000;
constexpr double kPlayerVelocityScale = 9'700;
constexpr double kJettisonPush = 2'500;
constexpr std::int64_t kFormationScale = 800;
// The highest type with a model list, not a count: `NewShip` compares with <=, so types 0 to 18
// pass.
constexpr std::uint64_t kTypeLists = 18;
constexpr std::uint64_t kMarketSlots = 33;
constexpr double kDay = 86'400;
constexpr double kTwo32 = 4'294'967'296.0;
constexpr double kUnitWord = 2'147'483'648.0;  // 1.31 fixed point

// An escort's place in its leader's formation, in units of 800.
constexpr std::array<std::array<std::int64_t, 3>, 27> kFormation = {{
    {500, 0, -500},     {-500, 0, -500},    {1000, 0, -1000},  {0, 0, -1000},    {-1000, 0, -1000},
    {500, 0, -1500},    {-500, 0, -1500},   {0, 0, -2000},     {0, 0, 500},      {-1000, -1000, 0},
    {-1000, 0, 0},      {-1000, 1000, 0},   {0, -1000, 0},     {0, 1000, 0},     {1000, -1000, 0},
    {1000, 0, 0},       {1000, 1000, 0},    {-500, -500, -500}, {500, -500, -500}, {-500, 500, -500},
    {500, 500, -500},   {-500, -500, 500},  {500, -500, 500},  {-500, 500, 500}, {500, 500, 500},
    {0, 0, 1000},       {0, 0, -1000},
}};

// The canister cargo of a jettisoned hold slot: the DOS game folds the slots of fitted
// items and unscoopable goods into a few commodities.
constexpr std::array<std::uint16_t, 33> kJettisonCodes = {0,  1,  30, 30, 4,  5,  30, 7,  8,  9,  10,
                                                          4,  9,  30, 14, 15, 16, 17, 18, 19, 20, 21,
                                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The test relies on the order of `State`: values below `Dead` count as live, so a state added on
// the wrong side of it changes which ships script actions can reach.
bool live(const NpcShip& ship) { return ship.state < State::Dead; }

// Takes the id base of 16 off to get the serial, so id 21 looks for serial 5, and ids below 16
// name no ship. Ships that are no longer live are passed over even when the serial matches, so
// callers must treat null as an ordinary outcome.
NpcShip* live_ship(Navigator& nav, std::int64_t id) {
    if (id < kFirstShipId) return nullptr;
    const auto serial = static_cast<std::uint64_t>(id - kFirstShipId);
    for (NpcShip& ship : nav.ships)
        if (live(ship) && ship.id == serial) return &ship;
    return nullptr;
}

// Returns the first match in slot order. Empty slots, effects no longer alive and effects without
// a tag are skipped, so a canister whose tag `Remove` has cleared cannot be found by a later
// action.
orv_core::effects::Effect* tagged(Navigator& nav, std::int64_t tag) {
    for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i) {
        auto& effect = nav.effects.slot(i);
        if (effect && effect->alive && effect->tag && *effect->tag == tag) return &*effect;
    }
    return nullptr;
}

// Place 4,096 is body 0 of the current system. The index is checked against the body list here, so
// a caller may use the result on `nav.bodies` directly.
std::optional<std::size_t> body_of(const Navigator& nav, std::int64_t place) {
    if (place < kFirstPlaceId) return std::nullopt;
    const auto index = static_cast<std::uint64_t>(place - kFirstPlaceId);
    if (index >= nav.bodies.size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::optional<std::size_t> port_of(const Navigator& nav, std::int64_t place) {
    const auto index = body_of(nav, place);
    if (!index || !navigation::is_port(nav.bodies[*index].kind)) return std::nullopt;
    return index;
}

// Where source id `s` stands: 0 the origin (where `origin` allows it), 1 the reference, a
// live ship, a body or a tagged effect; the reference for anything else.
Position source_position(Navigator& nav, std::int64_t s, const Position& reference, bool origin) {
    // The ranges split at 16, 4,096 and 8,192, and a failed lookup in one does not try the next: a
    // dead ship or a missing body ends at the reference. So does 0 when `origin` is clear.
    if (s == 0 && origin) return {0, 0, 0};
    if (s >= kFirstShipId && s < kFirstPlaceId) {
        if (const NpcShip* ship = live_ship(nav, s)) return ship->position;
    } else if (s >= kFirstPlaceId && s < static_cast<std::int64_t>(kFirstTag)) {
        if (const auto index = body_of(nav, s)) return nav.bodies[*index].position;
    } else if (s >= static_cast<std::int64_t>(kFirstTag)) {
        if (const auto* effect = tagged(nav, s)) return effect->position;
    }
    return reference;
}

// Sums the axis rows weighted by the components of `v`, which takes a vector from the object's own
// frame into the one its axes are given in: {0, 0, 1} comes out as row 2, the forward axis. For a
// rotation, swapping the two indices would turn it the opposite way.
Vector turned(const navigation::Axes& axes, const Vector& v) {
    Vector out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t a = 0; a < 3; ++a) out[i] += axes[a][i] * v[a];
    return out;
}

// A clock as the DOS engine's date: whole days, and the fraction of the day in 1/2^32, each
// held to 32 bits; and the two as one stamp, the day in the upper half.
std::pair<std::uint32_t, std::uint32_t> date_of(double clock) {
    // The day is floored first, so the fraction measures only what is left of it. A clock of
    // 129,600 gives day 1 and half a day, 2,147,483,648, which `stamp_of` joins into
    // 0x0000000180000000.
    const double days = std::floor(clock / kDay);
    const double fraction = std::floor((clock - days * kDay) / kDay * kTwo32);
    return {orv_core::decimal::to_saturating<std::uint32_t>(days),
            orv_core::decimal::to_saturating<std::uint32_t>(fraction)};
}
std::uint64_t stamp_of(double clock) {
    const auto [day, fraction] = date_of(clock);
    return (std::uint64_t{day} << 32) | fraction;
}

// Everything one application needs beside the navigator.
struct Applier {
    flight::Flight& record;
    Navigator& nav;
    const orv_content::AssetLookup& cache;
    const Position& reference;
    const Specs& specs;
    const std::optional<SineTable>& sine;
    // Ids, not serials, of the attackers made so far, in list order. They gather across actions,
    // so one `Applier` has to serve the whole list.
    std::vector<std::uint32_t> attackers;

    // An unset source gives the same answer as an unknown model, so the actions have a single
    // failure case to handle.
    std::optional<orv_core::ships::ShipSpec> spec(const orv_core::npc::SpecSource& source, std::int32_t model) const {
        if (!source) return std::nullopt;
        return source(static_cast<std::uint32_t>(model));
    }

    void add(NpcShip ship) { nav.ships.push_back(std::move(ship)); }

    void operator()(const Action::NewShip& a) {
        // The asked model comes first; if it has no spec, the first model of the type's list that
        // has one takes its place. Without either, no ship is made and no random number is drawn.
        auto found = spec(specs.ship, a.model);
        if (!found && a.type <= kTypeLists)
            for (const std::uint8_t model : orv_core::spawn::model_list(static_cast<std::size_t>(a.type)))
                if ((found = spec(specs.ship, model))) break;
        if (!found) return;
        NpcShip ship = orv_core::npc::script_ship(*found, a.serial, reference, nav.random);
        // Drawn after `script_ship` has used the same random state; swapping the two would change
        // both the ship and its seed.
        ship.seed = static_cast<std::int32_t>(nav.random.xor_step());
        add(std::move(ship));
    }

    void operator()(const Action::Attacker& a) {
        const auto found = spec(specs.ship, a.model);
        if (!found) return;
        // The ship starts at the origin only for the moment: `place_on_orbit` below moves it, and
        // it stays there if the sine table is missing.
        NpcShip ship = orv_core::npc::script_attacker(*found, a.serial, {0, 0, 0}, nav.random);
        ship.seed = static_cast<std::int32_t>(nav.random.xor_step());
        // A negative bounty is held to 0, since the cast to unsigned would turn -1 into
        // 4,294,967,295.
        ship.bounty = static_cast<std::uint32_t>(std::max(a.bounty, 0));
        ship.script_target = a.target;
        ship.ai_code = kApproachingCode;
        ship.state = State::Trading;
        // The raw word stays in `script_target`, while its decoded form sets the ship target. A
        // player target clears `npc_target`; a word of neither kind leaves it as `script_attacker`
        // made it.
        const Target target = Target::from_word(a.target);
        if (target.kind == Target::Kind::Ship) ship.npc_target = target.ship;
        if (target.kind == Target::Kind::Player) ship.npc_target.reset();
        // The ship has to be in the list before the next step, because `place_on_orbit` finds it
        // by its id.
        add(std::move(ship));
        const auto id = static_cast<std::int32_t>(a.serial + static_cast<std::uint32_t>(kFirstShipId));
        if (sine) place_on_orbit(nav, *sine, id, {0, 0, 0}, kAttackerOrbit);
        // One more draw, made whether or not the ship was placed. It moves the shared random state
        // on for whatever follows, so it matters although its result is dropped.
        nav.random.xor_step();
        attackers.push_back(static_cast<std::uint32_t>(id));
    }

    void operator()(const Action::Trader& a) {
        const auto found = spec(specs.ship, a.model);
        if (!found) return;
        // The name depends on the action's seed and not on the random state. If the name table
        // cannot be read, the ship keeps the name it was made with.
        std::optional<std::string> name;
        if (const auto bytes = cache.payload("base:text/names"))
            if (const auto names = orv_core::names::Names::from_bytes(*bytes))
                name = names->generate(kNameKind, static_cast<std::uint32_t>(a.seed));
        NpcShip ship;
        if (const auto port = port_of(nav, a.target)) {
            // What remains of the stay, never below 0: with the clock at the epoch, a time of
            // 86,400 leaves one day, and with the clock two days further on it leaves 0. The time
            // becomes a double before the sum, which would not fit 32 bits.
            const double stay = std::max(0.0, static_cast<double>(a.time) + kStayEpoch - nav.clock);
            ship = orv_core::npc::pad_trader(*found, a.serial, nav.bodies[*port].position, *port, nav.random, stay);
            // With the mission fixes on the ship holds a bay, as a parked ship does.
            if (const auto bay = nav.reserve_script_bay(*port, a.serial)) {
                ship.bay = bay;
                ship.pad = nav.pad_point(*port, *bay);
            }
        } else {
            // A target that is no port puts the trader in open space, 1e9 units from the reference
            // in a random direction. The first draw turns it around the vertical axis, the second
            // raises or lowers it: draws of 0 and 32,768 give angles of 0 and 0, hence the offset
            // {1e9, 0, 0}. The order of the draws decides which angle each one sets.
            const double u1 = nav.random.pick_step();
            const double u2 = nav.random.pick_step();
            const double along = u1 / 65'536.0 * 2.0 * std::numbers::pi;
            const double up = (u2 / 65'536.0 - 0.5) * std::numbers::pi;
            const Vector away = {kTraderDistance * std::cos(along) * std::cos(up), kTraderDistance * std::sin(up),
                                 kTraderDistance * std::sin(along) * std::cos(up)};
            ship = orv_core::npc::script_ship(*found, a.serial, vm::offset_truncated(reference, away), nav.random);
            ship.state = State::Transit;
        }
        if (name) ship.name = std::move(*name);
        // Unlike `NewShip` and `Attacker`, the seed comes from the action, so no draw is made for
        // it.
        ship.seed = a.seed;
        ship.script_target = a.target;
        add(std::move(ship));
    }

    void operator()(const Action::Orbit& a) {
        if (sine)
            place_on_orbit(nav, *sine, a.id, source_position(nav, a.source, reference, true),
                           static_cast<std::uint32_t>(a.orbit));
    }

    void operator()(const Action::Stop& a) {
        // Ships are tried before canisters. A ship's speed is stored beside its velocity, so both
        // are cleared together.
        if (NpcShip* ship = live_ship(nav, a.id)) {
            ship->velocity = {0, 0, 0};
            ship->speed = 0;
        } else if (auto* effect = tagged(nav, a.id)) {
            effect->velocity = {0, 0, 0};
        }
    }

    void operator()(const Action::Escort& a) {
        NpcShip* ship = live_ship(nav, a.ship);
        // The slot is checked before it indexes the formation table; a slot of 27 or more leaves
        // the ship wholly unchanged.
        if (!ship || a.slot >= kFormation.size()) return;
        ship->script_target = a.leader;
        ship->ai_code = kEscortCode;
        ship->state = State::Escort;
        const Target leader = Target::from_word(a.leader);
        // A player leader is stored as an empty `leader`; a word that names neither a ship nor the
        // player leaves the old leader in place.
        if (leader.kind == Target::Kind::Ship) ship->leader = leader.ship;
        if (leader.kind == Target::Kind::Player) ship->leader.reset();
        // Slot 0, {500, 0, -500}, becomes an offset of {400,000, 0, -400,000}.
        for (std::size_t i = 0; i < 3; ++i) ship->formation[i] = kFormationScale * kFormation[a.slot][i];
    }

    void operator()(const Action::Damage& a) {
        if (a.id == kPlayerId) {
            // Copied in from a named event: a moved temporary makes the release build's
            // optimiser take the other kinds' fields for uninitialised.
            const navigation::ShipEvent damage{
                navigation::ShipEvent::PlayerDamage{.amount = static_cast<std::uint32_t>(std::max(a.amount, 0))}};
            // Damage to the player is only queued here as an event, while a ship's damage goes
            // straight to the navigator.
            nav.pending_events.push_back(damage);
            return;
        }
        if (a.id >= kFirstShipId)
            nav.script_damage(static_cast<std::uint32_t>(a.id - kFirstShipId), static_cast<std::uint32_t>(a.amount));
    }

    void operator()(const Action::Remove& a) {
        if (a.id >= kFirstShipId) nav.script_damage(static_cast<std::uint32_t>(a.id - kFirstShipId), kRemoveDamage);
        // It stays in space, but is no longer one of the scripts' canisters.
        if (auto* effect = tagged(nav, a.id)) effect->tag.reset();
    }

    void operator()(const Action::Offence&) { nav.mark_offended(reference); }

    void operator()(const Action::Rename& a) {
        // The range is checked before the cast to 16 bits, which would otherwise turn 65,536 into
        // message 0. Each failure from here on returns before a name is touched, so the old one
        // stays.
        if (a.message < 0 || a.message > 0xFFFF) return;
        const auto bytes = cache.payload("base:text/messages");
        if (!bytes) return;
        const auto messages = orv_core::message_strings::Messages::from_bytes(*bytes);
        if (!messages) return;
        const auto message = messages->get(static_cast<std::uint16_t>(a.message));
        if (!message) return;
        // The action's argument is the first of five message variables; the other four are 0.
        const orv_core::bulletin::Vars vars = {orv_core::bulletin::Var::integer(a.argument),
                                               orv_core::bulletin::Var::integer(0), orv_core::bulletin::Var::integer(0),
                                               orv_core::bulletin::Var::integer(0), orv_core::bulletin::Var::integer(0)};
        const std::string_view raw(reinterpret_cast<const char*>(message->data()), message->size());
        std::optional<std::string> text;
        // The text is rendered inside the callback, where the world view is available, and is used
        // only if both the call and the rendering succeed. `raw` merely points into `message`,
        // which must therefore live until then.
        const auto made = nav.with_world(cache, nav.docked, [&](const orv_core::bulletin::World& world) {
            text = orv_core::bulletin::render_bytes(raw, vars, world);
        });
        if (!made.ok() || !text) return;
        if (a.id == kPlayerId)
            record.script_name = std::move(*text);
        else if (NpcShip* ship = live_ship(nav, a.id))
            ship->name = std::move(*text);
    }

    void push_canister(const Position& at, const Vector& velocity, const orv_core::npc::Axes& axes,
                       const Vector& kick, std::uint16_t cargo, std::uint32_t tag) {
        auto effect = orv_core::effects::canister(at, velocity, axes, kick, cargo, nav.random);
        // The tag is set before the effect goes into the slots, so `tagged` can find it for later
        // actions and later runs.
        effect.tag = static_cast<std::int32_t>(tag);
        nav.effects.push(effect);
    }

    void operator()(const Action::Canister& a) {
        // Source 0 means the reference here, not the origin as in `Orbit`. Only a live ship passes
        // on its velocity; from any other source the canister starts with zero velocity.
        const Position at = source_position(nav, a.source, reference, false);
        Vector velocity{};
        if (const NpcShip* ship = live_ship(nav, a.source)) velocity = ship->velocity;
        const orv_core::npc::Axes identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        push_canister(at, velocity, identity, {0, 0, 0}, a.cargo, a.tag);
    }

    void operator()(const Action::Jettison& a) {
        const std::uint16_t cargo = jettison_cargo(a.slot);
        if (a.source == kPlayerId) {
            orv_core::npc::Axes axes = record.ship_axes();
            // Heading from the angles: yaw 0 and pitch 0 give {0, 0, 1}. When the record holds
            // full axes, their forward row replaces it.
            Vector forward = {std::sin(record.yaw) * std::cos(record.pitch), std::sin(record.pitch),
                              std::cos(record.yaw) * std::cos(record.pitch)};
            if (record.axes) forward = (*record.axes)[2];
            // The reference serves as the player's position, and the canister starts 20,000 units
            // behind it along the heading.
            const Position at = vm::offset_truncated(reference, vm::scaled(forward, -kPlayerCanisterBack));
            // The record keeps the velocity in world units, so it is multiplied by 9,700 to reach
            // the position units canisters move in.
            push_canister(at, vm::scaled(record.velocity, kPlayerVelocityScale), axes,
                          vm::scaled(forward, kJettisonPush), cargo, a.tag);
        } else if (const NpcShip* ship = live_ship(nav, a.source)) {
            // For other ships the distance is the ship's own radius, so the canister appears
            // behind the hull whatever its size.
            const Position at =
                vm::offset_truncated(ship->position, vm::scaled(ship->forward, -static_cast<double>(ship->radius)));
            push_canister(at, ship->velocity, ship->axes(), vm::scaled(ship->forward, kJettisonPush), cargo, a.tag);
        }
    }

    void operator()(const Action::SetBehaviour& a) {
        if (NpcShip* ship = live_ship(nav, a.ship)) ship->set_ai(a.code, Target::from_word(ship->script_target));
    }

    // A ship that already has a behaviour code gets it set again, so that the behaviour takes up
    // the new target. Without a code the target is only stored, and a later `SetBehaviour` picks
    // it up from there.
    void operator()(const Action::SetTarget& a) {
        NpcShip* ship = live_ship(nav, a.ship);
        if (!ship) return;
        ship->script_target = a.target;
        if (ship->ai_code) ship->set_ai(*ship->ai_code, Target::from_word(a.target));
    }

    void operator()(const Action::SetModel& a) {
        if (a.id == kPlayerId) {
            // The spec is looked up only as a test: a model without one leaves the player's ship
            // as it is.
            if (spec(specs.ship, a.model)) record.ship = static_cast<std::uint32_t>(a.model);
        } else if (NpcShip* ship = live_ship(nav, a.id)) {
            ship->model = static_cast<std::uint32_t>(a.model);
        }
    }

    void operator()(const Action::SetSeed& a) {
        if (a.id == kPlayerId)
            record.script_seed = a.seed;
        else if (NpcShip* ship = live_ship(nav, a.id))
            ship->seed = a.seed;
    }

    std::pair<std::uint32_t, std::uint32_t> date() const { return date_of(nav.clock); }
    std::uint64_t stamp() const { return stamp_of(nav.clock); }

    void operator()(const Action::Object& a) {
        // The checks run before the ship is made, so a failure adds neither a ship nor a site. On
        // success both are added, joined by the serial, and `refresh` uses that link to move the
        // ship.
        const auto found = spec(specs.object, a.model);
        if (!found) return;
        const auto body = body_of(nav, a.place);
        // The body index is stored unchecked: place 4,098 gives 2, while a place below 4,096 wraps
        // to a huge value. `RefreshSites` drops a site whose index lies outside the body list
        // before anything uses it.
        navigation::ScriptSite site{.ship = a.serial,
                                    .system = nav.system_code(),
                                    .body = static_cast<std::size_t>(static_cast<std::uint32_t>(a.place - kFirstPlaceId)),
                                    .offset = {0, 0, 0},
                                    .surface = false,
                                    .local = std::nullopt,
                                    .orbit = std::nullopt};
        if (!a.orbit && body) {
            site.local = surface_local(*body, a.model, a.site);
            if (!site.local) {
                std::cerr << "mission scripts: F879 cannot place model " << a.model << '\n';
                return;
            }
            site.surface = true;
        } else {
            if (!sine) return;
            const auto records = cache.payload("base:model/records");
            const auto stats = cache.payload("base:ship/stats");
            if (!records || !stats) return;
            const auto info =
                orv_core::objects::ModelInfo::read(*records, *stats, static_cast<std::uint32_t>(a.model));
            if (!info) return;
            // The orbiter is created at the present stamp; each refresh then advances it to the
            // stamp of that moment.
            site.orbit = orv_core::objects::Orbiter::create(
                *sine, static_cast<std::uint32_t>(a.radius), a.phase, static_cast<std::uint32_t>(a.rate),
                static_cast<std::int16_t>(a.longitude), static_cast<std::int8_t>(a.spin),
                static_cast<std::int16_t>(a.tilt), info->class_byte(), stamp());
        }
        NpcShip ship = orv_core::npc::script_object(*found, a.serial, reference, nav.random);
        ship.seed = a.seed;
        add(std::move(ship));
        nav.script_sites.push_back(std::move(site));
    }

    // Where the object stands on body `index` at surface spot `spot`, in the body's
    // rotating frame.
    // The system is placed at the world epoch and moved on to now.
    std::optional<orv_core::objects::Standing> surface_local(std::size_t index, std::int32_t model,
                                                             std::array<std::uint16_t, 2> spot) const {
        // `index` must come from `body_of`, as it is used on `nav.bodies` unchecked. The placement
        // is asked for by the body's slot, which need not equal its index in the list.
        if (nav.system_index >= nav.entries.size()) return std::nullopt;
        return navigation::surface_site(cache, nav.entries[nav.system_index], stamp_of(nav.world_epoch), stamp(),
                                        static_cast<std::uint8_t>(nav.bodies[index].slot),
                                        {.model = static_cast<std::uint32_t>(model), .b = spot[0], .c = spot[1]});
    }

    void operator()(const Action::RefreshSites&) {
        std::vector<navigation::ScriptSite> sites = std::move(nav.script_sites);
        nav.script_sites.clear();
        const std::uint32_t system = nav.system_code();
        // Sites of another system, or of a body that is not in the list, are forgotten for good.
        // This must come before the loop, because `refresh` indexes the bodies without a check.
        std::erase_if(sites, [&](const navigation::ScriptSite& s) {
            return s.system != system || s.body >= nav.bodies.size();
        });
        for (navigation::ScriptSite& site : sites) refresh(site);
        nav.script_sites = std::move(sites);
    }

    void refresh(navigation::ScriptSite& site) {
        const navigation::Body& body = nav.bodies[site.body];
        Position offset{};
        std::optional<std::array<Vector, 3>> axes;
        const auto rows_of = [](const orv_core::model_math::Rows& rows) {
            std::array<Vector, 3> out{};
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t c = 0; c < 3; ++c) out[r][c] = static_cast<double>(rows[r * 3 + c]) / kUnitWord;
            return out;
        };
        if (site.orbit && sine) {
            // An orbit's position and rows are used as they come, without the body's axes; only
            // the body's position is added later. The surface case below turns both by those axes,
            // so the object follows the body's rotation.
            site.orbit->advance(*sine, stamp());
            offset = site.orbit->position;
            axes = rows_of(site.orbit->rows);
        } else if (site.local) {
            Vector local{};
            for (std::size_t i = 0; i < 3; ++i) local[i] = static_cast<double>(site.local->position[i]);
            offset = vm::offset_rounded({0, 0, 0}, turned(body.axes, local));
            const auto rows = rows_of(site.local->rows);
            std::array<Vector, 3> world{};
            for (std::size_t r = 0; r < 3; ++r) world[r] = turned(body.axes, rows[r]);
            axes = world;
        } else {
            offset = vm::offset_rounded({0, 0, 0}, turned(body.axes, site.offset));
        }
        // The orbit has already been advanced by now, so it keeps time even if the ship is gone.
        NpcShip* ship = live_ship(nav, std::int64_t{site.ship} + kFirstShipId);
        if (!ship) return;
        const Position at = navigation::plus(body.position, offset);
        ship->position = at;
        // The anchor moves with the position, so the two never differ after a refresh.
        ship->anchor = at;
        if (!axes) return;
        // Rows 2 and 1 are forward and up. A row of length zero has no direction, so the ship
        // keeps its old one.
        if (vm::length((*axes)[2]) > 0) ship->forward = vm::unit_or((*axes)[2], ship->forward);
        if (vm::length((*axes)[1]) > 0) ship->up = vm::unit_or((*axes)[1], ship->up);
    }

    void operator()(const Action::SetStock& a) {
        const auto port = port_of(nav, a.place);
        // Script slots can run to 37, but those from 33 on are ignored here.
        if (!port || a.slot >= kMarketSlots) return;
        // The market is asked for before the lookup in `nav.markets`; if it fails or its entry is
        // absent, the store is dropped.
        if (!nav.market(cache, *port).ok()) return;
        const navigation::StationKey key{.code = nav.system_code(), .station = *port};
        const auto live = nav.markets.find(key);
        if (live != nav.markets.end()) live->second.market.goods[a.slot].price = a.value;
    }

    void operator()(const Action::Delivery& a) {
        std::string destination;
        // The first entry with the system's code names the destination; if none matches, the name
        // stays empty and the delivery is still added.
        for (const navigation::Entry& entry : nav.entries)
            if (entry.code == static_cast<std::uint32_t>(a.system)) {
                destination = entry.name;
                break;
            }
        const std::string origin =
            nav.system_index < nav.entries.size() ? nav.entries[nav.system_index].name : std::string();
        // The statement's deadline is a day of the clock's count (the DOS game's day number),
        // while the missions' book, its day tick and the tracker count game days from the
        // calendar's day 0: the deadline and the day of acceptance are taken onto that count,
        // or the day tick would never find the delivery late.
        const std::uint32_t first_day = date_of(nav.start_clock).first;
        // With a first day of 1,187,063, a deadline of 1,187,073 becomes day 10. An earlier
        // deadline becomes 0, where the unsigned subtraction would wrap to a day far ahead.
        const std::uint32_t deadline = a.deadline > first_day ? a.deadline - first_day : 0;
        record.missions.add_script_delivery(static_cast<std::uint32_t>(a.first), static_cast<std::uint32_t>(a.second),
                                            static_cast<std::uint32_t>(a.system), std::move(destination), deadline,
                                            static_cast<std::uint32_t>(a.fifth), nav.today(), nav.system_code(),
                                            origin);
    }
};

}  // namespace

std::uint16_t jettison_cargo(std::uint64_t slot) {
    // Slot 2 gives 30; slots past the table's 33 entries, such as 35, are returned unchanged.
    return slot < kJettisonCodes.size() ? kJettisonCodes[slot] : static_cast<std::uint16_t>(slot);
}

void place_on_orbit(Navigator& nav, const SineTable& sine, std::int32_t id, const Position& base,
                    std::uint32_t orbit) {
    // One step is drawn, then both words of the state are read from a copy, which does not move
    // the shared state further. The draw happens even if the id names nothing.
    nav.random.xor_step();
    const RandomState pair = nav.random;
    // The orbit word holds two signed halves: the attackers' 0x00315000 gives 20,480 from the low
    // half and 49 from the high one.
    const auto state = orv_core::objects::orbit_state(sine, static_cast<std::int16_t>(orbit & 0xFFFF),
                                                      static_cast<std::int16_t>(orbit >> 16),
                                                      static_cast<std::uint16_t>(pair.a), pair.b);
    const Position at = navigation::plus(base, state.position);
    Vector velocity{};
    for (std::size_t i = 0; i < 3; ++i)
        velocity[i] = static_cast<double>(state.step[i]) * orv_core::effects::kVelocityUnit;
    if (NpcShip* ship = id >= kFirstShipId ? live_ship(nav, id) : nullptr) {
        ship->position = at;
        ship->anchor = at;
        ship->velocity = velocity;
        ship->speed = vm::length(velocity);
        // The raw step is kept beside the scaled velocity, so the ship's motion state agrees with
        // the velocity set above.
        ship->motion.velocity = state.step;
    } else if (auto* effect = tagged(nav, id)) {
        effect->position = at;
        effect->velocity = velocity;
    }
}

std::vector<std::uint32_t> apply(flight::Flight& record, Navigator& navigator, const orv_content::AssetLookup& cache,
                                 const Position& reference, const Specs& specs) {
    std::vector<Action> actions = std::move(record.script_actions);
    // A moved-from vector has no guaranteed content, so it is cleared to keep actions from being
    // applied twice.
    record.script_actions.clear();
    // Objects already in orbit need the sine table even when no action waits. Orbits made during
    // this call are covered by the test for a non-empty list.
    const bool orbits = std::ranges::any_of(navigator.script_sites, [](const auto& s) { return s.orbit.has_value(); });
    std::optional<SineTable> sine;
    if (!actions.empty() || orbits)
        if (const auto bytes = cache.payload("base:math/sine"))
            if (auto table = SineTable::from_bytes(*bytes)) sine = std::move(*table);
    Applier applier{.record = record, .nav = navigator, .cache = cache, .reference = reference, .specs = specs,
                    .sine = sine, .attackers = {}};
    for (const Action& action : actions) std::visit(applier, action.value);
    // Runs even with an empty list, since the script objects must follow their bodies on each
    // call. It comes last so that objects made by this list are placed too.
    applier(Action::RefreshSites{});
    navigator.sync_object_slots();
    return std::move(applier.attackers);
}

}  // namespace orvane::scripts
