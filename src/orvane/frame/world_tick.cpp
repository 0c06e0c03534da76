/*
 * Advances the world by one frame while nothing holds it: hyperspace transit or ordinary flight,
 * then the mission scripts, and separately the arrival and the moving pad bodies. `move_world`
 * steps either the transit or the clock and traffic, then runs the scripts over the result. It
 * reports the end of a transit by its return value, and `arrive` is what clears the transit and
 * sets up the new system. Script timing, docking edges and the set of present missions live in
 * `state.world` and carry over from one script run to the next. Texts go to the pending log,
 * script errors to the error stream.
 */
#include "orvane/frame/world_tick.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/actions/pad_bodies.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/frame/script_commerce.hpp"
#include "orvane/maps/mission_tracker.hpp"
#include "orvane/navigation/autopilot.hpp"
#include "orvane/navigation/calendar.hpp"
#include "orvane/navigation/entries.hpp"
#include "orvane/scripts/apply.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/scripts/texts.hpp"
#include "orvane/ships/ship_list.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <span>

namespace orvane::frame {

namespace {

// The modulus of the player's counter and the scale of script time, kept apart from the 49,700
// below. A frame of 49,700 units moves the clock exactly one second, yet leaves a counter that
// began at 0 ten units short of wrapping.
constexpr std::uint32_t kSecondUnits = 49'710;
constexpr double kClockUnitsPerSecond = 49'700.0;  // the frame timer's units of world time
constexpr std::uint8_t kJumpSound = 16;
constexpr double kHumSeconds = 4.0;
constexpr double kHumAfter = 1.0;  // real seconds of transit before the first hum

// Message kinds of the world tick's texts.
constexpr std::uint8_t kArrivalKind = 2;
constexpr std::uint8_t kScriptKind = 12;
constexpr std::uint8_t kApproachKind = 13;

// A ship of the scripts closing in on the player, and the message that says so.
constexpr std::uint8_t kApproachesPlayer = 1;
constexpr std::int32_t kApproachMessage = 39'120;
// Below this speed word the approach slot is cleared instead of copied.
constexpr std::uint32_t kApproachSpeed = 40'000;
// A reference-frame body with this flag bit also clears it.
constexpr std::uint8_t kApproachFlag = 1u << 4;
// `arrive` stores this in the flight's arrival slot, from which `approach_slot` later copies it.
constexpr std::array<std::uint16_t, 3> kArrivalSlot{0, 0, 29'111};

// The flag of a scripted object's hull description.
constexpr std::uint16_t kObjectFlags = 0x400;

// The arrival's flash: the flash model of a vanished missile, at the player, unturned.
constexpr std::uint32_t kFlashModel = 155;

// The heading the traffic spawner takes: the forward row of the record's axes, or of its
// yaw and pitch without them.
orv_core::npc::Vector heading_of(const flight::Flight& player) {
    const auto axes = player.ship_axes();
    return {axes[2][0], axes[2][1], axes[2][2]};
}

// The pointer is null without a DOS flight, and `ship_position` then has the player's record alone
// to work from. `move_world` calls this on frames outside a transit, `arrive` once on arrival.
void spawn_around_player(RunState& state, navigation::Navigator& nav, const orv_content::AssetLookup& cache) {
    const orv_core::npc::SpecSource specs = [&cache](std::uint32_t model) { return ships::npc_spec(cache, model); };
    const auto* original = state.original ? &*state.original : nullptr;
    (void)nav.spawn_traffic(cache, specs, ship_position(original, state.player), heading_of(state.player));
}

// The posted texts of a single script entry go to the log; its failure is printed.
void serve(RunState& state, scripts::World& world, const scripts::Assets& assets, const scripts::SingleEntry& entry) {
    // No answer ends the call quietly. A failed entry is reported, but the texts it posted are
    // still logged below.
    const auto answer = scripts::with_hooks(world, assets, entry);
    if (!answer) return;
    if (!answer->result.ok()) scripts::report(world.errors, answer->result.error().text);
    for (const std::string& text : answer->posted) state.pending_log.add(text, kScriptKind);
}

// A ship of the scripts closes in on the player: the DOS flight's approach slot takes the
// arrival slot, unless the ship is slow or its frame body carries the flag.
void approach_slot(original_flight::OriginalFlight& flight, const navigation::Navigator& nav) {
    // The index is checked against the body list before the body is read; no frame, or one out of
    // range, counts as unflagged.
    const bool flagged = nav.frame && *nav.frame < nav.bodies.size() && (nav.bodies[*nav.frame].flags & kApproachFlag);
    if (flight.speed_word < kApproachSpeed || flagged)
        flight.approach_slot = {};
    else
        flight.approach_slot = flight.arrival_slot;
}

// Steps 5.1 to 5.7: the per-frame script run over the live world.
void run_scripts(RunState& state, navigation::Navigator& nav, const orv_content::AssetLookup& cache,
                 const scripts::Assets& assets, std::ostream& errors) {
    WorldTickState& w = state.world;
    const std::vector<std::uint32_t> crossed = nav.take_crossed_days();
    const bool docked = nav.docked.has_value();
    // The elapsed time must be worked out before `script_clock` is overwritten on the next line,
    // or it would come out as zero.
    const std::uint32_t elapsed = script_elapsed_units(w.scripts_started, nav.clock, w.script_clock);
    w.script_clock = nav.clock;

    const scripts::Commerce commerce = script_commerce(state);
    scripts::World world{state.player, nav, cache, commerce, errors};
    // `docked_event` is an edge: docked now, but not at the previous script run. Frames on which
    // the world stands still don't run the scripts, so a docking made meanwhile is still seen at
    // the next run.
    scripts::Pass pass{.docked = docked,
                       .camera_changed = state.keys.camera_changed,
                       .time_of_day = elapsed,
                       .watched = w.watched,
                       .crossed = crossed,
                       .pulses = scripts::places(nav),
                       .docked_event = docked && !w.docked_before};
    for (const std::string& text : scripts::with_all(world, assets, pass)) state.pending_log.add(text, kScriptKind);
    // The pass carries `camera_changed` and `watched` both ways, so they are read back after the
    // scripts have run.
    state.keys.camera_changed = pass.camera_changed;
    w.watched = pass.watched;

    const auto* original = state.original ? &*state.original : nullptr;
    const auto position = ship_position(original, state.player);
    const scripts::Specs specs{
        .ship = [&cache](std::uint32_t model) { return ships::npc_spec(cache, model); },
        .object = [&cache](std::uint32_t model) { return ships::object_spec(cache, model, kObjectFlags); },
    };
    // Each id that `apply` hands back is raised as a script entry of its own, before the
    // approaches are looked at.
    for (const std::uint32_t id : scripts::apply(state.player, nav, cache, position, specs))
        serve(state, world, assets, scripts::Raise{.word = static_cast<std::int32_t>(id)});

    // Every approach raises its id; those of kind 1 also stop the song, set the approach slot and
    // announce themselves. Without a message table just the text is dropped.
    for (const scripts::Approach& a : scripts::approaches(nav, position)) {
        serve(state, world, assets, scripts::Raise{.word = a.id});
        if (a.kind != kApproachesPlayer) continue;
        state.audio.stop_song();
        if (state.original) approach_slot(*state.original, nav);
        if (!state.message_table) continue;
        const orv_core::script::menu::Entry entry{.code = kApproachMessage, .words = {a.value, a.value, a.value},
                                                  .flags = 0, .ship = 0, .extra = {}};
        const scripts::TextSources sources{
            .commander = state.commander.name,
            .deadline_note = false,
            .model_name = [&cache](std::uint32_t model) { return ships::model_name(cache, model); },
        };
        auto texts = scripts::expand_all(world, sources, assets, &*state.message_table, std::span(&entry, 1));
        // A text that can't be expanded costs this approach its message, while its raise and slot
        // change stand and the loop goes on.
        if (!texts) {
            scripts::report(errors, texts.error().text);
            continue;
        }
        for (const std::string& text : *texts) state.pending_log.add(text, kApproachKind);
    }

    // Updated after the pass has used the old value; set earlier, `docked_event` could not become
    // true.
    w.docked_before = docked;
    std::set<std::uint32_t> now;
    for (const std::int32_t id : scripts::present(nav)) now.insert(static_cast<std::uint32_t>(id));
    const std::set<std::uint32_t> before(w.present_missions.begin(), w.present_missions.end());
    const std::uint32_t system = nav.system_code();
    // On the first run there is no stored system, so a change of system can't be seen; deep space
    // counts as moved regardless.
    const bool moved = (w.script_system && *w.script_system != system) || nav.deep_space;
    const auto removed = mission_fixes::removed(before, now, state.config.enhancements.mission_fixes && moved);
    // The new set and system are stored once `before` and `moved` have been taken from the old
    // ones.
    w.present_missions.assign(now.begin(), now.end());
    w.script_system = system;
    for (const std::uint32_t id : removed)
        serve(state, world, assets, scripts::ObjectRemoved{.id = static_cast<std::int32_t>(id)});
    w.scripts_started = true;
}

}  // namespace

// Feeds the hyperspace sound alone and makes no test of `world_moves`; the world itself goes
// through `move_world`.
void world_tick(hyperspace_sound::HyperspaceSound& sound, orv_audio::audio::Audio& audio, bool charging,
                std::optional<hyperspace_sound::Transit> transit) {
    sound.update(audio, charging, transit);
}

// The sum is made in 64 bits so it can't overflow before the remainder is taken. The result lies
// in 0 to 49,709: 49,000 plus 1,000 gives 290.
std::uint32_t add_second_units(std::uint32_t counter, std::uint32_t units) {
    return static_cast<std::uint32_t>((std::uint64_t{counter} + units) % kSecondUnits);
}

// Zero on the first run, when there is no earlier clock to compare with. A clock that went back
// also gives zero, and a long jump is cut to one day; half a second gives 24,855.
std::uint32_t script_elapsed_units(bool started, double clock, double last_clock) {
    if (!started) return 0;
    const double seconds = std::clamp(clock - last_clock, 0.0, navigation::kDaySeconds);
    return orv_core::decimal::to_saturating<std::uint32_t>(seconds * kSecondUnits);
}

bool world_moves(const RunState& state, bool focused) {
    // A station video holds the clock: the world waits while it plays.
    return state.navigator && focused && !state.keys.tool_open() && !state.docked_stage.clip && !state.prefs.open &&
           !state.paused && !state.player.death;
}

// False means either that the world stood still or that no transit ended this frame.
bool move_world(RunState& state, const orv_content::AssetLookup& cache, const WorldFrame& frame,
                std::ostream& errors) {
    if (!world_moves(state, frame.focused)) return false;
    navigation::Navigator& nav = *state.navigator;
    const settings::Enhancements& switches = state.config.enhancements;

    // Copied from the settings on each moving frame, before the navigator steps, so a changed
    // setting counts from that frame on.
    nav.mission_fixes = switches.mission_fixes ? 1 : 0;
    nav.station_approach = navigation::station_approach_of(static_cast<std::uint32_t>(state.config.station_approach));
    nav.starport_approach = navigation::starport_approach_of(static_cast<std::uint32_t>(state.config.starport_approach));

    std::uint32_t& counter = state.player.combat.pending_events;
    bool arrived = false;
    if (nav.transit) {
        const double before = nav.clock;
        arrived = nav.transit_step(cache, frame.step);
        // Without the jump's clips the drone is a repeated jump sound, once a transit has
        // run a second of real time.
        if (!state.hyperspace_sound.has_clips() && (switches.enhanced_galaxy_map || state.clips_enabled)) {
            state.world.hum_timer -= frame.step;
            // The transit is tested again because `transit_step` has run since the branch was
            // chosen. The timer runs down during the first second too, so the first sound can come
            // as soon as that second has passed.
            if (state.world.hum_timer <= 0 && nav.transit && nav.transit->real_seconds().first > kHumAfter) {
                state.audio.play(kJumpSound, 0);
                state.world.hum_timer = kHumSeconds;
            }
        }
        // In transit the counter follows the distance the navigator's clock moved, not the frame's
        // own units.
        counter = add_second_units(counter, navigation::clock_fraction_units(nav.clock - before));
    } else {
        counter = add_second_units(counter, frame.units);
        nav.advance(cache, frame.units / kClockUnitsPerSecond);
        spawn_around_player(state, nav, cache);
    }

    // Runs in transit as well, and on the arrival frame before the caller learns of the arrival.
    if (state.scripts) run_scripts(state, nav, cache, *state.scripts, errors);
    return arrived;
}

void arrive(RunState& state, const orv_content::AssetLookup& cache) {
    if (!state.navigator) return;
    navigation::Navigator& nav = *state.navigator;
    // While a transit is set, `move_world` keeps stepping it instead of normal flight.
    nav.transit.reset();
    state.time_accel = 0;
    if (state.original) {
        original_flight::OriginalFlight& flight = *state.original;
        flight.time_rate = original_flight::kTimeRates[0];
        flight.arrival_slot = kArrivalSlot;
        flight.approach_slot = {};
        // The flight is applied to the player before the spawner and the flash read position and
        // heading.
        flight.apply(state.player);
    }
    spawn_around_player(state, nav, cache);

    orv_core::effects::Effect flash{};
    flash.kind = orv_core::effects::Kind::Explosion;
    flash.model = kFlashModel;
    flash.position = ship_position(state.original ? &*state.original : nullptr, state.player);
    flash.forward = {0, 0, 1};
    flash.up = {0, 1, 0};
    flash.timer = 0xFFFF;
    flash.size = 0xFFFF;
    (void)nav.effects.push(flash);
    state.audio.hyperspace_music();

    // A missing report skips just the message; the report is cleared after use so that one jump is
    // logged once.
    if (!state.keys.jump_report) return;
    const navigation::JumpResult& jump = *state.keys.jump_report;
    const std::string name = nav.system_index < nav.entries.size() ? nav.entries[nav.system_index].name : "";
    state.pending_log.add(orv_core::format("Hyperspace: {} in {:.1} days, {} t of fuel. Arrived in the {} system.",
                                           navigation::range_text(jump.distance), jump.days, jump.fuel, name),
                          kArrivalKind);
    state.keys.jump_report.reset();
}

void carry_pad_bodies(RunState& state) {
    if (!state.original || !state.original->pad_bodies || !state.navigator) return;
    original_flight::OriginalFlight& flight = *state.original;
    const navigation::Navigator& nav = *state.navigator;
    if (const auto pad = pad_bodies(nav)) flight.move_pad_bodies(pad->parent_position, pad->parent_orientation);

    if (!nav.docked || *nav.docked >= nav.bodies.size()) return;
    // Standing on a starport pad, with no takeoff, sequence or landing state in progress.
    const bool parked = nav.bodies[*nav.docked].kind == navigation::Kind::Starport && !nav.takeoff && !nav.sequence &&
                        !nav.landed;
    // The DOS engine asks for the seat with the counter itself as the pad word.
    if (parked && nav.parked_pad_seat(*nav.docked, flight.pad_counter))
        flight.pad_counter = static_cast<std::uint8_t>(flight.pad_counter + 1);
}

}  // namespace orvane::frame
