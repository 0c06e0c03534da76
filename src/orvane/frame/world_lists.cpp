/*
 * Turns the live world and the player's record into the plain records that the screen, scanner,
 * HUD and console draw from. world_lists reads the navigator and fills the screen's lists, and
 * hud_and_console fills the console and HUD records, with or without a navigator. Most helpers
 * only read the navigator, but combat targeting can drop a ship lock, so it runs before the labels
 * and the target records that depend on that lock. A few values outlive the frame: the scanner
 * zoom, the combat camera's word and tilt, and the loaded name table. Ranges and contacts share
 * one observer position in position words, while drawn positions are divided by kWorldScale.
 */
#include "orvane/frame/world_lists.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/player/player.hpp"
#include "orv_core/world/lift.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace orvane::frame {

namespace {

using navigation::Body;
using navigation::Kind;
using navigation::Navigator;
using navigation::Triple64;

// Model numbers for the mining machines that machine_effects draws; a machine whose code is not
// kLargeMachineCode takes this one.
constexpr std::uint32_t kMachineModel = 110;
constexpr std::uint32_t kLargeMachineModel = 111;  // the machine whose equipment code is 18
constexpr std::uint8_t kLargeMachineCode = 18;
constexpr std::uint8_t kNewGamePadCode = 48;
constexpr std::uint8_t kAutopilotCode = 2;
constexpr std::uint16_t kJumpPossibleBit = 256;
constexpr std::uint16_t kHighAltitudeBit = 64;
constexpr std::int32_t kHighAltitude = 12'000'000;
// Thrust magnitude subtracted before the hum level is handed to the audio; a quieter engine gets
// the fixed level 1 instead.
constexpr std::int32_t kEngineHumFloor = 545;
constexpr std::uint8_t kBodyColour = 17, kShipColour = 16, kMissileShipColour = 95;
constexpr std::int32_t kTunnelReach = 1'000;  // a tunnel point lies within -1,000..999
// Turns a signed fixed-point matrix entry, in which 2^31 stands for 1.0, into a double:
// 1,073,741,824 becomes 0.5.
constexpr double kOneOver2To31 = 1.0 / 2'147'483'648.0;
constexpr std::uint8_t kStarClassBits = 7;

// Tests presence before range, so an empty index is never read. The navigator's body indices go
// through this check before they are used to reach into bodies.
bool valid(const Navigator& nav, std::optional<std::size_t> index) { return index && *index < nav.bodies.size(); }

// Text for an optional index in the scan trace: index 3 prints as Some(3), an empty one as None.
std::string debug_index(std::optional<std::size_t> index) {
    return index ? orv_core::format("Some({})", *index) : std::string("None");
}

// The difference b - a of two position words, wrapping as the DOS engine's words do.
std::array<double, 3> difference(const Triple64& a, const Triple64& b) {
    namespace fx = orv_core::fixed;
    // The subtraction is done in 64-bit integers and only the result becomes a double. Converting
    // first would lose nearby detail at large positions: near 2^60 doubles are 256 apart, so a gap
    // of 100 words could vanish.
    return {static_cast<double>(fx::wrapping_sub(b[0], a[0])), static_cast<double>(fx::wrapping_sub(b[1], a[1])),
            static_cast<double>(fx::wrapping_sub(b[2], a[2]))};
}

// The light from the first star: its position in view units less the player's, made a
// unit vector (a length below 1 divides by 1).
std::optional<std::array<double, 3>> light_direction(const Navigator& nav, const flight::Flight& player) {
    // The first star in body order wins, the same choice light_shades makes, so the light's
    // direction and its shades come from one star. A system without a star has no light.
    const auto star = std::ranges::find_if(nav.bodies, [](const Body& b) { return b.kind == Kind::Star; });
    if (star == nav.bodies.end()) return std::nullopt;
    const screen::Vec3 p = view_position(star->position);
    const std::array<double, 3> d{p[0] - player.position[0], p[1] - player.position[1], p[2] - player.position[2]};
    // A star at (3,000, 0, 4,000) from the player has length 5,000 and gives (0.6, 0, 0.8). The
    // floor of 1 avoids a division by zero when the player is at the star's centre; the result is
    // then shorter than a unit vector.
    const double length = std::max(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0);
    return std::array<double, 3>{d[0] / length, d[1] / length, d[2] / length};
}

// One label per body, ports included, in body order. The reserve leaves room for the ship labels
// that world_lists appends afterwards.
std::vector<screen::BodyLabel> body_labels(const Navigator& nav) {
    std::vector<screen::BodyLabel> out;
    out.reserve(nav.bodies.size() + nav.ships.size());
    for (const Body& b : nav.bodies) out.push_back({.name = b.name, .position = view_position(b.position)});
    return out;
}

// The player's mining machines standing in this system, each on the body it names.
void machine_effects(const Navigator& nav, const flight::Flight& player, std::vector<screen::SystemEffect>& out) {
    for (const orv_core::mining::Machine& m : player.mining) {
        // An empty result means the navigator has no place for this machine, and it is left out of
        // the list.
        const auto at = nav.machine_position({.system = m.system, .body = m.planet, .offset = m.offset});
        if (!at) continue;
        // Bodies are matched by name, and the first match lends its axes so the machine turns with
        // the ground it stands on. With no match it is still drawn, with identity axes.
        const auto body = std::ranges::find_if(nav.bodies, [&](const Body& b) { return b.name == m.planet; });
        out.push_back({.use_scale = false,
                       .scale_key = 0,
                       .position = view_position(*at),
                       .axes = body != nav.bodies.end() ? body->axes : screen::kIdentityAxes,
                       .model = m.code == kLargeMachineCode ? kLargeMachineModel : kMachineModel,
                       .timer = 0,
                       .size = 0});
    }
}

// The dust particles, which need the sine table for their orientation.
void dust_effects(const Navigator& nav, const model_viewer::ModelViewer* viewer,
                  const orv_core::model_math::SineTable* sine, std::vector<screen::SystemEffect>& out) {
    if (!sine) return;
    for (const orv_core::dust::Particle& p : nav.dust.particles) {
        screen::SystemEffect e{.use_scale = false,
                               .scale_key = 0,
                               .position = view_position(p.position),
                               .axes = screen::kIdentityAxes,
                               .model = p.model,
                               .timer = 0,
                               .size = 0};
        // Without a viewer, or without this model in it, the particle is still drawn, but with
        // use_scale off.
        if (viewer)
            if (const model_viewer::ViewerModel* model = viewer->find(p.model)) {
                // The sum is taken in 64 bits and held at 0 or above before it becomes unsigned. A
                // shift of -5 with a scale of 2 gives 0; cast directly, -3 would become
                // 4,294,967,293.
                e.use_scale = true;
                e.scale_key = static_cast<std::uint32_t>(std::max<std::int64_t>(std::int64_t{p.shift} + model->scale, 0));
            }
        const auto rows = p.orientation(*sine);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) e.axes[r][c] = static_cast<double>(rows[r][c]) * kOneOver2To31;
        out.push_back(e);
    }
}

