/*
 * Runs a frame's mission work as a fixed chain over the loop state. Day and system are read once
 * from the navigator and shared by the steps that follow; mining and the placement of ships come
 * before the day tick, and the kills after it. The tick and the kills feed one outcome list, which
 * a single pass then pays and announces. The tracker lines have their own entry point but start
 * from the same target list as the route marks.
 */
#include "orvane/frame/mission_stage.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/latin1.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/maps/course.hpp"
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/maps/mission_tracker.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/sound/game_audio.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace orvane::frame {

namespace {

// Serves both as the hopper's full mark and as the cap on catch-up days in yield_machines. The cap
// loses nothing because each step adds exactly one to the hopper.
constexpr std::uint8_t kHopperLimit = 10;
constexpr std::uint8_t kOutcomeSound = 3;

// Id, kind and code must all match. A military strike with another code gives false, as does an
// unknown id, and settle_kills then sends the kill to target_destroyed.
bool is_strike_target(const orv_core::missions::State& missions, std::uint32_t id) {
    return std::ranges::any_of(missions.missions, [id](const orv_core::missions::Mission& m) {
        return m.id == id && m.kind == orv_core::missions::Kind::MilitaryStrike &&
               m.code == orv_core::missions::kBombingCode;
    });
}

constexpr double kDaySeconds = 86'400.0;

// The game day before truncation: whole and part days from the midnight before the
// navigator's reference time.
double fractional_day(const navigation::Navigator& nav) {
    // The remainder is the time already gone in the starting day. With start_clock 90,000 and
    // clock 176,400, it is 3,600; the 86,400 elapsed seconds are added, and 90,000 / 86,400 gives
    // about 1.04 days.
    const double into_day = std::fmod(std::max(nav.start_clock, 0.0), kDaySeconds);
    return (std::max(nav.clock - nav.start_clock, 0.0) + into_day) / kDaySeconds;
}

// The caller must have checked the navigator, which is dereferenced here without a test. The
// current system answers 0 before the star tables or the drive are asked for, so that case works
// without either.
std::optional<std::uint64_t> jumps_to(const RunState& state, std::uint32_t system) {
    const navigation::Navigator& nav = *state.navigator;
    if (system == nav.system_code()) return 0;
    if (!state.galaxy_tables) return std::nullopt;
    const auto [reachable, range] = nav.reach();
    const auto from = nav.current_position();
    const auto to = mission_tracker::system_position(*state.galaxy_tables, system);
    if (!reachable || !from || !to) return std::nullopt;
    const std::int64_t jumps = course::jumps_needed(*from, *to, range);
    // A negative count becomes "unknown" here; cast straight to unsigned, it would read as an
    // enormous number of jumps.
    if (jumps < 0) return std::nullopt;
    return static_cast<std::uint64_t>(jumps);
}

}  // namespace

// Targets become star places, then map marks, then the screen's waypoints. The name lookup gives
// none without a model viewer, and converts the names it finds from Latin-1 to UTF-8.
std::vector<screen::Waypoint> route_map_marks(const RunState& state) {
    if (!state.config.enhancements.mission_tracker || !state.maps.route || !state.galaxy_tables) return {};
    const std::function<std::optional<std::string>(std::uint32_t)> names = [&state](std::uint32_t id) -> std::optional<std::string> {
        if (!state.model_viewer) return std::nullopt;
        const auto name = state.model_viewer->system_name(id);
        if (!name) return std::nullopt;
        return orv_core::text::latin1_to_utf8(*name);
    };
    const auto targets = mission_tracker::targets(state.player.missions);
    const auto places = mission_tracker::map_marks(targets, *state.galaxy_tables, names);
    const auto marks = enhanced_map::mission_marks(*state.maps.route, places);
    return enhanced_map::scene_marks(marks);
}

void yield_machines(std::span<orv_core::mining::Machine> machines, std::uint32_t today) {
    for (orv_core::mining::Machine& m : machines) {
        // Besides making a second call on the same day harmless, this keeps the unsigned
        // subtraction below from wrapping when a machine's day lies ahead of today.
        if (m.day >= today) continue;
        // One step a day; ten steps fill any hopper, so the days beyond those change nothing.
        const std::uint32_t days = std::min<std::uint32_t>(today - m.day, kHopperLimit);
        // With day 100, today 103, hopper 8 and reserve 5, three steps are due: two bring the
        // hopper to 10 and the reserve to 3, and the third stops at the full hopper.
        for (std::uint32_t d = 0; d < days; ++d) {
            if (m.reserve == 0 || m.hopper >= kHopperLimit) break;
            ++m.hopper;
            --m.reserve;
        }
        // The day moves on even when the hopper was full or the ground empty, so idle days are not
        // made up after the hopper is emptied.
        m.day = today;
    }
}

void settle_kills(orv_core::missions::State& missions, std::vector<Kill>& kills, std::uint32_t day,
                  std::uint32_t system, PendingLog& log, std::vector<orv_core::missions::Outcome>& outcomes) {
    for (const Kill& kill : kills) {
        if (!kill.contract) continue;
        const std::uint32_t id = *kill.contract;
        if (is_strike_target(missions, id)) {
            // A strike gives only a message here and adds no outcome, so pay_outcomes has nothing
            // to pay for it in this pass.
            if (const auto said = missions.strike_done(id, day)) log.add(*said, kMissionKind);
            continue;
        }
        if (auto outcome = missions.target_destroyed(id, day, system)) outcomes.push_back(std::move(*outcome));
    }
    // The list belongs to the caller and outlasts the frame; without the clearing, the same kills
    // would be settled again.
    kills.clear();
}

void pay_outcomes(std::span<const orv_core::missions::Outcome> outcomes, std::uint32_t& credits,
                  std::string& status_line, PendingLog& log, sound::GameAudio& audio) {
    for (const orv_core::missions::Outcome& o : outcomes) {
        if (o.payment > 0)
            credits = orv_core::fixed::saturating_add(credits, orv_core::fixed::saturating_mul(o.payment, 10));
        log.add(o.page.text, kMissionKind);
        // Each outcome overwrites the line, so the last one stays on it while the log keeps them
        // all.
        status_line = o.page.text;
        if (o.page.unread)
            audio.message_page_music();
        else
            audio.play(kOutcomeSound, 0);
    }
}

void mission_tracker_lines(RunState& state) {
    // Cleared ahead of the early returns, so old lines do not linger once flight or the last
    // mission ends.
    state.screen.tracker.reset();
    if (state.player.mode != flight::Mode::Flight || !state.config.enhancements.mission_tracker || !state.navigator)
        return;
    const std::vector<mission_tracker::Target> targets = mission_tracker::targets(state.player.missions);
    if (targets.empty()) return;
    const mission_tracker::Target& first = targets.front();
    std::string system_name;
    if (state.model_viewer)
        if (const auto name = state.model_viewer->system_name(first.system)) system_name = orv_core::text::latin1_to_utf8(*name);
    // The added 1 counts the deadline day to its end: deadline day 12 at day 12.75 leaves 0.25
    // day, or 21,600 seconds. Past the deadline the value is negative, and the flag is set from 0
    // downwards.
    const double seconds = (static_cast<double>(first.deadline_day) + 1.0 - fractional_day(*state.navigator)) * kDaySeconds;
    auto [top, bottom] = mission_tracker::hud_lines(first.text, system_name, jumps_to(state, first.system), seconds);
    state.screen.tracker = screen::Tracker{.first = std::move(top), .second = std::move(bottom), .flag = seconds <= 0};
}

void mission_stage(RunState& state) {
    // Needs the route map scene already built this frame. The marks show the missions as they
    // stood before the tick and the kills below.
    if (state.screen.route_map) state.screen.route_map->waypoints = route_map_marks(state);
    if (!state.navigator || !state.cache) return;
    navigation::Navigator& nav = *state.navigator;
    const orv_content::CacheLookup cache(*state.cache);
    // Refers to the local cache lookup, so it must not be kept beyond this call.
    const orv_core::npc::SpecSource specs = [&cache](std::uint32_t model) { return ships::npc_spec(cache, model); };
    orv_core::missions::State& missions = state.player.missions;
    const std::uint32_t day = nav.today();
    const std::uint32_t system = nav.system_code();

    yield_machines(state.player.mining, day);

    const std::vector<std::uint32_t> targets = missions.targets_in(system);
    for (const std::string& name : nav.place_contract_targets(cache, specs, targets))
        state.pending_log.add(orv_core::format("Your contract's target, the {}, is leaving port.", name), kMissionKind);

    std::vector<navigation::Navigator::StrikeContract> bases;
    for (auto& [id, name] : strike_base_names(missions, system))
        bases.push_back({.contract = id, .name = std::move(name)});
    for (const std::string& name : nav.place_strike_bases(cache, specs, bases))
        state.pending_log.add(orv_core::format("Military target located: the {}.", name), kMissionKind);

    std::vector<orv_core::missions::Outcome> outcomes = missions.tick(day, system);
    // Appends after the tick's outcomes, so when both bring news, a kill's text is the one left on
    // the status line.
    settle_kills(missions, state.world_order.destroyed, day, system, state.pending_log, outcomes);
    pay_outcomes(outcomes, state.player.credits, state.status_line, state.pending_log, state.audio);
}

}  // namespace orvane::frame
