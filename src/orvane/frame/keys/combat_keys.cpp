/*
 * Handles one frame of combat, targeting, autopilot and hyperspace input. combat_keys checks that
 * these actions are possible at all, then runs the handlers in a fixed order, so a lock made early
 * in the frame can serve the missile or the autopilot later in the same frame. The handlers meet
 * in the navigator, which holds the locks, the missile lock and the engaged target, and in
 * KeyState, which carries the armed targetters and the running jump charge from frame to frame.
 * Refusals and results go to status_line or pending_log, and a refused action leaves ammunition
 * and fuel alone.
 */
#include "orvane/frame/keys/combat_keys.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/world/names.hpp"
#include "orvane/actions/death_actions.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"
#include "orvane/screen/projection.hpp"
#include "orvane/targeter/targeter.hpp"

#include <algorithm>

namespace orvane::keys {

namespace {

using input::WindowKey;
using Kind = console::Click::Kind;
using orv_core::Result;
using orv_core::npc::NpcShip;

// General equipment bits.
constexpr std::uint32_t kTargetters = 1u << 7;
constexpr std::uint32_t kChaffDispenser = 1u << 11;
constexpr std::uint32_t kEcm = 1u << 19;
constexpr std::uint32_t kAutopilot = 1u << 21;
constexpr std::uint32_t kNavalEcm = 1u << 23;

// Index into the hold. The hold may have fewer slots, so chaff_key compares its size with this
// before reading.
constexpr std::size_t kChaffSlot = 32;
constexpr double kRecordUnit = 9700.0;  // DOS position units per record unit
constexpr double kChargeSeconds = 5.0;
constexpr std::uint32_t kPlayerId = 0xFFFFFFFFu;  // the player, as the missiles know it

// Sound events.
constexpr std::uint8_t kConsoleBeep = 1;
constexpr std::uint8_t kLockSound = 2;
constexpr std::uint8_t kEcmSound = 5;
constexpr std::uint8_t kNavalEcmSound = 6;
constexpr std::uint8_t kMissileSound = 7;
constexpr std::uint8_t kChaffSound = 8;
constexpr std::uint8_t kJumpSound = 16;

// Tests the mask against the general equipment word; the callers pass a single bit each.
bool fitted(const RunState& state, std::uint32_t bit) { return (state.player.loadout.general & bit) != 0; }

// Zero takes the plural too: 0 and 2 give "s", 1 gives an empty string.
std::string plural(std::uint32_t count) { return count == 1 ? "" : "s"; }

// Finding a ship by its id does not show that it can still be shot at, so missile_key asks this
// after the null test.
bool gone(const NpcShip& ship) {
    return ship.state == orv_core::npc::State::Dead || ship.state == orv_core::npc::State::Escaped;
}

// Null when there is no model viewer. The pointer borrows the optional's content, so it must not
// be kept past a reset or a new assignment of state.model_viewer.
const model_viewer::ModelViewer* model_front(const RunState& state) {
    return state.model_viewer ? &*state.model_viewer : nullptr;
}

// Null until a flight model has been made. autopilot_on can make one, so ask again at each use and
// do not store the pointer.
const original_flight::OriginalFlight* dos_model(const RunState& state) {
    return state.original ? &*state.original : nullptr;
}

// A missing viewer and an unknown radius both give 0, so callers cannot tell the two apart.
std::int64_t model_radius(const RunState& state, std::uint32_t model) {
    const auto* front = model_front(state);
    return front ? front->model_radius(model).value_or(0) : 0;
}

// Turns a position into record units, for example 97000 into 10.0. Positions and radii given to
// the picking code must both be in this unit.
screen::Vec3 scaled(const navigation::Triple64& p) {
    return {static_cast<double>(p[0]) / kRecordUnit, static_cast<double>(p[1]) / kRecordUnit,
            static_cast<double>(p[2]) / kRecordUnit};
}

// Autopilot off: the guidance goes, the beep sounds and an empty forced event clears the
// message line; nothing when nothing was engaged.
void autopilot_off(RunState& state) {
    if (!state.navigator->cancel()) return;
    // The flight model holds guidance of its own beside the navigator's target, so both have to be
    // dropped.
    if (state.original) state.original->clear_guidance();
    state.status_line = "Autopilot off.";
    state.audio.play(kConsoleBeep, 0);
    state.pending_log.push({.text = "", .replace = false, .repeat = true, .kind = 0});
}

// Where a new jump goes: the route map's legs, an empty list for the navigator's chosen
// system, none without either.
std::optional<std::vector<navigation::RouteLeg>> destination(const RunState& state, const FrameKeys& keys) {
    // With the enhanced map on, a route with legs wins over the navigator's chosen system. With it
    // off, the route is ignored even when it has legs.
    if (state.config.enhancements.enhanced_galaxy_map && !keys.route.empty()) return keys.route;
    if (state.navigator->destination) return std::vector<navigation::RouteLeg>{};
    return std::nullopt;
}

// Asks the scripts, then has the navigator jump, and applies the effects on the flight model, fuel
// and sound after that has succeeded. An empty route means the navigator's own destination. Both
// refusals return before the fuel is burnt and the map closed.
void make_jump(RunState& state, const Context& ctx, const std::vector<navigation::RouteLeg>& route) {
    if (!scripts_permit(state, ctx, 15, 1)) return;
    navigation::Navigator& nav = *state.navigator;
    const orv_content::CacheLookup lookup(*state.cache);
    const std::uint8_t alt = down(ctx, WindowKey::LeftAlt) ? 1 : 0;
    auto jumped = route.empty() ? nav.hyperspace_to_destination_with(lookup, alt)
                                : nav.hyperspace_route(lookup, route, alt);
    if (!jumped) {
        state.status_line = jumped.error().text;
        return;
    }
    const navigation::JumpResult& jump = *jumped;
    // An empty route counts as one jump. This also keeps the unsigned jumps - 1 below from
    // wrapping round to a huge number.
    const auto jumps = static_cast<std::uint32_t>(std::max<std::size_t>(route.size(), 1));
    // The length wanted for the transit in seconds. Without clips but with the enhanced map, a
    // distance of 500 over 3 jumps gives 1.1 + 2.5 + 1.0 = 4.6, and long trips stop at 20. With
    // neither setting there is no value and the transit's stretch is left alone; otherwise the
    // stretch is held at 1.0 or more.
    std::optional<double> seconds;
    if (state.clips_enabled)
        seconds = hyperspace_streaks::transit_seconds(jump.distance, jumps);
    else if (state.config.enhancements.enhanced_galaxy_map)
        seconds = std::min(jump.distance / 100.0 * 0.22 + 2.5 + (jumps - 1) * 0.5, 20.0);
    // The transit's length in game seconds over kTransitRate is its length in days.
    if (seconds && nav.transit && nav.transit->total > 0)
        nav.transit->stretch = std::max(*seconds * navigation::kTransitRate / nav.transit->total, 1.0);
    // The flight model keeps a position of its own, so it has to be moved to the arrival point as
    // well. Guidance towards the place left behind is dropped first.
    if (state.original) {
        state.original->clear_guidance();
        state.original->teleport(jump.arrival);
    }
    // The fuel figure is signed. Without the lower limit of 0 a negative one would become a huge
    // amount in the unsigned cast.
    navigation::burn_fuel(state.player.hold, nav.drive, static_cast<std::uint32_t>(std::max(jump.fuel, 0)));
    // A mis-jump that destroys the ship on the spot makes no transit: a silent jump.
    if (nav.transit) state.audio.play(kJumpSound, 0);
    if (jump.misjump != navigation::kNoMisjump) {
        // apply_misjump works on a copy of the camera inputs. The mode is then written back to the
        // view; other changes to the copy are lost.
        camera::ViewInputs view = state.view.camera_inputs();
        apply_misjump(jump.misjump, static_cast<std::uint8_t>(jump.flags & 0xFF), state.player, state.pending_log,
                      view);
        state.view.view = view.mode;
    } else {
        // Stored for a jump without a mis-jump; after a mis-jump the earlier value of the field
        // stays.
        state.keys.jump_report = jump;
    }
    // Reached after a good jump and after a mis-jump alike. A refused jump has returned above, so
    // its map view stays as it was.
    nav.view = navigation::View::Closed;
}

// With clips off, a trigger jumps at once. With clips on, the first trigger starts the charge and
// a second one cancels it; when no trigger comes, a later frame finds the time run out and jumps.
// A charge begun at 12.0 fires on the first frame handled here at 17.0 or later.
void hyperspace_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    KeyState& own = state.keys;
    const bool trigger = pressed(ctx, WindowKey::H) || clicked(keys, Kind::Hyperspace) ||
                         systems_button(state, keys) == 2 || ctx.galaxy_enter;
    if (trigger) {
        const auto route = destination(state, keys);
        if (!route) {
            state.status_line = "No hyperspace destination: open the map (G) and choose a system.";
        } else if (!state.clips_enabled) {
            make_jump(state, ctx, *route);
        } else if (!own.jump_charge) {
            // The legs are stored now, so later changes to the route map do not alter this jump. A
            // plain destination is stored as no route, which makes make_jump ask the navigator for
            // it when the charge ends.
            own.jump_charge = JumpCharge{.started = state.session.elapsed(),
                                         .route = route->empty() ? std::nullopt : std::optional(*route)};
            state.status_line = "Hyperdrive charging.";
        } else {
            own.jump_charge.reset();
            state.held.disarm(ctx.frame.keys_down);
            state.status_line = "Jump cancelled.";
        }
        // A trigger leaves before the time test, so a press in the very frame the charge would
        // complete still cancels it.
        return;
    }
    if (own.jump_charge && state.session.elapsed() - own.jump_charge->started >= kChargeSeconds) {
        // Copied out first, because the reset on the next line destroys the stored legs.
        const std::vector<navigation::RouteLeg> route = own.jump_charge->route.value_or(std::vector<navigation::RouteLeg>{});
        own.jump_charge.reset();
        make_jump(state, ctx, route);
    }
}

// The button switches the mode on or off; while it is on, a press on a row of the ship list locks
// that ship. Open status pages or an open map suspend this without changing the mode.
void combat_targeting(RunState& state, const FrameKeys& keys) {
    if (!state.config.enhancements.npc_labels || state.status_open || open_maps(state).any()) return;
    KeyState& own = state.keys;
    // The button is handled first and returns, so the press that switches the mode on is not also
    // read as a press on a row.
    if (keys.left_press && keys.npc_button) {
        own.combat_targeting = !own.combat_targeting;
        own.combat_targeting_view = state.view.view;
        own.combat_selected.reset();
        state.status_line =
            own.combat_targeting ? "Combat targeting: click a ship to select it." : "Combat targeting off.";
        return;
    }
    if (!own.combat_targeting || !keys.left_press || !keys.point) return;
    const auto [x, y] = *keys.point;
    if (!combat_computer::npc_list_hit(x, y)) return;
    // Names are optional: without a cache, the asset or a table that parses, npc_labels gets null
    // in their place.
    std::optional<orv_core::names::Names> names;
    if (state.cache)
        if (const auto bytes = state.cache->asset("base:text/names"))
            if (auto table = orv_core::names::Names::from_bytes(*bytes)) names = std::move(*table);
    navigation::Navigator& nav = *state.navigator;
    const auto labels = combat_computer::npc_labels(nav.ships, ship_position(dos_model(state), state.player),
                                                    names ? &*names : nullptr, kRecordUnit);
    // The row counts into labels, not into nav.ships, so the ship is taken by the id its label
    // carries. The label count is passed along to bound the row.
    if (const auto row = combat_computer::npc_row(x, y, labels.size())) {
        nav.lock_ship(labels[*row].id);
        own.combat_selected = labels[*row].id;
    }
}

// T has two meanings, chosen by the equipment. With targetters fitted it arms or disarms one of
// them, the combat one with Shift; without them it moves the locks directly.
void locks_and_targetters(RunState& state, const Context& ctx, bool target_click) {
    if (!pressed(ctx, WindowKey::T) && !target_click) return;
    navigation::Navigator& nav = *state.navigator;
    KeyState& own = state.keys;
    const bool shifted = shift(ctx);
    if (fitted(state, kTargetters)) {
        if (shifted) {
            own.combat_targetter = !own.combat_targetter;
            state.status_line = own.combat_targetter ? "Combat targetter armed: put a ship under the crosshair."
                                                     : "Combat targetter off.";
        } else {
            own.nav_targetter = !own.nav_targetter;
            state.status_line = own.nav_targetter ? "Navigation targetter armed: put an object under the crosshair."
                                                  : "Navigation targetter off.";
        }
        // A ship with targetters ends here, so lock cycling and the Shift+T missile lock below
        // belong to ships without them.
        return;
    }
    const auto position = ship_position(dos_model(state), state.player);
    const NpcShip* locked = nav.locked_ship();
    // With no ship locked, T steps the lock forwards and Shift+T backwards. With a ship locked, T
    // goes on to the next ship, and Shift+T switches the missile lock on that ship.
    if (!locked) {
        nav.cycle_lock(position, shifted ? -1 : 1);
    } else if (!shifted) {
        nav.cycle_ship_lock(1);
    } else if (nav.missile_lock == locked->id) {
        nav.missile_lock.reset();
        state.pending_log.replace("Missile target lock off.");
    } else {
        // An empty missile lock compares unequal to an id, so this is reached both with no missile
        // lock and with one on another ship, which is then replaced.
        nav.missile_lock = locked->id;
        state.pending_log.push({.text = orv_core::format("Missile target locked: {}. M launches.", locked->name),
                                .replace = false,
                                .repeat = true,
                                .kind = 1});
    }
}

// Either E.C.M. system will do. With both fitted the naval one is used, and it decides both the
// effect asked of the navigator and the sound.
void ecm_key(RunState& state, const Context& ctx) {
    // E counts only while the custom setting is off; Semicolon and Insert work with either
    // setting.
    const bool e = pressed(ctx, WindowKey::E) && !state.config.custom;
    if (!e && !pressed(ctx, WindowKey::Semicolon) && !pressed(ctx, WindowKey::Insert)) return;
    if (!fitted(state, kEcm) && !fitted(state, kNavalEcm)) {
        state.status_line = "No E.C.M. system fitted.";
        return;
    }
    const bool naval = fitted(state, kNavalEcm);
    const auto losses = state.navigator->ecm_with(naval, state.config.enhancements.ecm_nn500);
    state.audio.play(naval ? kNavalEcmSound : kEcmSound, 0);
    const auto count = static_cast<std::uint32_t>(losses.size());
    state.status_line = count == 0 ? std::string("ECM: no missiles in range.")
                                   : orv_core::format("ECM destroys {} missile{}.", count, plural(count));
}

// Tests the dispenser, then the hold, then a running sequence, and reports the first obstacle
// found.
void chaff_key(RunState& state, const Context& ctx) {
    if (!pressed(ctx, WindowKey::C)) return;
    navigation::Navigator& nav = *state.navigator;
    const auto& hold = state.player.hold;
    if (!fitted(state, kChaffDispenser)) {
        state.status_line = "No chaff dispenser fitted.";
    } else if (hold.size() <= kChaffSlot || hold[kChaffSlot] == 0) {
        state.status_line = "No chaff in the hold.";
    } else if (nav.sequence) {
        state.status_line = "Chaff is only for flight.";
    } else {
        const auto position = ship_position(dos_model(state), state.player);
        // The decoy has to exist first: its returned id is what the missiles aimed at the player
        // are turned towards in the next step. The result of that step is the number of missiles
        // decoyed.
        const std::uint32_t decoy = nav.deploy_chaff(position, model_radius(state, state.player.ship));
        const std::uint32_t decoyed = nav.missiles.retarget(kPlayerId, decoy, nav.random);
        state.audio.play(kChaffSound, 0);
        state.status_line = decoyed == 0 ? std::string("Chaff deployed.")
                                         : orv_core::format("Chaff deployed: {} missile{} decoyed.", decoyed,
                                                            plural(decoyed));
    }
}

// A press on a row of the navigation list, which lies over the view, is the list's: the
// place chosen there has the autopilot engaged on it, which a pick of the same press would
// cancel at once.
void click_into_view(RunState& state, const FrameKeys& keys) {
    // Presses already taken by a console button, the combat computer button or a row of the
    // navigation list are left out.
    if (!keys.left_press || !keys.point || keys.click || keys.npc_button || keys.list_row) return;
    const auto [x, y] = *keys.point;
    // Rows 12 to 117 are the view, both ends included; presses at 11 or 118 are ignored.
    if (y < 12 || y > 117) return;
    navigation::Navigator& nav = *state.navigator;
    // The autopilot goes off before the pick, so a press on empty space cancels it too.
    if (nav.target || nav.ship_target) autopilot_off(state);
    // The bodies by index, then the live ships (none parked, launching or jumping) after
    // them by their place in the whole ship list.
    const std::size_t bodies = nav.bodies.size();
    std::vector<screen::PickEntry> entries;
    for (std::size_t i = 0; i < bodies; ++i)
        entries.push_back({.id = i,
                           .position = scaled(nav.bodies[i].position),
                           .radius = static_cast<double>(nav.bodies[i].radius) / kRecordUnit});
    for (const screen::PickEntry& ship : frame::ship_picks(nav.ships, bodies)) entries.push_back(ship);
    const auto hit = screen::Screen::pick(state.player, state.view, model_front(state), entries, x, y);
    if (!hit) return;
    // Turns the shared numbering back into a list place: with 10 bodies, a hit of 13 is the ship
    // at index 3 and a hit of 9 is body 9.
    if (*hit >= bodies) {
        const std::size_t index = static_cast<std::size_t>(*hit - bodies);
        if (index >= nav.ships.size()) return;
        const std::uint32_t id = nav.ships[index].id;
        nav.lock_ship(id);
        // A click arms the missile lock together with the ship lock, so M can fire without
        // Shift+T.
        nav.missile_lock = id;
        state.audio.play(kLockSound, 0);
    } else {
        nav.locked = static_cast<std::size_t>(*hit);
        // autopilot_on looks at the ship lock before the body lock. Left in place, it would send
        // the ship after the old ship and not to the body just clicked.
        nav.ship_lock.reset();
        state.audio.play(kConsoleBeep, 0);
    }
}

// Each armed targetter tries for a target once a frame and disarms itself on a hit. Without a hit
// it stays armed for the next frame.
void targetters(RunState& state) {
    KeyState& own = state.keys;
    navigation::Navigator& nav = *state.navigator;
    const auto project = [&](const navigation::Triple64& p) {
        return screen::Screen::body_projection(state.player, state.view, model_front(state), scaled(p));
    };
    if (own.nav_targetter) {
        // Bodies without a screen projection are left out, so a place in this list is not a body
        // index; the candidate's id carries the index.
        std::vector<targeter::Candidate> candidates;
        for (std::size_t i = 0; i < nav.bodies.size(); ++i)
            if (const auto at = project(nav.bodies[i].position))
                candidates.push_back({.id = static_cast<std::uint32_t>(i), .x = at->first, .y = at->second});
        const std::optional<std::uint32_t> current =
            nav.locked ? std::optional(static_cast<std::uint32_t>(*nav.locked)) : std::nullopt;
        if (const auto hit = targeter::acquire(candidates, current, std::nullopt)) {
            nav.locked = *hit;
            state.audio.play(kLockSound, 0);
            state.status_line = orv_core::format("Navigation target: {}.", nav.bodies[*hit].name);
            own.nav_targetter = false;
        }
    }
    if (own.combat_targetter) {
        // These ids are ship ids and not list places, so a hit can go straight to lock_ship and
        // the missile lock.
        const std::vector<targeter::Candidate> candidates =
            frame::ship_targets(nav.ships, state.player, state.view, model_front(state));
        if (const auto hit = targeter::acquire(candidates, nav.ship_lock, std::nullopt)) {
            nav.lock_ship(*hit);
            nav.missile_lock = *hit;
            state.audio.play(kLockSound, 0);
            own.combat_targetter = false;
        }
    }
}

// Needs a loaded pylon, a missile lock, a target still there and a usable missile model, tested in
// that order. The pylon is emptied after the last test, so a refused shot costs no missile.
void missile_key(RunState& state, const Context& ctx) {
    if (!pressed(ctx, WindowKey::M)) return;
    navigation::Navigator& nav = *state.navigator;
    const auto pylon = state.player.combat.first_missile();
    if (!pylon) {
        state.pending_log.add("No missiles left.", 5);
        return;
    }
    if (!nav.missile_lock) {
        state.status_line = "No missile target: lock a ship and press Shift+T.";
        return;
    }
    const NpcShip* target = nav.find_ship(*nav.missile_lock);
    if (!target || gone(*target)) {
        state.pending_log.add("The missile target is gone.", 5);
        return;
    }
    // The low four bits of the kind choose the model, counted from 4: kind 0x12 gives 4 + 2 = 6.
    // The result lies between 4 and 19.
    const std::uint32_t model = 4u + (pylon->kind & 0x0Fu);
    const auto spec =
        missile::MissileField::spec(pylon->kind, model_stats(model_front(state), model), model_radius(state, model));
    if (!spec) {
        state.status_line = "Missile model unavailable.";
        return;
    }
    // Copied because target points to a ship held by the navigator, while the launch and
    // player_fired below both work on that navigator before the name is used.
    const std::string name = target->name;
    const std::uint32_t serial = target->id;
    // Pylon numbers start at 1 and the array at 0, so pylon 1 clears entry 0.
    state.player.combat.missiles[pylon->number - 1u] = 0;
    const ShipPose pose = ship_pose(dos_model(state), state.player);
    nav.launch_missile(*spec, pylon->kind, 0, serial, pose.position, pose.axes, pylon->number,
                       model_radius(state, state.player.ship));
    state.audio.play(kMissileSound, 0);
    // Firing may count as an offence at this position. Its notice then takes the place of the
    // launch message.
    if (const auto offence = nav.player_fired(pose.position)) {
        std::string text = offence->notice.message;
        if (offence->extra) text += " Police are responding.";
        state.pending_log.add(text, 6);
    } else {
        state.pending_log.add(orv_core::format("Missile away at {}.", name), 5);
    }
}

// Refusals are reported in the status line and count as success; the error result is kept for a
// flight model that cannot be made.
Result<void> autopilot_on(RunState& state, const Context& ctx) {
    navigation::Navigator& nav = *state.navigator;
    if (!fitted(state, kAutopilot)) {
        state.status_line = "No autopilot fitted.";
        return {};
    }
    if (nav.sequence || nav.landed) {
        state.status_line = "Launch before engaging the autopilot.";
        return {};
    }
    if (!nav.locked && !nav.ship_lock) {
        state.status_line = "Lock a target first: click it in the view, or press T.";
        return {};
    }
    state.held.disarm(ctx.frame.keys_down);
    // The model is made before the navigator engages, so a failure here leaves nothing engaged.
    if (!state.original) {
        ORV_TRY_VOID(renew_original_flight(state, ctx.opts.dev));
    }
    std::optional<std::string> name;
    // A ship lock wins over a body lock. If the ship cannot be engaged the body is not tried, the
    // name stays empty and no message appears.
    if (nav.ship_lock) {
        if (const NpcShip* ship = nav.engage_ship(*nav.ship_lock)) name = ship->name;
    } else if (const auto* body = nav.engage_locked()) {
        name = body->name;
    }
    if (name) state.pending_log.add(orv_core::format("Autopilot to {}.", *name), 0);
    return {};
}

}  // namespace