// Combat targeting stays on only while the ships-in-range list can be used in the view it
// was switched on in; otherwise it goes off and takes its selected ship's lock with it.
void combat_targeting(RunState& state, Navigator& nav) {
    // Any open panel, pause, port service, tool or finished game counts as modal and rules combat
    // targeting out.
    const bool modal = state.prefs.open || state.paused || state.status_open || state.port_services ||
                       state.keys.tool_open() || state.game_over.has_value();
    // The label enhancement must be on, the player in flight, and no modal, map or navigation view
    // open. The result also drives the button below, which can be offered while targeting itself
    // is off.
    const bool allowed = state.config.enhancements.npc_labels && state.player.mode == flight::Mode::Flight && !modal &&
                         !keys::open_maps(state).any() && nav.view == navigation::View::Closed;
    keys::KeyState& own = state.keys;
    // Being allowed is not enough: the view must still be the one targeting was switched on in, so
    // changing the view turns it off even where it could be switched on again.
    if (own.combat_targeting && !(allowed && state.view.view == own.combat_targeting_view)) {
        own.combat_targeting = false;
        // The exchange empties the selection while keeping its old value for the comparisons. A
        // lock or autopilot target that has since moved to another ship does not match and stays.
        if (const auto selected = std::exchange(own.combat_selected, std::nullopt)) {
            if (nav.ship_lock == selected) nav.ship_lock.reset();
            if (nav.ship_target == selected) nav.ship_target.reset();
        }
    }
    // Written after the switch-off above, so the list flag shows this frame's state and not the
    // last one's.
    state.screen.npc_button = allowed ? 1 : 0;
    state.screen.npc_list = own.combat_targeting ? 1 : 0;
}

// Loads the name table on first use. The outer optional records that loading was tried and the
// inner one holds the table if it worked, so a missing cache, asset or unreadable table is
// remembered as no table and not tried again each frame. The returned pointer refers into the
// state and is null without a table.
const orv_core::names::Names* label_names(RunState& state) {
    if (!state.label_names) {
        state.label_names.emplace();
        if (state.cache)
            if (const auto bytes = state.cache->asset("base:text/names"))
                if (auto table = orv_core::names::Names::from_bytes(*bytes)) state.label_names->emplace(std::move(*table));
    }
    return *state.label_names ? &**state.label_names : nullptr;
}

