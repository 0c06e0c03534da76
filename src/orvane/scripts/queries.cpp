/*
 * Puts single questions to the mission scripts and turns the live world into plain lists for them.
 * A question first checks that there is an image and a runtime, then goes through `ask`, which
 * makes the engine call inside `run_once` and gives an empty optional on failure, so that the
 * caller can put its own fallback in place. The list builders only read what they are given, while
 * `approaches` also changes the ships it reports. Ids follow one scheme throughout: a base
 * constant plus the ship's id or the body's index.
 */
#include "orvane/scripts/queries.hpp"

#include "orv_core/npc/dust.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/hooks.hpp"

#include <algorithm>
#include <limits>

namespace orvane::scripts {

namespace {

using orv_core::Result;
using orv_core::npc::NpcShip;

// The engine takes signed amounts, so `damage` cuts larger unsigned ones to this before the cast;
// without the cut they would turn negative.
constexpr std::uint32_t kMaxAmount = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMultiplierGlobal = 10;
constexpr std::uint32_t kMultiplierPulse = 11;
constexpr std::uint32_t kContractPulse = 8;
// The order matters: it fixes the places in the row, and `contract_entry` reads global 9 from the
// last one as the code.
constexpr std::array<std::uint32_t, 4> kContractGlobals = {1, 2, 3, 9};
constexpr std::uint8_t kApproaching = 9;  // the behaviour code of a ship closing in
constexpr std::uint8_t kAttacking = 1;
constexpr std::int32_t kReachClass = 9;  // the distance class within which it turns to attack

// Relies on the order of the `State` values: those declared before `Dead` count as live, so a new
// state must be placed on the right side of it.
bool live(const NpcShip& ship) { return ship.state < orv_core::npc::State::Dead; }

std::int32_t id_of(const NpcShip& ship) {
    return static_cast<std::int32_t>(ship.id + static_cast<std::uint32_t>(kFirstShipId));
}

// A question run: nothing to ask without the image or a runtime.
bool available(const World& world, const orv_core::script::Image* image) {
    return image != nullptr && world.record.scripts.has_value();
}

// Runs `ask` on the runtime over a fresh snapshot; its failure is printed and gives none.
template <class T, class Ask>
std::optional<T> ask(World& world, const orv_core::script::Image& image, Ask&& call) {
    // Stays empty when the call fails, which lets callers tell a failure from an answer of 0 or
    // false.
    std::optional<T> answer;
    run_once(world, {}, [&](Hooks& hooks, std::uint32_t day) {
        Result<T> result = call(*world.record.scripts, image, hooks, day);
        if (result.ok())
            answer = std::move(*result);
        else
            report(world.errors, result.error().text);
    });
    return answer;
}

// The bounds are strict: 204 gives 12, 203 gives 11, 178 and 23 both give 10, and 22 gives 9.
std::uint32_t default_multiplier(std::uint16_t station) {
    if (station > 203) return 12;
    if (station > 178) return 11;
    if (station < 23) return 9;
    return 10;
}

}  // namespace

bool permits(World& world, const orv_core::script::Image* image, std::uint32_t global, std::int32_t value) {
    if (!available(world, image)) return true;
    // A run that fails counts as a yes, so an error in the scripts does not hold the player back.
    return ask<bool>(world, *image, [&](auto& scripts, const auto& img, Hooks& hooks, std::uint32_t day) {
               return scripts.permits(img, hooks, day, global, value);
           })
        .value_or(true);
}

std::uint32_t damage(World& world, const orv_core::script::Image* image, std::int32_t victim, std::int32_t second,
                     std::uint32_t amount) {
    if (!available(world, image)) return amount;
    const auto handed = static_cast<std::int32_t>(std::min(amount, kMaxAmount));
    const auto left = ask<std::int32_t>(world, *image, [&](auto& scripts, const auto& img, Hooks& hooks,
                                                          std::uint32_t day) {
        return scripts.damage(img, hooks, day, victim, second, handed);
    });
    // A negative answer is raised to 0 before the cast, since -5 would otherwise become a hit of
    // over four thousand million. The fallback is the full `amount`, not the value cut for the
    // scripts.
    return left ? static_cast<std::uint32_t>(std::max(*left, 0)) : amount;
}

std::uint32_t upgrade_multiplier(World& world, const orv_core::script::Image* image, std::uint16_t station) {
    const std::uint32_t fallback = default_multiplier(station);
    if (!available(world, image)) return fallback;
    const auto answer = ask<std::uint32_t>(world, *image, [&](auto& scripts, const auto& img, Hooks& hooks,
                                                             std::uint32_t day) -> Result<std::uint32_t> {
        // The default goes into the global before the pulse, so scripts that leave the global
        // alone give the default back. In the other order the pulse's answer would be overwritten.
        ORV_TRY_VOID(scripts.set_global(img, hooks, day, kMultiplierGlobal, static_cast<std::int32_t>(fallback)));
        ORV_TRY_VOID(scripts.pulse(img, hooks, day, kMultiplierPulse, 1));
        const auto& globals = scripts.engine.globals;
        // The pulse may succeed with a globals table too short to hold global 10; the answer is
        // then 0 and not the fallback, which stands in for failed runs only.
        if (globals.size() <= kMultiplierGlobal) return 0u;
        return static_cast<std::uint32_t>(std::max(globals[kMultiplierGlobal], 0));
    });
    return answer.value_or(fallback);
}

std::optional<std::array<std::int32_t, 4>> contract_row(World& world, const orv_core::script::Image* image,
                                                        std::int32_t contract) {
    if (!available(world, image)) return std::nullopt;
    using Row = std::array<std::int32_t, 4>;
    return ask<Row>(world, *image, [&](auto& scripts, const auto& img, Hooks& hooks,
                                       std::uint32_t day) -> Result<Row> {
        ORV_TRY_VOID(scripts.pulse(img, hooks, day, kContractPulse, contract));
        Row row{};
        // Read inside the run and after the pulse, because the globals hold the row only once the
        // scripts have reacted to this contract.
        for (std::size_t k = 0; k < row.size(); ++k) row[k] = scripts.engine.global(kContractGlobals[k]);
        return row;
    });
}

orv_core::script::menu::Entry contract_entry(const std::array<std::int32_t, 4>& row) {
    return {.code = row[3], .words = {row[0], row[1], row[2]}, .flags = 0, .ship = 0, .extra = {}};
}

std::vector<ShipView> ship_views(const flight::Flight& record, const navigation::Navigator& navigator,
                                 const std::array<std::int64_t, 3>& reference) {
    std::vector<ShipView> views;
    views.reserve(navigator.ships.size() + 1);
    // The player goes first, as the snapshot's ship list expects, with behaviour, target and
    // distance at 0. The seed comes from the flight record, while the other ships carry their own.
    views.push_back({.id = kPlayerId,
                     .model = static_cast<std::int32_t>(record.ship),
                     .behaviour = 0,
                     .target = 0,
                     .seed = record.script_seed,
                     .distance = 0});
    for (const NpcShip& ship : navigator.ships) {
        if (!live(ship)) continue;
        views.push_back({.id = id_of(ship),
                         .model = static_cast<std::int32_t>(ship.model),
                         .behaviour = ship.ai_state(),
                         .target = ship.script_target,
                         .seed = ship.seed,
                         .distance = orv_core::dust::distance_class(ship.position, reference, 0)});
    }
    return views;
}

std::vector<PlaceView> place_views(const navigation::Navigator& navigator) {
    std::vector<PlaceView> views;
    views.reserve(navigator.bodies.size());
    // The id comes from the place in `bodies`, so it holds only as long as that order does. Body 3
    // circling body 0 gets id 4099 and parent 4096; a body without a parent gets 0, which is below
    // the first place id and so cannot be mistaken for one.
    for (std::size_t i = 0; i < navigator.bodies.size(); ++i) {
        const navigation::Body& body = navigator.bodies[i];
        views.push_back({.id = kFirstPlaceId + static_cast<std::int32_t>(i),
                         .model = static_cast<std::int32_t>(body.model()),
                         .parent = body.parent ? kFirstPlaceId + static_cast<std::int32_t>(*body.parent) : 0,
                         .flags = body.flags});
    }
    return views;
}

std::vector<std::int32_t> places(const navigation::Navigator& navigator) {
    std::vector<std::int32_t> ids;
    // The id counts all bodies and not just the ports, so that it agrees with `place_views`: ports
    // at indices 2 and 5 give 4098 and 4101.
    for (std::size_t i = 0; i < navigator.bodies.size(); ++i)
        if (navigation::is_port(navigator.bodies[i].kind)) ids.push_back(kFirstPlaceId + static_cast<std::int32_t>(i));
    return ids;
}

std::set<std::int32_t> present(const navigation::Navigator& navigator) {
    std::set<std::int32_t> ids;
    for (const NpcShip& ship : navigator.ships)
        if (live(ship)) ids.insert(id_of(ship));
    for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i) {
        // An effect slot can be empty, finished or untagged; it counts only when it is filled,
        // alive and tagged.
        const auto& effect = navigator.effects.slot(i);
        if (effect && effect->alive && effect->tag) ids.insert(*effect->tag);
    }
    return ids;
}

