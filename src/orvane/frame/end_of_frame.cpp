/*
 * Closes each played frame: it writes the automatic save, refreshes hull and shield words, names
 * capture shots, builds the state lines and decides whether the loop goes on. Three values link
 * the functions across frames. The berth from start_berth travels in ReplayWorld to the replay
 * line's port entry, the TakeoffWatch filled by watch_takeoff is read by loop_ends, and the final
 * count goes to loop_result. Shots, state lines and the watch take the frame number before its
 * increment, while loop_ends takes the counter after it, so the two differ by one within a frame.
 */
#include "orvane/frame/end_of_frame.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/frame/keys/station_keys.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

namespace orvane::frame {

using orv_core::Error;
using orv_core::format;

void autosave_after_docking(RunState& state) {
    const bool requested = state.autosave_requested;
    // The request is cleared before the conditions are tested, so one refused by the setting, a
    // game-over screen or a death is dropped and cannot cause a save in a later frame.
    state.autosave_requested = false;
    if (!requested || !state.config.enhancements.autosave || state.game_over || state.player.death) return;
    // Must run before build_save, which reads the commander, player and navigator records brought
    // up to date here. Both tests are needed because the lookup dereferences the cache.
    if (state.navigator && state.cache) keys::settle_for_save(state, orv_content::CacheLookup(*state.cache));
    const saves::SaveGame save = build_save(state.commander, state.player, state.navigator ? &*state.navigator : nullptr,
                                            state.original.has_value(), state.time_accel);
    const auto written = saves::save_auto(state.saves, save);
    state.pending_log.add(written ? std::string("Game saved automatically.")
                                  : format("Automatic save failed: {}", written.error().text),
                          kAutosaveKind);
}

void refresh_hull_and_shields(flight::Flight& player, const model_viewer::ModelViewer* viewer) {
    if (!viewer || player.ship >= viewer->ship_stats.size() || !viewer->ship_stats[player.ship]) return;
    // The mask keeps the value at 16383 or less, so four times it is at most 65532 and fits the
    // 16-bit word. A mass word of 0x4019 masks to 25 and gives a hull of 100.
    const auto value = static_cast<std::uint16_t>(static_cast<std::uint16_t>(viewer->ship_stats[player.ship]->mass) & 0x3FFF);
    const auto hull = static_cast<std::uint16_t>(value * 4);
    // The DOS engine also resets five related words of the record here; which ones is not
    // known, so they are left as they are.
    if (value != 0 && hull != player.hull[1]) player.hull = {hull, hull};
    // Only word 1, the maximum, is compared. While it is unchanged, word 0 keeps whatever damage
    // has left; when it changes, both words are set and the shields are full again. Three
    // generators give 192. Unlike the hull, a result of 0 is accepted, so removing the last
    // generator clears the shields.
    const auto shields = static_cast<std::uint16_t>(player.loadout.shield_generators * 64);
    if (shields != player.shields[1]) player.shields = {shields, shields};
}

bool destroy_due(std::optional<std::string_view> value, double session_clock) {
    if (!value) return false;
    double at = 0;
    const char* end = value->data() + value->size();
    const auto [ptr, ec] = std::from_chars(value->data(), end, at);
    // The whole text must be consumed: "12.5" is accepted, "12.5s" stops at the s and is refused,
    // and an empty value fails to parse. The text "nan" does parse, but the comparison below is
    // then false at every clock value.
    if (ec != std::errc{} || ptr != end) return false;
    return session_clock >= at;
}

std::optional<Shot> capture_shot(const Options& opts, std::uint64_t frame) {
    // Each option's branch returns whether or not the frame is one of its own, so a second capture
    // option given alongside is not consulted.
    if (opts.capture) {
        if (frame % 10 != 0) return std::nullopt;
        // The width of four is a minimum: frame 10 gives shot-0010.ppm, and a five-digit frame
        // number is written in full.
        return Shot{*opts.capture, format("shot-{:04}.ppm", frame)};
    }
    if (opts.capture_planet) {
        if (frame % 100 != 0) return std::nullopt;
        return Shot{*opts.capture_planet, format("planet-{:04}.ppm", frame)};
    }
    if (opts.capture_traffic) {
        // The last entry, 79, is the final frame of a traffic capture, since loop_ends stops it
        // once the count reaches 80. Moving either number means checking the other.
        constexpr std::array<std::uint64_t, 7> kFrames{0, 10, 11, 20, 21, 40, 79};
        for (const std::uint64_t f : kFrames)
            if (f == frame) return Shot{*opts.capture_traffic, format("traffic-{:02}.ppm", frame)};
        return std::nullopt;
    }
    if (opts.capture_start) {
        if (frame % 10 != 0) return std::nullopt;
        return Shot{*opts.capture_start, format("start-{:04}.ppm", frame)};
    }
    return std::nullopt;
}

namespace {

// Indexed by the numeric value of the camera view in replay_state_line, so the order must follow
// that enumeration.
constexpr std::array<std::string_view, 7> kViewNames{"Front",    "Rear",    "TopTurret", "BottomTurret",
                                                     "External", "Missile", "Combat"};

void triple(orv_core::json::Writer& out, const std::array<double, 3>& v) {
    out.begin_array();
    for (const double x : v) out.number(x);
    out.end_array();
}

}  // namespace

std::optional<StartBerth> start_berth(const navigation::Navigator* navigator) {
    // The new-game record supplies only the bay; body and system come from the present docking.
    // The system code is kept because a body index has meaning only within its own system, and
    // port compares it before using the index.
    if (!navigator || !navigator->docked || !navigator->new_game) return std::nullopt;
    return StartBerth{.body = *navigator->docked, .system = navigator->system_code(), .bay = navigator->new_game->bay};
}

namespace {

// Docked at a starport body, not taking off and no launch sequence running.
bool on_pad(const navigation::Navigator& nav) {
    if (!nav.docked || *nav.docked >= nav.bodies.size()) return false;
    if (nav.bodies[*nav.docked].kind != navigation::Kind::Starport) return false;
    // Any take-off record counts as leaving the pad, even one still waiting at stage 36. A docking
    // sequence does not, because only a launching one is excluded.
    return !nav.takeoff && !(nav.sequence && nav.sequence->launching);
}

// [name, [x, y, z], nine orientation words] of the start berth's pad when it lies in the
// current system on a starport; null otherwise.
void port(orv_core::json::Writer& out, const navigation::Navigator* nav, const std::optional<StartBerth>& berth) {
    std::optional<navigation::Triple64> pad;
    // The order matters: the system must match and the index lie within the body list before the
    // body's kind is read.
    if (nav && berth && berth->system == nav->system_code() && berth->body < nav->bodies.size() &&
        nav->bodies[berth->body].kind == navigation::Kind::Starport)
        pad = nav->pad_point(berth->body, berth->bay);
    // Also taken when pad_point finds no pad for the bay. Beyond this test a pad exists, which
    // implies a navigator and a valid body index, so neither is tested again.
    if (!pad) {
        out.null();
        return;
    }
    const navigation::Body& body = nav->bodies[berth->body];
    out.begin_array();
    out.string(body.name);
    out.begin_array();
    for (const std::int64_t w : *pad) out.integer(w);
    out.end_array();
    out.begin_array();
    for (const auto& row : body.composed_matrix)
        for (const auto w : row) out.integer(w);
    out.end_array();
    out.end_array();
}

}  // namespace

orv_core::Result<std::string> replay_state_line(std::uint64_t frame, const flight::Flight& player,
                                                camera::ViewMode view, const ReplayWorld& world) {
    const navigation::Navigator* nav = world.navigator;
    const original_flight::OriginalFlight* original = world.original;
    orv_core::json::Writer out(orv_core::json::Writer::Style::Compact);
    out.begin_object();
    // Keys are written in sorted order by hand, so a new one belongs at its alphabetical place.
    // Every key is written even when its source is absent, with null or false standing in, which
    // keeps the set of keys the same on each line.
    out.key("frame");
    out.integer(frame);
    out.key("state");
    out.begin_object();
    out.key("altitude");
    // The flight step stores 0 here while landed and the largest 32-bit signed value when no
    // surface distance is known.
    if (nav) out.integer(nav->altitude);
    else out.null();
    out.key("axes");
    out.begin_array();
    for (const auto& row : player.ship_axes()) triple(out, row);
    out.end_array();
    // "cleared", "fines", "offences", "sequence" and "time_rate" are this game's own as well,
    // so that a recorded game can be checked for what the player would see go wrong: whether
    // a bay clearance is held at some port, the fines owed (tenths) and the offences recorded
    // (bit n: offence n) per allegiance slot, the docking or launch sequence under way, and
    // the game-clock units a 20 ms step runs.
    out.key("cleared");
    out.boolean(nav && nav->cleared_anywhere());
    // "credits", "hold" and "system" are this game's own addition to the DOS engine's
    // developer trace, so that a recorded game can be checked trade by trade and jump by
    // jump: cash in tenths, the units of each hold slot, the current system's name.
    out.key("credits");
    out.integer(player.credits);
    out.key("dock");
    if (nav && nav->docked) out.integer(*nav->docked);
    else out.null();
    out.key("fines");
    if (nav) {
        out.begin_array();
        for (const std::uint32_t fine : nav->legal.fines) out.integer(fine);
        out.end_array();
    } else {
        out.null();
    }
    // This game's own too: the galaxy map's cursor, so that a recording can follow it.
    out.key("galaxy_cursor");
    if (world.galaxy_cursor) {
        out.begin_array();
        out.integer(world.galaxy_cursor->first);
        out.integer(world.galaxy_cursor->second);
        out.end_array();
    } else {
        out.null();
    }
    out.key("gear_down");
    if (original) out.boolean(original->gear_down);
    else out.null();
    out.key("hold");
    out.begin_array();
    for (const std::uint16_t units : player.hold) out.integer(units);
    out.end_array();
    out.key("hull");
    out.begin_array();
    out.integer(player.hull[0]);
    out.integer(player.hull[1]);
    out.end_array();
    out.key("offences");
    if (nav) {
        out.begin_array();
        for (const std::uint32_t bits : nav->legal.records) out.integer(bits);
        out.end_array();
    } else {
        out.null();
    }
    out.key("on_pad");
    out.boolean(nav && on_pad(*nav));
    out.key("port");
    port(out, nav, world.berth);
    out.key("position");
    out.begin_array();
    for (const std::int64_t w : ship_position(original, player)) out.integer(w);
    out.end_array();
    out.key("sequence");
    if (nav && nav->sequence) out.string(nav->sequence->launching ? "launching" : "docking");
    else out.null();
    out.key("set_speed");
    if (original) out.integer(original->player.set_speed);
    else out.null();
    out.key("ship");
    out.integer(player.ship);
    out.key("source_mode");
    if (original) out.integer(original->player.mode);
    else out.null();
    out.key("system");
    if (nav && nav->system_index < nav->entries.size()) out.string(nav->entries[nav->system_index].name);
    else out.null();
    out.key("takeoff");
    if (nav && nav->takeoff) out.integer(*nav->takeoff);
    else out.null();
    out.key("time");
    // JSON has no form for infinity or NaN, so a clock that is not finite is written as null.
    if (nav && std::isfinite(nav->clock)) out.number(nav->clock);
    else out.null();
    out.key("time_rate");
    if (original) out.integer(original->time_rate);
    else out.null();
    out.key("velocity");
    triple(out, player.velocity);
    out.key("view");
    // The remainder keeps the index inside the table: a view value of 7 would read as "Front".
    out.string(kViewNames[static_cast<std::size_t>(view) % kViewNames.size()]);
    out.end_object();
    out.end_object();
    // A failure in the writer surfaces here and is returned in place of the line.
    ORV_TRY(std::string json, out.text());
    return "REPLAY_STATE " + json + "\n";
}

std::optional<std::string> start_state_line(const Options& opts, std::uint64_t frame, const flight::Flight& player,
                                            const navigation::Navigator* navigator) {
    // With both tests, the first line comes at frame 79 and the last at frame 399, printed as t=80
    // and t=400, 17 in all.
    if (!opts.capture_start || frame < 69 || frame > 399 || (frame + 1) % 20 != 0) return std::nullopt;
    const auto modes = flight::mode_names();
    const auto mode = static_cast<std::size_t>(player.mode);
    const std::string takeoff =
        navigator && navigator->takeoff ? format("Some({})", static_cast<unsigned>(*navigator->takeoff)) : "None";
    // A mode beyond the table of names prints as "?" and does not index past its end.
    return format("STATE t={} mode={} takeoff={} alt={}\n", frame + 1, mode < modes.size() ? modes[mode] : "?", takeoff,
                  navigator ? navigator->altitude : 0);
}

TakeoffWatch begin_takeoff_watch(const Options& opts, const navigation::Navigator* navigator) {
    // Decided once, as the loop begins. If no take-off is under way then, a later one never sets
    // capture_end, and --capture runs to its frame limit.
    return TakeoffWatch{
        .capture_takeoff = opts.capture && navigator && navigator->takeoff, .capture_end = {}, .start_end = {}};
}

void watch_takeoff(TakeoffWatch& watch, const Options& opts, const navigation::Navigator& navigator,
                   std::uint64_t frame) {
    // A missing record looks the same whether a take-off has just finished or none was under way.
    // The caller must therefore call this only when a record existed before the step, as
    // original_step does with taking_off.
    if (navigator.takeoff) return;
    if (watch.capture_takeoff && !watch.capture_end) watch.capture_end = frame;
    if (opts.capture_start && !watch.start_end) watch.start_end = frame;
}

bool loop_ends(const Options& opts, std::uint64_t count, const TakeoffWatch& watch,
               const navigation::Navigator* navigator) {
    if (opts.smoke_frames && count >= *opts.smoke_frames) return true;
    if (opts.capture && count >= 1'000) return true;
    // A take-off that finished on frame 250 ends the capture when the count reaches 350, which is
    // after frame 349.
    if (opts.capture && watch.capture_end && count >= *watch.capture_end + 100) return true;
    if (opts.capture_planet) {
        if (count >= 6'000) return true;
        // A smoke count switches off the target test, so losing the target cannot cut such a run
        // short; the limit of 6,000 still applies.
        if (!opts.smoke_frames && navigator && !navigator->target && !navigator->ship_target) return true;
    }
    if (opts.capture_traffic && count >= 80) return true;
    // Any first take-off counts here, not just one under way at the start. One finished on frame
    // 120 ends the loop at a count of 160.
    if (opts.capture_start && ((watch.start_end && count >= *watch.start_end + 40) || count > 1'499)) return true;
    return false;
}

orv_core::Result<void> loop_result(const Options& opts, std::uint64_t count, std::ostream& out) {
    // Without a smoke count, the result is success however the loop ended, and nothing is written
    // to the stream.
    if (!opts.smoke_frames) return {};
    if (count < *opts.smoke_frames)
        return Error{format("The smoke run ended after {} of its {} frames: the window was closed or the replay ran "
                            "out first.",
                            count, *opts.smoke_frames)};
    out << format("PASS: native window presented {} frames using verified cabin artwork.\n", count) << std::flush;
    return {};
}

}  // namespace orvane::frame