// The combat view's readouts, then the camera eased toward the nearest of them. The
// camera's range and zoom are the two halves of the view's combat word.
void combat_view(RunState& state, const Navigator& nav, const Triple64& at) {
    // Cleared before the view is tested, so leaving the Combat view also removes its readouts.
    state.screen.readouts.clear();
    if (state.view.view != camera::ViewMode::Combat) return;
    std::optional<std::int32_t> nearest;
    for (const orv_core::npc::NpcShip& ship : nav.ships)
        if (auto r = combat_computer::readout(ship, at, kWorldScale)) {
            // Taking the ship's own range as the default lets the first readout set the minimum:
            // ranges 900, 400 and 700 leave 400. Ships without a readout do not count.
            nearest = std::min(nearest.value_or(r->range), r->range);
            state.screen.readouts.push_back(std::move(*r));
        }
    // The high half is the range and the low half the zoom, both signed: 0x00640010 unpacks to
    // range 100 and zoom 16. Going through an unsigned word keeps the shift free of sign bits.
    const auto word = static_cast<std::uint32_t>(state.view.combat_zoom);
    combat_computer::CombatCamera camera{.range = static_cast<std::int16_t>(word >> 16),
                                         .zoom = static_cast<std::int16_t>(word & 0xFFFF),
                                         .tilt = state.combat_tilt};
    // The DOS flight holds no zoom word of its own: the tilt input is 0.
    camera.step(nearest.has_value(), nearest.value_or(0), 0);
    // The zoom is masked to 16 bits before the halves are joined. Without the mask a zoom of -1
    // would widen to 0xFFFFFFFF and overwrite the range half.
    state.view.combat_zoom = static_cast<std::int32_t>((static_cast<std::uint32_t>(camera.zoom) & 0xFFFF) |
                                                       (static_cast<std::uint32_t>(camera.range) << 16));
    // The combat word has no room for the tilt, so it is carried to the next frame in a field of
    // its own.
    state.combat_tilt = camera.tilt;
}

void engine_noise(RunState& state) {
    // The engine level comes from the DOS flight's thrust words, so without that flight no level
    // is sent. The same holds while paused, outside flight mode or after the player's death.
    if (state.paused || state.player.mode != flight::Mode::Flight || state.player.death || !state.original) return;
    const auto& thrust = state.original->player.motion.thrust;
    std::int32_t level = 0;
    // The loudest axis sets the level, whatever its direction. Widening to 32 bits before abs
    // matters because -32,768 has no positive 16-bit counterpart.
    for (const std::int16_t t : thrust) level = std::max(level, std::abs(std::int32_t{t}));
    // A largest thrust of 1,545 plays at level 1,000.
    state.audio.engine_noise(level < kEngineHumFloor ? 1 : level - kEngineHumFloor);
}

// The lift scene while the player sits docked with a launch under way at the station, or
// with the lift view on.
void lift_scene(RunState& state, const Navigator& nav, std::uint32_t clock) {
    const bool launching = nav.sequence && nav.sequence->launching;
    // Resetting the lift here is what ends the scene once the player leaves the dock or the launch
    // and the lift view are both over.
    if (state.player.mode != flight::Mode::Docked || !(launching || state.keys.lift_view)) {
        state.screen.lift.reset();
        return;
    }
    // The navigator's own scene comes first, then the fixed fallback scene. If neither exists the
    // list stays empty, but the lift record is still set.
    std::vector<orv_core::lift::Object> objects;
    if (auto scene = nav.lift_scene())
        objects = std::move(scene->objects);
    else if (auto fallback = orv_core::lift::objects(42, 0))
        objects = std::move(*fallback);
    // Null when the docked index is empty or out of range; the lift then takes surface seed 0 and
    // is not treated as a surface port.
    const Body* station = valid(nav, nav.docked) ? &nav.bodies[*nav.docked] : nullptr;
    state.screen.lift = screen::Lift{.objects = std::move(objects),
                                     .clock = clock,
                                     .surface_seed = station ? station->words[4] : 0,
                                     .lift_full = false,
                                     .surface_port = station && station->kind == Kind::Starport};
}