std::vector<std::pair<std::uint32_t, std::string>> journals(const orv_core::journal_library::Library& library) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (std::size_t j = 0; j < library.journals.size(); ++j) {
        const auto& journal = library.journals[j];
        // Journals without a period are left out, but the others keep their library index, so the
        // numbers in the result can have gaps.
        if (journal.period == 0) continue;
        // A name that fills its whole field has no zero byte; the search then ends at the field's
        // end and the full field is taken.
        const auto end = std::find(journal.name.begin(), journal.name.end(), std::uint8_t{0});
        out.emplace_back(static_cast<std::uint32_t>(j), std::string(journal.name.begin(), end));
    }
    return out;
}

std::vector<Approach> approaches(navigation::Navigator& navigator, const std::array<std::int64_t, 3>& player) {
    std::vector<std::pair<std::int32_t, std::array<std::int64_t, 3>>> positions;
    // Ids and positions of the live ships are gathered before any ship is changed, so a target is
    // looked up among the same ships whatever its place in the list.
    for (const NpcShip& ship : navigator.ships)
        if (live(ship)) positions.emplace_back(id_of(ship), ship.position);
    std::vector<Approach> out;
    for (NpcShip& ship : navigator.ships) {
        if (!live(ship) || ship.ai_state() != kApproaching) continue;
        const std::int32_t target = ship.script_target;
        std::optional<std::array<std::int64_t, 3>> at;
        if (target == kPlayerId) {
            at = player;
        } else {
            // Only ships are looked up: a body or a canister as the target never turns it.
            const auto it = std::find_if(positions.begin(), positions.end(), [&](const auto& p) { return p.first == target; });
            if (it != positions.end()) at = it->second;
        }
        // A target that is no longer live has no position here, so the ship goes on approaching.
        // Class 9 itself still counts as within reach.
        if (!at || orv_core::dust::distance_class(ship.position, *at, 0) > kReachClass) continue;
        // The code and the state change together. With the code no longer 9, the next call passes
        // over this ship, so each approach is reported once unless something sets the behaviour
        // back.
        ship.ai_code = kAttacking;
        ship.state = orv_core::npc::State::Attack;
        if (target == kPlayerId) {
            // The player has no npc id, so the target is cleared and the hostile flag marks the
            // attack instead. For a ship as target the flag is left as it was.
            ship.npc_target.reset();
            ship.hostile = true;
        } else {
            // Undoes `id_of`: a target of `kFirstShipId` + 5 becomes npc id 5.
            ship.npc_target = static_cast<std::uint32_t>(target - kFirstShipId);
        }
        out.push_back({.id = id_of(ship), .value = ship.seed, .kind = static_cast<std::uint8_t>(target == kPlayerId)});
    }
    return out;
}

orv_core::script::menu::Entry native_entry(std::int32_t index, std::uint16_t slot) {
    // The tag in the first word tells a built-in offer from a script's entry; offer 2 in slot 5
    // becomes code 2 with the words tag, 5 and 0.
    return {.code = index, .words = {kNativeTag, slot, 0}, .flags = 0, .ship = 0, .extra = {}};
}

}  // namespace orvane::scripts