Result<void> combat_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    KeyState& own = state.keys;
    const bool in_flight = state.player.mode == flight::Mode::Flight;
    // Comes before the navigator test, so that leaving flight drops the charge with or without a
    // navigator.
    if (!in_flight) own.jump_charge.reset();
    if (!state.navigator || !in_flight) {
        own.nav_targetter = false;
        own.combat_targetter = false;
        return {};
    }
    // These cases pause the handlers without disarming: armed targetters stay armed, and a charge
    // keeps its start time, so it may be due on the first frame handled afterwards. The cache test
    // also covers make_jump, which dereferences the cache.
    if (state.port_services || own.tool_open() || !state.cache) return {};
    const navigation::Navigator& nav = *state.navigator;
    // The flight console's autopilot button, and a Target click there: the autopilot off
    // when it is engaged, else on. With the combat console or the status pages shown a
    // Target click acts as T.
    const bool on_flight_console = flight_console(state);
    const bool autopilot_button =
        systems_button(state, keys) == 1 || (on_flight_console && clicked(keys, Kind::Target));
    // Read once, before the handlers run. autopilot_off cancels the target, so a fresh reading at
    // the end would let the same button press engage the autopilot again.
    const bool engaged = nav.target || nav.ship_target;

    hyperspace_key(state, ctx, keys);
    if (pressed(ctx, WindowKey::Backspace) || clicked(keys, Kind::AutopilotOff) || (autopilot_button && engaged))
        autopilot_off(state);
    combat_targeting(state, keys);
    // On the flight console a Target click already means the autopilot button, so it is kept from
    // acting as T as well.
    locks_and_targetters(state, ctx, !on_flight_console && clicked(keys, Kind::Target));
    ecm_key(state, ctx);
    chaff_key(state, ctx);
    // The click and the targetters come before M and the autopilot, so a lock gained in this frame
    // can be used at once.
    click_into_view(state, keys);
    targetters(state);
    missile_key(state, ctx);
    if (pressed(ctx, WindowKey::K) || clicked(keys, Kind::Autopilot) || (autopilot_button && !engaged))
        return autopilot_on(state, ctx);
    return {};
}

}  // namespace orvane::keys