// Text for the current target, with a locked ship ahead of the autopilot's body and that ahead of
// the locked body. target_projection and target_records use the same precedence, which keeps the
// text and the markers on one target; a change here belongs in all three.
std::optional<std::string> target_line(const Navigator& nav, const Triple64& at) {
    using orv_core::text::ascii_upper;
    if (const orv_core::npc::NpcShip* ship = nav.locked_ship())
        return orv_core::format("TARGET: {} {}", ascii_upper(ship->name),
                                ascii_upper(navigation::range_label(at, ship->position)));
    // Indexes the bodies without a check of its own, so callers must pass an index that valid has
    // accepted.
    const auto body_line = [&](const char* caption, std::size_t index) {
        const Body& b = nav.bodies[index];
        return orv_core::format("{}: {} {}", caption, ascii_upper(b.name),
                                ascii_upper(navigation::range_label(at, b.position)));
    };
    if (valid(nav, nav.target)) return body_line("AUTOPILOT", *nav.target);
    if (valid(nav, nav.locked)) return body_line("TARGET", *nav.locked);
    return std::nullopt;
}

// The target of the target line on the screen, only in flight: the locked ship, else the
// autopilot's body, else the locked body, projected with its radius.
std::optional<screen::TargetProjection> target_projection(const RunState& state, const Navigator& nav) {
    if (state.player.mode != flight::Mode::Flight) return std::nullopt;
    Triple64 position{};
    double radius = 0;
    auto kind = screen::TargetProjection::Kind::Ship;
    if (const orv_core::npc::NpcShip* ship = nav.locked_ship()) {
        position = ship->position;
        // The radius starts in position words, like the position, and is divided by kWorldScale at
        // the projection: 97,000 words become 10 view units.
        radius = static_cast<double>(ship->radius);
    } else if (const auto index = valid(nav, nav.target) ? nav.target : nav.locked; valid(nav, index)) {
        position = nav.bodies[*index].position;
        radius = static_cast<double>(nav.bodies[*index].radius);
        kind = screen::TargetProjection::Kind::Body;
    } else {
        return std::nullopt;
    }
    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    const auto p = screen::Screen::body_screen(state.player, state.view, viewer, view_position(position),
                                               radius / kWorldScale);
    // A target the camera cannot project leaves no record, unlike the target marker, which falls
    // back to a fixed place.
    if (!p) return std::nullopt;
    return screen::TargetProjection{.x = (*p)[0], .y = (*p)[1], .size = (*p)[2], .kind = kind};
}

// The target readout, the edge indicator and the target tunnel of the locked ship, else of
// the autopilot's body, else of the locked body (bodies only outside the Missile view).
void target_records(RunState& state, const Navigator& nav, const Triple64& at) {
    screen::Screen& screen = state.screen;
    // All three records are cleared first, so each early return below leaves the screen without
    // stale target graphics.
    screen.target_marker.reset();
    screen.edge_indicator.reset();
    screen.tunnels.reset();
    if (state.player.mode != flight::Mode::Flight) return;
    const screen::ViewRecord& view = state.view;
    const bool missile_view = view.view == camera::ViewMode::Missile;
    // The Missile view can be on without a missile record; observer and forward axis then stay the
    // player's.
    const bool missile_camera = missile_view && view.missile.has_value();

    Triple64 target{};
    bool ship = false;
    if (const orv_core::npc::NpcShip* locked = nav.locked_ship()) {
        target = locked->position;
        ship = true;
    } else if (missile_view) {
        return;
    } else if (const auto index = valid(nav, nav.target) ? nav.target : nav.locked; valid(nav, index)) {
        target = nav.bodies[*index].position;
    } else {
        return;
    }

    // Ranges are measured from the player unless the camera rides a missile. The missile's
    // position is in view units, so it is multiplied by kWorldScale to match the target's position
    // words: 2.5 becomes 24,250.
    Triple64 observer = at;
    if (ship && missile_camera)
        for (std::size_t i = 0; i < 3; ++i)
            observer[i] = orv_core::decimal::round_saturating<std::int64_t>(view.missile->position[i] * kWorldScale);
    const orv_core::laser::RangeWords words = orv_core::laser::range_words(observer, target);
    const TargetRange range = target_range(words);
    // The third row of the axes is the direction faced, taken from whichever of missile or ship is
    // the observer.
    const std::array<double, 3> forward = missile_camera ? view.missile->axes[2] : state.player.ship_axes()[2];
    const std::array<double, 3> d = difference(observer, target);
    // Only the sign is used, so neither vector needs unit length. With forward (0, 0, 1) and a
    // difference of (5, 0, -20) the result is -20, which puts the target behind.
    const double dot = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];

    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    const screen::Vec3 point = view_position(target);
    const auto projected = screen::Screen::body_projection(state.player, view, viewer, point);
    const std::uint8_t colour = !ship ? kBodyColour : missile_view ? kMissileShipColour : kShipColour;
    // Without a projection the marker goes to x 50, at y 60 for a ship and y 50 for a body.
    const auto [x, y] = projected.value_or(std::pair<std::int32_t, std::int32_t>{50, ship ? 60 : 50});
    // A target exactly abeam has a dot product of 0 and counts as behind. unprojected is set only
    // for a target in front that still has no screen point, so the two flags are never set
    // together.
    screen.target_marker = hud::TargetMarker{.x = x,
                                             .y = y,
                                             .range = range.value,
                                             .colour = colour,
                                             .in_au = range.long_range,
                                             .behind = dot <= 0,
                                             .unprojected = !projected && dot > 0};

    if (state.config.enhancements.edge_indicator)
        screen.edge_indicator =
            targeter::edge_indicator(true, screen::Screen::camera_point(state.player, view, viewer, point), colour);

    const bool tunnels_on = state.config.other[settings::kTargetingTunnels];
    const bool ship_tunnels_on = state.config.other[settings::kShipTunnels];
    // A ship's tunnel needs its own switch and the Missile view. A body's tunnel is ruled out in
    // the External and Combat views, and the Missile view has already returned for bodies.
    const bool wanted = ship ? ship_tunnels_on && missile_view
                             : view.view != camera::ViewMode::External && view.view != camera::ViewMode::Combat;
    const auto inside = [](std::int32_t v) { return v >= -kTunnelReach && v < kTunnelReach; };
    // Needs a real projection, since the marker's fallback place would draw a tunnel towards
    // nothing. The reach test drops points far off the screen.
    if (tunnels_on && wanted && projected && inside(x) && inside(y))
        screen.tunnels = screen::Tunnel{.x = x,
                                        .y = y,
                                        .half_size = tunnel_size(words.mantissa),
                                        .colour = colour};
}

// The world docked or landed at (a port's parent world), else the body whose frame the
// player is in (a port's parent world), else the system.
std::string location_name(const Navigator& nav, const std::string& system) {
    // With ports_only false a valid parent is used whatever the body's kind; with it true only a
    // port defers to its parent. As the current frame, a moon with a parent planet therefore keeps
    // its own name, while a port orbiting that moon gives the moon's.
    const auto world_of = [&](std::size_t index, bool ports_only) {
        const Body& b = nav.bodies[index];
        const bool up = !ports_only || navigation::is_port(b.kind);
        return up && valid(nav, b.parent) ? nav.bodies[*b.parent].name : b.name;
    };
    if (valid(nav, nav.docked)) return world_of(*nav.docked, false);
    if (nav.landed && valid(nav, nav.landed->index)) return world_of(nav.landed->index, false);
    if (valid(nav, nav.frame)) return world_of(*nav.frame, true);
    return system;
}

// The light's shades: the star-shade table of the first star's class (the low three bits
// of its class byte), else the model front's default shades.
orv_core::model_lighting::ShadeTable light_shades(const Navigator& nav, const model_viewer::ModelViewer& viewer) {
    const auto star = std::ranges::find_if(nav.bodies, [](const Body& b) { return b.kind == Kind::Star; });
    if (star == nav.bodies.end()) return viewer.default_shades;
    // A class byte of 0x1D gives class 5. The size test covers a shade list with fewer than eight
    // tables.
    const std::size_t star_class = star->flags & kStarClassBits;
    return star_class < viewer.star_shades.size() ? viewer.star_shades[star_class] : viewer.default_shades;
}

void world_hud_and_console(RunState& state, const Navigator& nav) {
    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    // Either a body or a ship as target counts as autopilot; the HUD and the console share this
    // one value.
    const bool autopilot = nav.target.has_value() || nav.ship_target.has_value();

    WorldHud hud{.set_speed = std::nullopt, .speed = std::nullopt, .altitude = std::nullopt, .autopilot = autopilot};
    // In the DOS flight, "Set:" is the speed the player has set and "Act:" the speed word,
    // both in velocity words.
    if (state.original) {
        hud.set_speed = state.original->player.set_speed;
        // The speed word is unsigned, so it is capped at 2,147,483,647 before the cast to keep a
        // large speed from turning negative.
        hud.speed = static_cast<std::int32_t>(
            std::min<std::uint32_t>(state.original->speed_word, std::numeric_limits<std::int32_t>::max()));
    }
    // A landing takes precedence over a docking as the ground the player stands on.
    const std::optional<std::size_t> ground = nav.landed ? std::optional(nav.landed->index) : nav.docked;
    if (nav.landed_view() && valid(nav, ground) && nav.bodies[*ground].kind == Kind::Starport)
        hud.altitude = 0;
    else if (nav.altitude != std::numeric_limits<std::int32_t>::max())
        hud.altitude = std::max(nav.altitude, 0) / 1'000;
    state.screen.player_hud = player_hud(state.screen.player_hud, state.player, state.view, hud);

    // The value that stands for no altitude also exceeds kHighAltitude, so the high bit is set
    // when no world gives an altitude.
    WorldConsole world{.indicator_bits = static_cast<std::uint16_t>((nav.jump_possible() ? kJumpPossibleBit : 0) |
                                                                    (nav.altitude >= kHighAltitude ? kHighAltitudeBit : 0)),
                       .mode_code = mode_code(nav),
                       .dos_flags = std::nullopt,
                       .autopilot = autopilot,
                       .missile_view = nav.missile_view.has_value(),
                       .jump_route = nav.destination.has_value() || nav.route_ready != 0,
                       .under_attack = nav.combat_mode()};
    // Engines off with the undercarriage up gives 3; engines running with it down gives 0, which
    // differs from the empty value used without the DOS flight.
    if (state.original)
        world.dos_flags = static_cast<std::uint8_t>(((state.original->player.flags & orv_core::player::kEnginesOff) != 0 ? 1 : 0) |
                                                    (state.original->gear_down ? 0 : 2));
    const ConsoleInputs inputs{.labels = state.view.labels,
                               .nav_targetter = state.keys.nav_targetter ? std::uint8_t{1} : std::uint8_t{0},
                               .combat_targetter = state.keys.combat_targetter ? std::uint8_t{1} : std::uint8_t{0}};
    state.screen.console_status = console_status(state.screen.console_status, state.player, viewer, inputs, world);
}

// The locked ship's condition for the target column, outside the Missile view, with its
// speed relative to the player's (the record's velocity in position words) while the
// relative speed enhancement is on.
void combat_target(RunState& state, const Navigator& nav) {
    // Reset before the tests, so losing the lock or entering the Missile view clears the column.
    state.screen.target_status.reset();
    if (state.view.view == camera::ViewMode::Missile) return;
    const orv_core::npc::NpcShip* ship = nav.locked_ship();
    if (!ship) return;
    const auto& v = state.player.velocity;
    // The player's velocity is in view units and the ship's in position words; scaling brings both
    // to the same unit before they are compared.
    const combat_computer::Vec3 player_velocity{v[0] * kWorldScale, v[1] * kWorldScale, v[2] * kWorldScale};
    // A ship with no shield capacity gets an empty shield value, which keeps it distinct from one
    // whose shields are down to 0 percent.
    state.screen.target_status =
        hud::TargetStatus{.hull = static_cast<std::int32_t>(std::min<std::uint32_t>(ship->hull_per_mille(), INT32_MAX)),
                          .shields = ship->damage.shields_max != 0
                                         ? std::optional(static_cast<std::int32_t>(ship->shield_percent()))
                                         : std::nullopt,
                          .shield_strength = ship->shield_strength,
                          .speed = combat_computer::relative_speed_line(state.config.enhancements.npc_speed,
                                                                        ship->velocity, player_velocity)};
}

}  // namespace

std::vector<screen::Disc> body_discs(const Navigator& nav) {
    std::vector<screen::Disc> out;
    out.reserve(nav.bodies.size());
    for (const Body& b : nav.bodies) {
        // Ports are skipped here and taken by body_stations with the same test reversed, so each
        // body ends up in exactly one of the two lists.
        if (navigation::is_port(b.kind)) continue;
        const std::array<double, 3> p{static_cast<double>(b.position[0]), static_cast<double>(b.position[1]),
                                      static_cast<double>(b.position[2])};
        // The direction runs from the origin of the position words to the body. A body exactly at
        // the origin gets a zero vector, because the floor of 1 prevents a division by zero.
        const double length = std::max(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0);
        const bool star = b.kind == Kind::Star;
        // While landed the disc uses the body's first radius, otherwise its second. The final
        // colour choice covers whatever is neither a star nor a planet.
        out.push_back({.position = view_position(b.position),
                       .radius = static_cast<double>(nav.landed ? b.radius : b.second_radius) / kWorldScale,
                       .sun_direction = {p[0] / length, p[1] / length, p[2] / length},
                       .axes = b.axes,
                       .model = screen::DiscModel{.index = b.model(), .surface_seed = b.words[4]},
                       .lit_colour = star ? std::uint8_t{17} : b.kind == Kind::Planet ? std::uint8_t{12} : std::uint8_t{10},
                       .dark_colour = star ? std::uint8_t{17} : b.kind == Kind::Planet ? std::uint8_t{4} : std::uint8_t{3},
                       .is_star = star});
    }
    return out;
}

std::vector<screen::SystemStation> body_stations(const Navigator& nav, std::uint32_t clock) {
    std::vector<screen::SystemStation> out;
    out.reserve(nav.bodies.size());
    // Counts by index because the door lookup takes the body's index in the navigator's full list,
    // not its place among the ports.
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        const Body& b = nav.bodies[i];
        if (!navigation::is_port(b.kind)) continue;
        out.push_back({.position = view_position(b.position),
                       .axes = b.axes,
                       .model = b.model(),
                       .clock = clock,
                       .surface_seed = b.words[4],
                       // No bay traffic reads as the word 0xFFFF.
                       .door = static_cast<std::int16_t>(static_cast<std::uint16_t>(nav.door(i))),
                       .spin = b.port_byte});
    }
    return out;
}

std::vector<scanner::Contact> body_contacts(const Navigator& nav, const model_viewer::ModelViewer* viewer) {
    std::vector<scanner::Contact> out;
    out.reserve(nav.bodies.size() + nav.ships.size());
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        const Body& b = nav.bodies[i];
        // Stays empty when there is no viewer, the model number lies beyond the statistics, or
        // that model has no entry; the contact is listed all the same.
        std::optional<std::uint16_t> mass;
        if (viewer && b.model() < viewer->ship_stats.size() && viewer->ship_stats[b.model()])
            mass = static_cast<std::uint16_t>(viewer->ship_stats[b.model()]->mass);
        // No body is skipped, so a contact's place in this list equals its body index. world_lists
        // relies on appending ships only afterwards to keep that so.
        out.push_back({.position = b.position,
                       .frame = b.parent,
                       .body = i,
                       .starport = b.kind == Kind::Starport,
                       .mass = mass});
    }
    return out;
}

// Scales mantissa and exponent to a whole readout, with separate factors below exponent 30 and
// from 30 up. Mantissa 32,768 with exponent 10 gives 32,768 x 53,712 >> 19 = 3,357; with exponent
// 30 it gives 32,768 x 60,244 >> 23 = 235, flagged long range.
TargetRange target_range(orv_core::laser::RangeWords words) {
    const std::int32_t e = words.exponent;
    const bool long_range = e >= 30;
    const std::uint64_t product = std::uint64_t{words.mantissa} * (long_range ? 60'244u : 53'712u);
    // The shift turns negative only from exponent 54. The product fits 32 bits, so a left shift of
    // up to 31 stays within 64 bits, and larger ones go straight to the maximum. A right shift of
    // 32 or more, from exponent -3 down, leaves 0.
    const std::int32_t shift = (long_range ? 53 : 29) - e;
    std::uint64_t value = 0;
    if (shift < 0)
        value = shift <= -32 ? std::numeric_limits<std::uint64_t>::max() : product << -shift;
    else if (shift < 32)
        value = product >> shift;
    // The cap keeps huge ranges at 2,147,483,647 instead of letting the cast wrap them.
    return {.value = static_cast<std::int32_t>(std::min<std::uint64_t>(value, INT32_MAX)), .long_range = long_range};
}

std::int32_t tunnel_size(std::uint16_t mantissa) {
    // Bits 5 to 10 of the negated mantissa give a half size from 64 to 127. Mantissa 32 gives 127,
    // 64 gives 126 and 2,048 is back at 64, so the tunnel grows as the range closes and then
    // starts over, repeating every 2,048.
    const std::uint32_t negated = 0u - std::uint32_t{mantissa};
    return 64 + static_cast<std::int32_t>((negated >> 5) & 63);
}

// The order of the tests is the rule: the new-game pad, then a landing's state, a takeoff's code,
// a sequence's stage, and last the autopilot. The pad code needs the other three absent, so it
// gives way as soon as the player starts to leave.
std::uint8_t mode_code(const Navigator& nav) {
    const bool on_start_pad = nav.new_game && valid(nav, nav.docked) && nav.bodies[*nav.docked].kind == Kind::Starport &&
                              !nav.takeoff && !nav.sequence && !nav.landed;
    if (on_start_pad) return kNewGamePadCode;
    if (nav.landed) return nav.landed->state;
    if (nav.takeoff) return *nav.takeoff;
    if (nav.sequence) return nav.sequence->stages.stage;
    return nav.target || nav.ship_target ? kAutopilotCode : 0;
}

void write_scan_trace(const Navigator& nav, std::ostream& out) {
    // The lines are gathered into one string and written in a single piece, then flushed so the
    // trace is complete after each call. Type and flags are in hexadecimal.
    std::string text;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        const Body& b = nav.bodies[i];
        text += orv_core::format("body {} kind={} type={:x} flags={:x} model={} parent={}\n", i,
                                 navigation::kind_name(b.kind), b.object_type, b.flags, b.model(),
                                 debug_index(b.parent));
    }
    out << text << std::flush;
}

void world_lists(RunState& state, std::ostream* scan_trace) {
    // The navigator must exist, as it is dereferenced without a test; lists_without_world covers
    // the frame that has none.
    Navigator& nav = *state.navigator;
    screen::Screen& screen = state.screen;
    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    // The observer position is worked out once, so the labels, readouts, target line and scanner
    // measure from the same point within a frame.
    const Triple64 at = ship_position(state.original ? &*state.original : nullptr, state.player);
    const std::uint32_t clock = time_word(nav.clock);

    // Names.
    if (nav.system_index < nav.entries.size()) screen.system_name = nav.entries[nav.system_index].name;
    store_passengers(state.player);
    const auto station = nav.station();
    screen.station_name = station ? station->first : std::string();

    // Light, bodies, ships and beams, effects, missiles.
    screen.light = light_direction(nav, state.player);
    // The shades are written into the model viewer itself, so they last until a later frame
    // replaces them.
    if (state.model_viewer) state.model_viewer->lighting.shades = light_shades(nav, *state.model_viewer);
    screen.discs = body_discs(nav);
    screen.stations = body_stations(nav, clock);
    screen.ships = system_ships(nav.ships);
    screen.beams = ship_beams(nav.ships);
    // system_effects is called twice, here without decoys and below without the effect table, so
    // the mining machines fall between the two. The order is effects, machines, decoys, dust.
    screen.effects = system_effects(&nav.effects, {}, viewer);
    machine_effects(nav, state.player, screen.effects);
    for (screen::SystemEffect& decoy : system_effects(nullptr, nav.decoys, viewer)) screen.effects.push_back(decoy);
    dust_effects(nav, viewer, state.sine ? &*state.sine : nullptr, screen.effects);
    screen.missiles.clear();
    for (const auto& [slot, record] : nav.missile_object_records()) {
        // The nine values are in row order, three per axis.
        const std::array<double, 9> a = record.axes();
        screen.missiles.push_back({.position = view_position(record.position),
                                   .axes = {{{a[0], a[1], a[2]}, {a[3], a[4], a[5]}, {a[6], a[7], a[8]}}},
                                   .model = record.model});
    }

    // Combat targeting, then the labels it decides between.
    combat_targeting(state, nav);
    // Both label lists are emptied but at most one is filled: combat labels take the place of the
    // ordinary ones while combat targeting is on, whatever the Labels switch says.
    screen.body_labels.clear();
    screen.combat_labels.clear();
    if (state.keys.combat_targeting) {
        screen.combat_labels = combat_computer::npc_labels(nav.ships, at, label_names(state), kWorldScale);
    } else if (state.view.labels) {
        screen.body_labels = body_labels(nav);
        for (screen::BodyLabel& label : ship_labels(nav.ships)) screen.body_labels.push_back(std::move(label));
    }

    combat_view(state, nav, at);
    engine_noise(state);
    lift_scene(state, nav, clock);
    // Runs after combat_targeting, which may just have dropped the ship lock; before it, the line
    // could name a ship no longer selected.
    screen.target_name = target_line(nav, at);
    screen.target_projection = target_projection(state, nav);

    // The scanner.
    if (scan_trace) write_scan_trace(nav, *scan_trace);
    std::vector<scanner::Contact> contacts = body_contacts(nav, viewer);
    for (scanner::Contact& c : ship_contacts(nav.ships, at, nav.frame)) contacts.push_back(c);
    // The scanner view is rebuilt below, so its zoom is saved first. With no earlier view it
    // starts at 0.
    const std::uint8_t zoom = screen.scanner ? screen.scanner->zoom : 0;
    screen.scanner = scanner::View{.position = at,
                                   .frame = nav.frame,
                                   .axes = state.player.ship_axes(),
                                   .contacts = std::move(contacts),
                                   .zoom = zoom,
                                   .heading = scanner::heading_word(state.player.yaw)};

    target_records(state, nav, at);
    // Falls back to the system name set at the top of this function, so it must come after that
    // step.
    screen.location = location_name(nav, screen.system_name);
    combat_target(state, nav);
}

// With a navigator the world's values are added. Without one the default world arguments apply and
// both targetter inputs are 0 whatever the key state holds. In both cases the previous records are
// passed in as the kept values for the new ones.
void hud_and_console(RunState& state) {
    if (state.navigator) {
        world_hud_and_console(state, *state.navigator);
        return;
    }
    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    const ConsoleInputs inputs{.labels = state.view.labels, .nav_targetter = 0, .combat_targetter = 0};
    state.screen.console_status = console_status(state.screen.console_status, state.player, viewer, inputs);
    state.screen.player_hud = player_hud(state.screen.player_hud, state.player, state.view);
}

}  // namespace orvane::frame
