/*
 * Advances the live world by one frame in a fixed sequence of steps. The entry point runs station
 * traffic, the ships, the cargo scoop, dust and missiles, turning what they report into damage,
 * sounds and log messages, then handles docking and launch changes, ship systems, heat and the
 * player's lasers. The steps share the run state: the navigator's world, the player's record, the
 * optional DOS flight and a small record kept between frames. Order matters, because later steps
 * read the player mode, timers and DOS flight that earlier ones change. Most helpers tolerate a
 * missing navigator, model front or DOS flight.
 */
#include "orvane/frame/world_order.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/second_events.hpp"
#include "orvane/actions/death_actions.hpp"
#include "orvane/actions/mining.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/damage/damage.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/navigation/entries.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvane::frame {

namespace {

using navigation::Navigator;
using navigation::ShipEvent;
using navigation::Triple64;
using Triple32 = orv_core::physics::Triple32;

// The DOS engine's position unit per record unit.
constexpr double kRecordUnit = 9'700.0;
// The DOS velocity words in a record unit a second.
constexpr double kVelocityWord = flight::kVelocityWordsPerUnit;
// Stands in for the ship's mass in player_mass when no model statistics are at hand, so damage can
// still be worked out.
constexpr std::uint16_t kNoStatsMass = 25;
constexpr std::int64_t kNoModelRadius = 10'000;
// Time-acceleration shift of the dust and the missiles, by acceleration index.
constexpr std::array<std::int32_t, 5> kAccelShift{0, 3, 7, 10, 12};
// Written to the DOS flight's time rate by drop_to_normal_time, together with acceleration index
// 0.
constexpr std::uint32_t kNormalRate = 994;
// Below this speed word, or in a frame body flagged with bit 4, the attackers are given no
// velocity to match.
constexpr std::uint32_t kCombatSpeed = 40'000;
// Bit 4, value 16, of a body's flags. keep_combat_velocity tests it on the body the player's frame
// is tied to.
constexpr std::uint8_t kStillFrameFlag = 1u << 4;
// The traffic capture's camera distance behind the parked ship, in DOS units.
constexpr double kCaptureDistance = 2'000'000.0;
// The ship panel's captions show on the equipment and cargo pages.
constexpr std::uint8_t kEquipmentPage = 0;
// These numbers are the values of the status section key state that status_pages switches on, so
// they must match whatever sets that state.
constexpr std::uint8_t kProfilePage = 1;
constexpr std::uint8_t kCargoPage = 3;
constexpr std::uint8_t kRosterPage = 4;
constexpr std::uint8_t kContractsPage = 5;
constexpr std::uint8_t kMiningPage = 6;
constexpr std::string_view kDefaultCommander = "Tarquell";

// Sound events.
constexpr std::uint8_t kLaserSound = 4;
// Also a base number: ship_events adds 1 for an ECM of non-zero kind, so events 5 and 6 both
// belong to it.
constexpr std::uint8_t kEcmSound = 5;
constexpr std::uint8_t kMissileLaunchSound = 7;
constexpr std::uint8_t kShipExplodesSound = 10;
constexpr std::uint8_t kBoomSound = 11;
constexpr std::uint8_t kHullHitSound = 12;
constexpr std::uint8_t kShieldHitSound = 13;
constexpr std::uint8_t kSirenSound = 14;
constexpr std::uint8_t kLaunchSound = 15;
constexpr std::uint8_t kDoorSound = 18;
constexpr std::uint8_t kEngineSound = 20;
constexpr std::uint8_t kDockedSound = 21;

// Laser names by laser code.
struct LaserName {
    std::uint8_t code;
    std::string_view name;
};
// Names are matched on the whole code. Bits 3 to 6 of the same code give a small index, 1 for 136
// (136 >> 3 = 17, low four bits 1) up to 9 for 207. That index picks the variant of the laser
// sound, and for the player's own shots 1999 plus it is the number handed to the permit script.
constexpr std::array<LaserName, 8> kLaserNames{{
    {136, "1MW pulse laser"},
    {145, "5MW pulse laser"},
    {160, "1MW beam laser"},
    {169, "4MW beam laser"},
    {179, "20MW beam laser"},
    {188, "100MW beam laser"},
    {198, "30MW mining laser"},
    {207, "Videveze laser"},
}};

// The station traffic's stage texts that mark the ship reaching its bay.
constexpr std::string_view kBayArrival = "into the bay";

// Null without a model viewer. The pointer leads into the state's own optional, so use it at once
// and don't keep it across frames.
const model_viewer::ModelViewer* model_front(const RunState& state) {
    return state.model_viewer ? &*state.model_viewer : nullptr;
}
// Null without a DOS flight. Steps 8 and 13 of world_order reset that optional, so a pointer taken
// before them must not be used after them.
original_flight::OriginalFlight* dos_model(RunState& state) { return state.original ? &*state.original : nullptr; }

// The returned function holds the cache by reference, so the lookup has to outlive it. In
// world_order the lookup lives until the function returns, and the spawn calls get the function as
// a temporary.
orv_core::npc::SpecSource spec_source(const orv_content::AssetLookup& cache) {
    return [&cache](std::uint32_t model) { return ships::npc_spec(cache, model); };
}

// Empty both when the cache lacks the asset and when its bytes do not parse. stow_scooped then
// falls back to the plain word for cargo.
std::optional<orv_core::market::Tables> market_tables(const orv_content::AssetLookup& cache) {
    const auto bytes = cache.payload("base:market/tables");
    if (!bytes) return std::nullopt;
    auto tables = orv_core::market::Tables::from_bytes(*bytes);
    if (!tables) return std::nullopt;
    return std::move(*tables);
}

void add_warning(PendingLog& log, std::string text) {
    log.push({.text = std::move(text), .replace = false, .repeat = true, .kind = kWarningKind});
}

// The radius the ships and the scoop test the player with: none during a docking or
// launch sequence, else the model's radius (10,000 without one).
std::int64_t player_radius(const RunState& state) {
    // The sequence test comes before the model lookup, so a ship being docked or launched counts
    // as a point whatever its model's size.
    if (state.navigator && state.navigator->sequence) return 0;
    const auto* front = model_front(state);
    const auto radius = front ? front->model_radius(state.player.ship) : std::nullopt;
    return radius ? std::int64_t{*radius} : kNoModelRadius;
}

// Converts to a 64-bit position word without leaving the integer's range. NaN, the one value
// unequal to itself, becomes 0; infinities and huge values are clamped to bounds just inside the
// 64-bit limits, because casting a double outside them is undefined.
std::int64_t dos_word(double v) {
    if (!(v == v)) return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.2233720368547e18, 9.2233720368547e18));
}

// Caps the acceleration at 4, the last index of the five entries of kAccelShift. An acceleration
// of 7, for example, reads the shift 12 and not memory past the table.
std::uint8_t accel_index(const RunState& state) {
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(state.time_accel, 4));
}

// Who destroyed the ship when a mission script's damage did.
constexpr std::string_view kScriptDamager = "An explosion";

// The player ship's speed in position units a second.
double player_speed(const RunState& state) {
    // The pose comes from the DOS flight when there is one, with the player's record passed
    // alongside it. The speed is the plain length of that velocity vector.
    const orv_core::effects::Vector v = ship_pose(state.original ? &*state.original : nullptr, state.player).velocity;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Codes 0 and 1 only make a sound. Code 2 goes on to hull_destroyed, which returns at once if the
// ship is already dying, so several fatal hits in one frame end the ship once.
void play_hit_result(RunState& state, std::uint8_t code, std::string_view killer) {
    if (code == 0) state.audio.play(kShieldHitSound, 0);
    if (code == 1) state.audio.play(kHullHitSound, 0);
    if (code == 2) hull_destroyed(state, killer);
}

// A hit on the player that may strike a ship system, whose message is queued; the hit
// result's code (0 shields, 1 hull, 2 the hull gone).
std::uint8_t hit_with_systems(RunState& state, std::uint32_t amount) {
    // The result packs three bytes: bits 0 to 7 the hit code, bits 8 to 15 the kind of system
    // event with 255 for none, bits 16 to 23 the system's index. A result of 0x020301 reads as
    // code 1, event kind 3, index 2.
    const std::uint32_t result = state.player.take_damage_with_systems(amount, player_mass(state));
    const auto kind = static_cast<std::uint8_t>(result >> 8 & 0xFF);
    if (kind != 255) {
        const damage::SystemEvent system{.kind = static_cast<damage::SystemEventKind>(kind),
                                         .index = static_cast<std::uint8_t>(result >> 16 & 0xFF)};
        state.pending_log.add(system.message(), kShipKind);
    }
    return static_cast<std::uint8_t>(result & 0xFF);
}

// The attackers are handed the player's velocity to match while the ship is fast and its
// frame body is not flagged; otherwise nothing to match.
void keep_combat_velocity(original_flight::OriginalFlight& flight, const Navigator& nav) {
    // The index is checked against the list before the body is read. With no frame body, or an
    // index past the end, the frame counts as unflagged and the speed alone decides.
    const bool flagged =
        nav.frame && *nav.frame < nav.bodies.size() && (nav.bodies[*nav.frame].flags & kStillFrameFlag) != 0;
    orv_core::player::Player& ship = flight.player;
    ship.combat_velocity = flight.speed_word >= kCombatSpeed && !flagged ? ship.motion.velocity : Triple32{};
}

// --- 1. traffic ---

void traffic(RunState& state, const WorldContext& ctx, const orv_content::AssetLookup& cache) {
    // The port a launch started from is forgotten once the flight stage has dropped its own launch
    // port. The Launched case below sets both in the same frame, so the next frame's test finds
    // them in step.
    Navigator& nav = *state.navigator;
    if (!state.flight_stage.launch_port) nav.launched_from.reset();
    // The outcomes are handled in the order the navigator returns them. The sequence is looked at
    // after this tick, so the wording below follows the sequence as the tick left it.
    const auto outcomes = nav.tick_traffic(ctx.units, static_cast<double>(ctx.units) / kUnitsPerSecond);
    for (const navigation::TrafficOutcome& o : outcomes) {
        const std::string station = o.station < nav.bodies.size() ? nav.bodies[o.station].name : std::string{};
        switch (o.kind) {
        case navigation::TrafficOutcome::Kind::Stage: {
            // With no sequence left after the tick, the text is worded as docking. Only launching
            // stages are copied to the status line as well.
            const bool launching = nav.sequence && nav.sequence->launching;
            std::string text = orv_core::format("{}: {}.", launching ? "Launching" : "Docking", o.text);
            if (launching) state.status_line = text;
            if (o.text.find(kBayArrival) != std::string_view::npos) state.audio.play(kDoorSound, 0);
            // Pushed as replaceable, so one stage's text gives way to the next. Step 14 of
            // world_order withdraws the last of them once the ship is docked.
            state.pending_log.push({.text = std::move(text), .replace = true, .repeat = false, .kind = kTrafficKind});
            break;
        }
        case navigation::TrafficOutcome::Kind::Docked:
            // The change of mode drives the rest of the frame: the flight steps 3 to 7 are
            // skipped, step 8 drops the DOS flight and the axes, and step 14 sees the docking
            // edge.
            state.player.mode = flight::Mode::Docked;
            state.player.position = {0, 0, -60};
            state.player.velocity = {};
            state.player.docking_requested = false;
            state.dock.open(station::Screen::Services);
            state.audio.play(kDockedSound, 0);
            state.audio.stop_song();
            state.status_line = "Which service do you require?";
            state.autosave_requested = true;  // the end of the frame saves when the enhancement is on
            break;
        case navigation::TrafficOutcome::Kind::DoorOpened:
            state.status_line = orv_core::format("Launching: leaving {}.", station);
            state.pending_log.add(state.status_line, kLaunchKind);
            state.audio.play(kDoorSound, 0);
            break;
        case navigation::TrafficOutcome::Kind::Launched: {
            // If the mode was Docked until now, step 12 of the same frame sees the change and
            // completes the launch. Steps 3 to 7 already run this frame with the ship in flight,
            // provided their other conditions hold.
            state.player.mode = flight::Mode::Flight;
            state.player.system_flight = true;
            state.player.docking_requested = false;
            nav.launched_from = o.station;
            state.audio.play(kLaunchSound, 0);
            state.audio.play(kEngineSound, 0);
            state.pending_log.add(orv_core::format("Clear of {}.", station), kLaunchKind);
            // Taken after the mode change but before complete_launch runs, so the new traffic is
            // placed around the position the ship has at this point of the frame.
            const Triple64 at = ship_position(dos_model(state), state.player);
            nav.spawn_traffic(cache, spec_source(cache), at, state.player.ship_axes()[2]);
            state.flight_stage.launch_port = o.station;
            break;
        }
        }
    }
}

// --- 4. cargo scoop ---

void cargo_scoop(RunState& state, const orv_content::AssetLookup& cache, const Triple64& at, std::int64_t radius) {
    // The free space is worked out first and handed to the scoop, because stow_scooped does not
    // check it again. A hold over its capacity, say 23 used of 20, gives 0 and not a huge unsigned
    // number; the subtraction is done in 64 bits so that it cannot overflow.
    const station::NavigatorDockside dockside(*state.navigator);
    const std::int32_t capacity = trade::capacity(dockside, cache, state.player);
    const std::int32_t used = trade::hold_of(state.player, capacity).used;
    const auto free = static_cast<std::uint32_t>(std::max<std::int64_t>(std::int64_t{capacity} - used, 0));
    const std::uint32_t general = state.player.loadout.general;
    const orv_core::effects::ScoopProbe probe{.position = at,
                                              .forward = state.player.ship_axes()[2],
                                              .radius = static_cast<double>(radius),
                                              .tractor_beam = (general & 0x400u) != 0,
                                              .scoop_conversion = (general & 0x20000000u) != 0};
    // The navigator decides what is picked up and returns one commodity code per item. Counting
    // the items into the hold and logging them is left to stow_scooped.
    const auto codes = state.navigator->scoop(probe, free);
    stow_scooped(state, codes);
}

// --- 5. dust ---

void dust(RunState& state, const WorldContext& ctx, const Triple64& at) {
    // The player's velocity is turned from record units into DOS velocity words before the dust
    // sees it, going through dos_word so that a bad value cannot leave the integer's range. The
    // shift comes from the same acceleration table that is handed to the ships.
    Navigator& nav = *state.navigator;
    const auto& v = state.player.velocity;
    const orv_core::dust::Viewer viewer{
        .position = at,
        .velocity = {dos_word(v[0] * kVelocityWord), dos_word(v[1] * kVelocityWord), dos_word(v[2] * kVelocityWord)},
        .altitude = nav.altitude,
        .shift = kAccelShift[accel_index(state)],
        .enabled = state.config.other[settings::kSpaceDust],
        .free = !nav.sequence,
        .spawning = true};
    nav.tick_dust(viewer, ctx.step);
}

// --- 9. missile camera ---

// The camera on the player's missile in flight, for the Missile view: the missile's place
// and axes and its model's eye word; none without one.
std::optional<camera::MissileCamera> missile_eye(const RunState& state) {
    const orv_core::missile::Missile* missile = state.navigator ? state.navigator->viewed_missile() : nullptr;
    if (!missile) return std::nullopt;
    // The eye word packs two signed 16-bit offsets, forward in the low half and up in the high
    // half. A word of 0xFFF60014 gives forward 20 and up -10. Without model statistics both are 0
    // and the camera sits at the missile's own position.
    const auto stats = model_stats(model_front(state), missile->spec.model);
    const std::uint32_t eye = stats ? stats->placement : 0;
    // DOS units divided by 9,700 give the record units the camera works in, so 97,000 becomes 10.
    return camera::MissileCamera{.position = {static_cast<double>(missile->position[0]) / kRecordUnit,
                                              static_cast<double>(missile->position[1]) / kRecordUnit,
                                              static_cast<double>(missile->position[2]) / kRecordUnit},
                                 .axes = missile->axes,
                                 .forward = static_cast<std::int16_t>(eye & 0xFFFF),
                                 .up = static_cast<std::int16_t>(eye >> 16)};
}

// The missile's camera is refreshed whatever the view, so switching to the Missile view finds it
// ready. When that view is up and no missile is left, the view goes back to Front. It runs after
// the missile step, so a missile that ended this frame is noticed at once.
void missile_camera(RunState& state) {
    state.view.missile = missile_eye(state);
    if (state.view.view != camera::ViewMode::Missile || state.view.missile) return;
    state.view.view = camera::ViewMode::Front;
    state.status_line = "Missile view ended.";
}

// --- 11. status pages ---

// The data of the page shown, and the ship panel behind the pages: the hold's use of the
// free capacity, the cabins, the cash, the hull turning by the time the pages are open.
void status_pages(RunState& state, const WorldContext& ctx) {
    // The cache is read without a test here; status_and_readouts checks it before calling.
    const orv_content::CacheLookup cache(*state.cache);
    const flight::Flight& player = state.player;
    Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    screen::Screen& screen = state.screen;
    const std::uint8_t page = state.keys.status_section;
    // Only the page shown is filled. status_and_readouts has cleared all the pages just before, so
    // data from a page left behind does not linger, and an unknown section leaves them all empty.
    switch (page) {
    case kEquipmentPage:
        screen.equipment = equipment_status(cache, player, nav, model_front(state));
        // The key state's scroll is signed. A negative value is raised to 0 before the cast, which
        // would otherwise turn -1 into an enormous offset.
        screen.equipment->scroll = static_cast<std::size_t>(std::max(state.keys.equipment_scroll, 0));
        break;
    case kProfilePage:
        // The profile and allegiance come from the navigator, so without one the profile stays
        // cleared.
        if (nav) {
            screen.profile = nav->profile(kDefaultCommander);
            screen.allegiance = nav->allegiance;
        }
        break;
    case kCargoPage: screen.cargo_rows = cargo_inventory(cache, player.hold); break;
    case kRosterPage: screen.roster_rows = mission_roster(player.missions); break;
    case kContractsPage: screen.contract_rows = mission_contracts(player.missions, ctx.contract_text); break;
    case kMiningPage: screen.mining_rows = mining_rows(player); break;
    default: break;
    }

    // Stays 0 without a navigator, and the panel then shows a hold with no capacity.
    std::int32_t capacity = 0;
    if (nav) capacity = trade::capacity(station::NavigatorDockside(*nav), cache, player);
    WorldOrderState& own = state.world_order;
    // A zero, negative, NaN or infinite step is ignored, since one bad value added here would
    // spoil the running sum for as long as the pages stay open.
    if (ctx.step > 0 && std::isfinite(ctx.step)) own.status_seconds += ctx.step;
    // The seconds become a 16.16 fixed-point number, one second being 65,536, so 2.5 seconds give
    // 163,840. Saturating keeps a very long stay on the pages within 32 bits.
    const auto turn = orv_core::decimal::to_saturating<std::uint32_t>(own.status_seconds * 65'536.0);
    // Credits are unsigned in the player's record but signed on the panel, so they are capped at
    // 2,147,483,647 before the cast. Kind 1 goes with the equipment and cargo pages and 0 with the
    // others; status_and_readouts sets 2 while the pages are closed.
    screen.ship_panel = {
        .hold_used = trade::hold_of(player, capacity).used,
        .hold_capacity = capacity,
        .credits = static_cast<std::int32_t>(std::min<std::uint32_t>(player.credits, 2'147'483'647u)),
        .cabins_occupied = player.loadout.occupied_cabins,
        .cabins = player.loadout.cabins,
        .ship = player.ship,
        .animation = turn,
        .turn = turn,
        .gear = player.gear,
        .kind = static_cast<std::uint8_t>(page == kEquipmentPage || page == kCargoPage ? 1 : 0),
    };
}

// --- 16. ship systems ---

void ship_systems(RunState& state, const WorldContext& ctx) {
    // Runs docked as well as in flight. The refire countdown comes before the test for model
    // statistics, so the lasers recover even when the once-a-second rules cannot run.
    flight::Flight& player = state.player;
    // The refire countdown loses the frame's units; a frame of 65,536 units or more (time
    // acceleration) clears it, or a pulse laser would stay silent after its first shot.
    player.combat.refire = static_cast<std::uint16_t>(player.combat.refire > ctx.units ? player.combat.refire - ctx.units : 0);
    const auto stats = model_stats(model_front(state), player.ship);
    if (!stats) return;
    // The once-a-second rules run for every whole second the units complete.
    const std::uint64_t total = std::uint64_t{player.combat.pending_events} + ctx.units;
    // The units short of a whole second are carried to the next frame. If a second were 100 units,
    // 70 carried and 250 new ones would make 320: three seconds run now and 20 units stay. The sum
    // is taken in 64 bits so that it cannot wrap.
    player.combat.pending_events = static_cast<std::uint32_t>(total % orv_core::second_events::kSecond);
    const auto seconds = static_cast<std::uint32_t>(total / orv_core::second_events::kSecond);
    // Without a DOS flight the rules run as for normal mode with no thrust.
    const std::uint8_t mode = state.original ? state.original->player.mode : original_flight::kModeNormal;
    const orv_core::physics::Triple16 t =
        state.original ? state.original->player.motion.thrust : orv_core::physics::Triple16{};
    // Called even when no whole second has passed; the count of seconds, which may be 0, goes in
    // as an argument.
    const flight::PlayerEvents r = player.player_events(seconds, mode, *stats, flight::thrust_sum(t[0], t[1], t[2]));
    for (const damage::SystemEvent& e : r.events) state.pending_log.add(e.message(), kShipKind);
    if (r.fuel_warning) state.pending_log.add("WARNING: Internal Fuel Tank Empty.", kShipKind);
}

// --- 17. heat and the fuel scoop ---

constexpr std::uint32_t kHeatWarning = 32'768;
// This and kFuelScoop are single bits of the loadout's general equipment word.
constexpr std::uint32_t kHeatShielding = 0x40000000;
constexpr std::uint32_t kFuelScoop = 0x100000;
// In DOS units from the star's surface, not its centre. The test lets in distances strictly below
// it.
constexpr double kStarReach = 30'000'001.0;
// Seconds between two scoops: heat_and_scoop counts it down by the frame's units over units per
// second.
constexpr double kScoopPause = 3.000603621730382;

// The hull heat moved to `heat`: a warning each time it crosses 32,768, and the hull gone
// when it overflows.
void set_heat(RunState& state, std::uint64_t heat, std::uint64_t limit) {
    // The old side of the warning line is noted before the heat changes. Going from 32,700 to
    // 32,800 warns; going on to 33,000 does not. The limit is the caller's, 65,536 for air and
    // 2^32 for a star, and is tested on the 64-bit sum before it is cut to the 32-bit word, so an
    // overflow is seen. At the limit only the hull words change here; hull_destroyed is not
    // called.
    flight::Flight& player = state.player;
    const bool was_hot = player.hull_heat >= kHeatWarning;
    if (heat >= limit) {
        player.hull[0] = 0;
        player.hull[1] = std::max<std::uint16_t>(player.hull[1], 1);
    }
    player.hull_heat = static_cast<std::uint32_t>(std::min<std::uint64_t>(heat, 0xFFFFFFFFu));
    if (was_hot != (player.hull_heat >= kHeatWarning)) state.pending_log.add("You're going to die soon!", kShipKind);
}

// Compares distances to the surface, so a large star can win over a small one whose centre is
// nearer. The distance is negative inside the star's radius, an equal distance keeps the earlier
// body, and the caller's value is left alone when there is no star.
const navigation::Body* nearest_star(const Navigator& nav, const Triple64& at, double& surface) {
    const navigation::Body* found = nullptr;
    for (const navigation::Body& b : nav.bodies) {
        if (b.kind != navigation::Kind::Star) continue;
        const double d = navigation::distance(b.position, at) - static_cast<double>(b.radius);
        if (!found || d < surface) {
            found = &b;
            surface = d;
        }
    }
    return found;
}

void heat_and_scoop(RunState& state, const WorldContext& ctx, const orv_content::AssetLookup* cache) {
    flight::Flight& player = state.player;
    // Capped to 16 bits for the atmosphere's heat, so one long accelerated frame adds a bounded
    // amount.
    const std::uint64_t units = std::min<std::uint32_t>(ctx.units, 65'535);
    if (state.original) {
        const original_flight::Atmosphere air = state.original->take_atmosphere();
        if (air.entered) {
            // Heat shielding shifts three bits further, an eighth of the heat. A speed word of
            // 100,000 over 1,000 units makes 100,000,000, which adds 190 without shielding and 23
            // with it.
            const int shift = (player.loadout.general & kHeatShielding) != 0 ? 22 : 19;
            set_heat(state, std::uint64_t{player.hull_heat} + ((std::uint64_t{air.speed_word} * units) >> shift), 65'536);
        }
    }
    Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    const bool free = nav && !nav->sequence;
    const Triple64 at = ship_position(dos_model(state), player);
    double surface = 0;
    const navigation::Body* star = nav ? nearest_star(*nav, at, surface) : nullptr;
    // Heats the ship from the first star in body order within reach and then stops, so two stars
    // close together do not add up. It is skipped while landed and during a docking or launch
    // sequence.
    if (free && !nav->landed) {
        for (const navigation::Body& b : nav->bodies) {
            if (b.kind != navigation::Kind::Star) continue;
            if (navigation::distance(b.position, at) - static_cast<double>(b.radius) >= kStarReach) continue;
            const std::uint32_t type = b.model();
            if (type >= 137) {
                // Types 140 and up heat four times as fast as 137 to 139: a frame of 2,048 units
                // adds 8 against 2. Types below 137 add nothing, yet still end the search.
                const int shift = type >= 140 ? 8 : 10;
                set_heat(state, std::uint64_t{player.hull_heat} + (std::uint64_t{ctx.units} >> shift), 0x100000000ull);
            }
            break;
        }
    }
    // Counted down ahead of the tests, so the pause runs out even while the ship is away from a
    // star or has no scoop fitted.
    player.scoop_cooldown = std::max(player.scoop_cooldown - static_cast<double>(ctx.units) / kUnitsPerSecond, 0.0);
    if (player.scoop_cooldown > 0 || (player.loadout.general & kFuelScoop) == 0 || !free || !star || !cache) return;
    // A position inside the star's radius gives a negative distance, which wraps to a value near
    // 2^64 in the unsigned altitude. The lower bound keeps the first cast within the signed range.
    const auto altitude = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::max(surface, -9.2e18)));
    // The speed is taken in DOS velocity words either way: straight from the DOS flight, or from
    // the record's speed times the words per unit. It is clamped below before the cast to 32 bits.
    const double speed = state.original ? static_cast<double>(state.original->speed_word) : player.speed() * kVelocityWord;
    if (!damage::scoop_ready(altitude, static_cast<std::int32_t>(std::clamp(speed, -2147483648.0, 2147483647.0)), true))
        return;
    // When no hydrogen is taken the function leaves without starting the pause or logging, so the
    // next frame may try again.
    if (!player.scoop_hydrogen(nav->cargo_space(*cache, player.ship))) return;
    player.scoop_cooldown = kScoopPause;
    // Entry 19 of the hold is hydrogen. The length is tested first because the hold can be shorter
    // than that, in which case 0 is shown.
    const std::uint16_t hydrogen = player.hold.size() > 19 ? player.hold[19] : 0;
    state.pending_log.add(orv_core::format("Fuel Scoops Working: {}t Hydrogen in Hold.", hydrogen), kShipKind);
}

// --- 18. beam display ---

void beam_display(RunState& state, const WorldContext& ctx) {
    // Counts down before this frame's shot, as fire_lasers comes after it and sets the timer anew.
    // A shot out of the dark therefore shows its beam from the next frame, and holding the trigger
    // keeps renewing it. While the timer runs the beam is rebuilt each frame, so it follows the
    // ship, the view and the turret.
    WorldOrderState& own = state.world_order;
    own.beam_timer -= ctx.step;
    if (own.beam_timer <= 0) {
        own.beam_timer = 0;
        own.beam.reset();
        return;
    }
    // The azimuth sits in the low 16 bits and the elevation above it. fire_lasers packs the word
    // the same way, and the two must agree for the drawn beam to match the one that hits.
    const std::uint32_t turret = std::uint32_t{state.view.turret_azimuth} | std::uint32_t{state.view.turret_elevation} << 16;
    own.beam = combat::beam(state.player, model_stats(model_front(state), state.player.ship),
                            static_cast<std::uint8_t>(state.view.view), turret);
}

// --- 19. lasers: what a hit on a ship says ---

std::string ship_hit_text(const navigation::Attack& a, std::string_view name, bool wanted) {
    // Outcomes other than 0 and 1 count as a kill. A bounty takes precedence over the wanted
    // wording, so a paying kill does not mention that the player is wanted.
    std::string text;
    if (a.outcome == 0)
        text = orv_core::format("{}: shields absorb the hit{}.", name, wanted ? ". You are wanted" : "");
    else if (a.outcome == 1)
        text = orv_core::format("{}: hull damaged.{}", name, wanted ? " You are wanted." : "");
    else if (a.bounty > 0)
        text = orv_core::format("{} destroyed. Bounty {} CR.", name, a.bounty);
    else if (wanted)
        text = orv_core::format("{} destroyed. You are wanted for murder.", name);
    else
        text = orv_core::format("{} destroyed.", name);
    if (a.turned) text += " Police are responding.";
    return text;
}

// Relies on the order of the ship states: those before Dead are alive. fire_lasers uses the same
// test when it picks targets.
bool pirate_alive(const Navigator& nav) {
    return std::ranges::any_of(nav.ships, [](const orv_core::npc::NpcShip& s) {
        return s.role == orv_core::npc::Role::Pirate && s.state < orv_core::npc::State::Dead;
    });
}

void hit_ship(RunState& state, const WorldContext& ctx, std::uint32_t serial, std::uint32_t power,
              const Triple64& point) {
    Navigator& nav = *state.navigator;
    const orv_core::npc::NpcShip* ship = nav.lock_ship(serial);
    if (!ship) return;
    // The name, role and mass are copied before the damage is dealt, so nothing after
    // damage_ship_at reads through the old pointer.
    const std::string name = ship->name;
    const bool pirate = ship->role == orv_core::npc::Role::Pirate;
    const std::uint16_t mass = ship->damage.mass;
    // A mission script may change the amount. Ships are numbered for the scripts as their serial
    // plus 16, so serial 3 is asked about as 19, while ship_events asks about the player as 1.
    const std::uint32_t damage =
        ctx.scripts.damage ? ctx.scripts.damage(static_cast<std::int32_t>(serial + 16), 0, power) : power;
    const auto attack = nav.damage_ship_at(serial, damage, point);
    if (!attack) return;
    // Added with saturation, so a large bounty cannot wrap the credits round. It is 0 or more and
    // needs no test.
    state.player.credits = orv_core::fixed::saturating_add(state.player.credits, attack->bounty);
    state.pending_log.add(ship_hit_text(*attack, name, nav.legal.wanted), kShipKind);
    if (attack->score_step)
        state.pending_log.add("Message from Ostrel Federation of Pilots:\rRight on, Commander!", kShipKind);
    // Raised for any hit on a ship, before the outcome is looked at, so that a pirate's death
    // below can end the battle again within the same shot.
    state.audio.start_battle();
    if (attack->outcome == 0) state.audio.play(kShieldHitSound, 0);
    if (attack->outcome == 1) state.audio.play(kHullHitSound, 0);
    if (attack->outcome == 2) {
        state.audio.play(kShipExplodesSound, 0);
        if (mass >= 10) state.audio.play(kBoomSound, 0);
        // Queued in the frame's state with the contract it belonged to, for use after this step.
        state.world_order.destroyed.push_back({.serial = serial, .contract = attack->contract});
        // Ends the battle only when the ship just destroyed was a pirate and no other pirate
        // lives. Killing another kind of ship leaves it running.
        if (pirate && !pirate_alive(nav)) state.audio.end_battle();
    }
}

}  // namespace

// An exact match on the code; one that is not in the table is simply called a laser.
std::string_view laser_name(std::uint8_t code) {
    for (const LaserName& l : kLaserNames)
        if (l.code == code) return l.name;
    return "laser";
}

// The outside and combat views fire the front mount, as the Front view does. The Missile view has
// no mount, and a number that names no view falls out of the switch to the same empty answer.
std::optional<std::size_t> firing_mount(std::uint8_t view) {
    switch (static_cast<camera::ViewMode>(view)) {
    case camera::ViewMode::Front:
    case camera::ViewMode::External:
    case camera::ViewMode::Combat: return 0;
    case camera::ViewMode::Rear: return 1;
    case camera::ViewMode::TopTurret: return 2;
    case camera::ViewMode::BottomTurret: return 3;
    case camera::ViewMode::Missile: return std::nullopt;
    }
    return std::nullopt;
}

std::uint16_t player_mass(const RunState& state) {
    const auto stats = model_stats(model_front(state), state.player.ship);
    return stats ? static_cast<std::uint16_t>(stats->mass) : kNoStatsMass;
}

// The index in the run state and the rate inside the DOS flight describe the same thing and are
// changed together here; setting one alone would leave the two clocks at odds.
void drop_to_normal_time(RunState& state) {
    state.time_accel = 0;
    if (state.original) state.original->time_rate = kNormalRate;
}

// The market tables are loaded once for the whole batch, and not at all when nothing was scooped.
// They serve only to name the goods; the counting works without them.
void stow_scooped(RunState& state, std::span<const std::uint16_t> codes) {
    if (codes.empty()) return;
    std::optional<orv_core::market::Tables> tables;
    if (state.cache) tables = market_tables(orv_content::CacheLookup(*state.cache));
    for (const std::uint16_t code : codes) {
        std::vector<std::uint16_t>& hold = state.player.hold;
        flight::lengthen_hold(hold);
        // The hold is indexed by commodity code, so a code past its end grows it: code 70 needs 71
        // entries, the new ones starting at 0.
        if (code >= hold.size()) hold.resize(std::size_t{code} + 1, 0);
        // The count stops at 65,535, where one more would wrap it to 0. The item is still logged.
        if (hold[code] < 0xFFFF) ++hold[code];
        const auto name = tables ? tables->name(code) : std::nullopt;
        state.pending_log.add(orv_core::format("Scooping {} into Cargo Bay.", name ? *name : "cargo"), kCargoKind);
    }
}

void hull_destroyed(RunState& state, std::string_view killer) {
    // A ship already dying stays as it is, so the first killer named is the one announced. Without
    // a navigator the call does nothing.
    if (state.player.death || !state.navigator) return;
    // playership_destroyed works on this copy of the camera's inputs. Only the mode and the
    // external camera are written back to the view.
    camera::ViewInputs view = state.view.camera_inputs();
    const auto escaped = playership_destroyed(state.player, dos_model(state), *state.navigator, model_front(state),
                                              view, static_cast<std::uint32_t>(accel_index(state)));
    // A lost ship's external camera stands off at the explosion's distance.
    state.view.view = view.mode;
    state.view.external = view.external;
    announce_destruction(escaped, killer, state.audio, state.pending_log);
}

// Applies what the ships did during tick_ships, in the order it happened. A fatal shot does not
// stop the loop: later events still run, but a second destruction is turned away in
// hull_destroyed.
void ship_events(RunState& state, const WorldContext& ctx, std::span<const ShipEvent> events) {
    if (!state.navigator) return;
    Navigator& nav = *state.navigator;
    for (const ShipEvent& event : events) {
        if (const auto* shot = std::get_if<ShipEvent::Shot>(&event.value)) {
            // The scripts may alter the shot's damage, the player being number 1 to them. Without
            // a damage script the shot's own figure stands.
            const std::uint32_t damage = ctx.scripts.damage ? ctx.scripts.damage(1, 0, shot->damage) : shot->damage;
            const std::uint8_t code = hit_with_systems(state, damage);
            state.audio.play(kLaserSound, static_cast<std::uint8_t>(shot->laser_code >> 3 & 0x0F));
            play_hit_result(state, code, shot->name);
        } else if (const auto* hurt = std::get_if<ShipEvent::PlayerDamage>(&event.value)) {
            // A mission script's damage to the player. Nothing in the frame's order is said
            // to apply it: it is taken here as a hit like a laser's, without asking the
            // scripts again (the amount is theirs) and without a laser's sound.
            play_hit_result(state, hit_with_systems(state, hurt->amount), kScriptDamager);
        } else if (const auto* launch = std::get_if<ShipEvent::MissileLaunch>(&event.value)) {
            // The low four bits of the code count from model 4, so 0x23 gives model 7.
            const std::uint32_t model = 4u + (launch->code & 0x0Fu);
            const auto* front = model_front(state);
            const auto radius = front ? front->model_radius(model) : std::nullopt;
            const auto spec = missile::MissileField::spec(launch->code, model_stats(front, model), radius.value_or(0));
            // Without a specification for the missile the whole event is dropped, including its
            // sound and the warning.
            if (!spec) continue;
            nav.launch_npc_missile(*spec, launch->code, launch->owner, launch->target, launch->position, launch->axes,
                                   launch->pylon, launch->launcher_radius);
            state.audio.play(kMissileLaunchSound, 0);
            // Time acceleration is ended so that the player can react. The missile step comes
            // later in the same frame and so already includes this missile.
            if (state.time_accel > 0) drop_to_normal_time(state);
            add_warning(state.pending_log, "WARNING: Incoming Missile");
            state.audio.play(kSirenSound, 0);
        } else if (const auto* ecm = std::get_if<ShipEvent::Ecm>(&event.value)) {
            nav.ecm_with(ecm->kind != 0, state.config.enhancements.ecm_nn500);
            // Every non-zero kind is folded to 1, so the sound is event 5 or 6.
            state.audio.play(static_cast<std::uint8_t>(kEcmSound + std::min<std::uint8_t>(ecm->kind, 1)), 0);
        } else if (std::holds_alternative<ShipEvent::UnderAttack>(event.value)) {
            drop_to_normal_time(state);
            // The attackers do not see this at once: hand_player_context has already run this
            // frame and passes the velocity on the next time the ships are ticked.
            if (state.original) keep_combat_velocity(*state.original, nav);
            add_warning(state.pending_log, "WARNING: Ship is Under Attack");
            state.audio.attack_alert();
        }
    }
}

// Unlike a laser hit, a missile's hit on the player goes through take_damage, which gives no
// system event to report, and the damage script is not asked here.
void missile_events(RunState& state, std::span<const missile::MissileEvent> events) {
    if (!state.navigator) return;
    for (const missile::MissileEvent& event : events) {
        if (const auto* hit = std::get_if<missile::PlayerHit>(&event)) {
            const flight::HitResult r = state.player.take_damage(hit->damage, player_mass(state));
            play_hit_result(state, r.code, "A missile");
        } else if (const auto* ship = std::get_if<missile::ShipHit>(&event)) {
            // The ship is looked up again by its number, and may be gone by now; the messages then
            // show 0 per cent. The hull is kept in thousandths, so 455 is shown as 45.
            const orv_core::npc::NpcShip* target = state.navigator->find_ship(ship->target);
            std::string text;
            if (ship->outcome == 0)
                text = orv_core::format("{}: missile absorbed by shields ({}% left).", ship->name,
                                        target ? target->shield_percent() : 0u);
            else if (ship->outcome == 1)
                text = orv_core::format("{}: missile hit, hull {}%.", ship->name,
                                        target ? target->hull_per_mille() / 10 : 0u);
            else
                text = orv_core::format("{} destroyed by missile.", ship->name);
            state.pending_log.add(text, kShipKind);
        }
    }
}

// Fires the mount of the current view if it can, pays for the shot, then finds what it hits. It
// returns early when the trigger is up, the window has lost focus, the game is paused, a viewer or
// the port services are open, or the ship is dying, not in flight or in a docking or launch
// sequence.
void fire_lasers(RunState& state, const WorldContext& ctx) {
    flight::Flight& player = state.player;
    if (!ctx.fire_held || !ctx.focused || state.paused || ctx.viewer_open || state.port_services) return;
    if (player.mode != flight::Mode::Flight || player.death) return;
    if (state.navigator && (state.navigator->view != navigation::View::Closed || state.navigator->sequence)) return;
    const auto mount = firing_mount(static_cast<std::uint8_t>(state.view.view));
    if (!mount) return;
    const std::uint8_t code = player.combat.lasers[*mount];
    // Code 0 is an empty mount.
    if (code == 0) return;
    // The scripts are asked only about a shot the laser could make; a refusal is silent.
    if (player.combat.refire == 0 && player.combat.heat < kLaserHeatLimit && player.combat.energy > 0 &&
        state.navigator && ctx.scripts.permits &&
        !ctx.scripts.permits(5, static_cast<std::int32_t>(1999 + (code >> 3 & 0x0F))))
        return;
    // Read before the shot, since charge_shot needs the energy as it stood before firing along
    // with the shot's drain.
    const std::uint32_t charge = player.combat.energy;
    const auto fired = player.combat.fire(*mount, ctx.units);
    if (const auto* refusal = std::get_if<orv_core::laser::Refusal>(&fired)) {
        if (*refusal == orv_core::laser::Refusal::TooHot) state.pending_log.add("Lasers overheated.", kShipKind);
        // Refusals numbered above 2 are the energy ones. The remaining ones stay silent, which
        // keeps a held trigger from filling the log between shots.
        if (static_cast<std::uint8_t>(*refusal) > 2) state.pending_log.add("No energy for the lasers.", kShipKind);
        return;
    }
    const auto& shot = std::get<orv_core::laser::Shot>(fired);
    if (player.charge_shot(charge, shot.drain)) state.pending_log.add("WARNING: Internal Fuel Tank Empty.", kShipKind);
    // By this point the energy has been spent. Without a navigator there is nothing to hit, so the
    // shot ends here without a sound or a beam.
    if (!state.navigator) return;
    Navigator& nav = *state.navigator;
    const Triple64 at = ship_position(dos_model(state), player);
    std::optional<std::string> offence;
    // The navigator judges the shot before the hit is worked out, but the message is held back and
    // logged after the hit's own.
    if (const auto warning = nav.player_fired(at)) {
        offence = warning->notice.message;
        if (warning->extra) *offence += " Police are responding.";
    }
    state.audio.play(kLaserSound, static_cast<std::uint8_t>(code >> 3 & 0x0F));

    const std::uint32_t turret = std::uint32_t{state.view.turret_azimuth} | std::uint32_t{state.view.turret_elevation} << 16;
    const combat::Beam beam = combat::beam(player, model_stats(model_front(state), player.ship),
                                           static_cast<std::uint8_t>(state.view.view), turret);
    // The beam starts in record units, while the targets are in DOS units: an origin of 1.5
    // becomes 14,550. Rounding comes before the cast so that the result is the nearest unit and
    // not one cut towards zero.
    const Triple64 origin{dos_word(std::round(beam.origin[0] * kRecordUnit)),
                          dos_word(std::round(beam.origin[1] * kRecordUnit)),
                          dos_word(std::round(beam.origin[2] * kRecordUnit))};
    // Targets: the bodies by index, then the ships by serial above the bodies.
    std::vector<orv_core::laser::Target> targets;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i)
        targets.push_back({.id = i, .centre = nav.bodies[i].position, .half_size = nav.bodies[i].radius});
    // Ship identifiers start where the body indices end, so one number tells both apart. With 12
    // bodies, the ship of serial 5 is target 17, and a hit on 17 leads back to serial 5. Dead
    // ships are left out and cannot stop the beam.
    const std::uint64_t ship_base = nav.bodies.size();
    for (const orv_core::npc::NpcShip& s : nav.ships)
        if (s.state < orv_core::npc::State::Dead)
            targets.push_back({.id = ship_base + s.id, .centre = s.position, .half_size = s.radius});
    if (const auto hit = orv_core::laser::hit(origin, beam.axes[2], targets)) {
        if (hit->id >= ship_base) {
            hit_ship(state, ctx, static_cast<std::uint32_t>(hit->id - ship_base), shot.power, hit->point);
        } else {
            // A silent shot drops only this message; the sound of the hit still plays.
            if (!ctx.silent_shot)
                state.pending_log.add(orv_core::format("{} hit: {}.", nav.bodies[hit->id].name, laser_name(code)),
                                      kShipKind);
            state.audio.play(kHullHitSound, 0);
        }
    }
    // Set whether or not anything was hit, so a miss shows its beam too.
    state.world_order.beam_timer = kBeamSeconds;
    if (offence) {
        state.pending_log.add(*offence, kOffenceKind);
        // The text is moved into the saved offence, so it has to be logged first.
        state.world_order.last_offence = std::move(offence);
    }
}

// Fills the 28 bytes the ships read about the player, and so must run before tick_ships.
// Little-endian words: the acceleration shift at byte 0, the three velocity parts at 4, 8 and 12,
// and the combat velocity at 16, 20 and 24. Clearing first leaves both velocities at zero when
// there is no DOS flight.
void hand_player_context(RunState& state) {
    if (!state.navigator) return;
    std::array<std::uint8_t, 28>& bytes = state.navigator->player_context;
    bytes.fill(0);
    orv_core::le::set_u32(bytes, 0, static_cast<std::uint32_t>(kAccelShift[accel_index(state)]));
    if (!state.original) return;
    const orv_core::player::Player& ship = state.original->player;
    for (std::size_t k = 0; k < 3; ++k) {
        orv_core::le::set_u32(bytes, 4 + 4 * k, static_cast<std::uint32_t>(ship.motion.velocity[k]));
        orv_core::le::set_u32(bytes, 16 + 4 * k, static_cast<std::uint32_t>(ship.combat_velocity[k]));
    }
}

void select_cabin(RunState& state) {
    const auto stats = model_stats(model_front(state), state.player.ship);
    state.screen.select_cabin(state.player.ship, stats ? std::optional<std::int16_t>(stats->mass) : std::nullopt);
}

// Clears the pages first and refills at most one, so an earlier page's data cannot show through.
// Closing the pages also sets their clock to 0, and the ship on the panel starts its turn afresh
// when they open again.
void status_and_readouts(RunState& state, const WorldContext& ctx) {
    screen::Screen& screen = state.screen;
    screen.equipment.reset();
    screen.profile.reset();
    screen.cargo_rows.reset();
    screen.roster_rows.reset();
    screen.contract_rows.reset();
    screen.mining_rows.reset();
    screen.ship_panel.kind = 2;
    if (state.status_open && state.cache)
        status_pages(state, ctx);
    else
        state.world_order.status_seconds = 0;

    screen::ViewRecord& view = state.view;
    // Tells the view which of the two sources the speed came from.
    view.speed_of_flight_state = state.original.has_value();
    // A DOS speed word of 40,000 gives 3,882.8 and is shown as 3,883; without a DOS flight a
    // record speed of 100 gives 970. Both are rounded and held within 32 bits.
    view.speed = state.original
                     ? orv_core::decimal::round_saturating<std::int32_t>(state.original->speed_word * 97.0703125 / 1'000.0)
                     : orv_core::decimal::round_saturating<std::int32_t>(state.player.speed() * 9.7);
    view.controls.acceleration = state.time_accel;
    view.controls.paused = state.paused;
}

// Sets the scene for the traffic capture: fresh traffic around the station, or around the ship
// when there is none, and the player's view placed behind a parked ship.
void capture_traffic(RunState& state, const orv_content::AssetLookup& cache) {
    if (!state.navigator) return;
    Navigator& nav = *state.navigator;
    state.player.mode = flight::Mode::Flight;
    const auto station = nav.station();
    const Triple64 at = station ? station->second : ship_position(dos_model(state), state.player);
    nav.respawn_traffic(cache, spec_source(cache), at, state.player.ship_axes()[2]);
    frame_parked_ship(state);
    // Dropped last, because the ship's position above may come from it. With no DOS flight left,
    // step 8 of later frames does not clear the axes that frame_parked_ship has just set.
    state.original.reset();
}

// Takes the first docked ship in the list and returns false, changing nothing, when there is none.
// That ship is put on hold with both of its velocities zeroed, so that it stays in the picture.
bool frame_parked_ship(RunState& state) {
    if (!state.navigator) return false;
    Navigator& nav = *state.navigator;
    const auto parked = std::ranges::find_if(
        nav.ships, [](const orv_core::npc::NpcShip& s) { return s.state == orv_core::npc::State::Docked; });
    if (parked == nav.ships.end()) return false;
    parked->state = orv_core::npc::State::Hold;
    parked->velocity = {};
    parked->motion.velocity = {};
    flight::Vec3 eye{};
    flight::Vec3 target{};
    for (std::size_t k = 0; k < 3; ++k) {
        target[k] = static_cast<double>(parked->position[k]) / kRecordUnit;
        // The eye stands 2,000,000 DOS units back along the ship's forward axis, about 206 record
        // units for an axis of length one. The subtraction is done before the division, in
        // doubles.
        eye[k] = (static_cast<double>(parked->position[k]) - kCaptureDistance * parked->forward[k]) / kRecordUnit;
    }
    state.player.position = eye;
    state.player.velocity = {};
    state.player.axes = axes_looking_at(eye, target);
    nav.lock_ship(parked->id);
    return true;
}

// Runs as the last step, after fire_lasers, so the screen shows the energy and heat left by this
// frame's shot.
void combat_words(RunState& state) {
    const combat::Combat& c = state.player.combat;
    screen::Screen& screen = state.screen;
    screen.lasers = c.lasers;
    screen.energy = c.energy;
    screen.heat = c.heat;
    screen.drive = c.drive;
    screen.player_beam = state.world_order.beam;
}

orv_core::Result<void> world_order(RunState& state, const WorldContext& ctx) {
    // Read once at the start. A ship destroyed later in this frame still goes through the ship
    // systems below, and the effects-only frames begin with the next call; fire_lasers tests for
    // death itself.
    const bool dying = state.player.death.has_value();
    const double seconds = static_cast<double>(ctx.units) / kUnitsPerSecond;
    std::optional<orv_content::CacheLookup> lookup;
    // Built once for the frame, and empty without a cache. Steps 1, 3 to 7 and 13 then do not run.
    if (state.cache) lookup.emplace(*state.cache);

    // 1. Traffic.
    if (!dying && ctx.focused && !state.paused && !ctx.viewer_open && state.navigator && lookup)
        traffic(state, ctx, *lookup);

    // The effects table throws its sparks with the player's speed: they keep a velocity
    // only behind a fast ship.
    if (state.navigator) state.navigator->effects.speed = player_speed(state);

    // 2. Only the effects while the ship explodes; nothing more while paused, unfocused,
    // docked or with a viewer open.
    if (dying) {
        if (state.navigator) state.navigator->tick_effects(ctx.units, seconds);
    } else if (!state.paused && ctx.focused && state.player.mode == flight::Mode::Flight && !ctx.viewer_open &&
               state.navigator && lookup) {
        Navigator& nav = *state.navigator;
        // 3. Ships.
        const Triple64 at = ship_position(dos_model(state), state.player);
        // The position and radius are taken once, after traffic has moved the ship, and shared by
        // the ships, scoop, dust and missiles, so they all test the player at the same place.
        const std::int64_t radius = player_radius(state);
        hand_player_context(state);
        // The events are only collected here. They take effect in step 6, after the scoop and the
        // dust, so a fatal shot does not cut those steps short.
        const auto events = nav.tick_ships(ctx.units, seconds, at, radius);
        nav.spawn_police(*lookup, spec_source(*lookup), state.player.ship_axes());
        // 4. Cargo scoop.
        if (!nav.sequence && !nav.landed) cargo_scoop(state, *lookup, at, radius);
        // 5. Dust.
        dust(state, ctx, at);
        // 6. Ship events.
        ship_events(state, ctx, events);
        // 7. Missiles.
        const ShipPose pose = ship_pose(dos_model(state), state.player);
        // The velocity comes from a pose read after the ship events, while the position is still
        // the one the ships were given.
        const auto hits = nav.tick_missiles_at_with(at, pose.velocity, radius, state.config.enhancements.missile_launch,
                                                    seconds, state.config.enhancements.missile_swept);
        missile_events(state, hits);
    }

    // 8. The flight state goes once docked or without DOS axes.
    if (state.original && (state.player.mode == flight::Mode::Docked || !state.player.axes)) {
        // The DOS flight and the axes go together. Pointers from dos_model taken earlier in the
        // frame are dead after this, so later steps ask for a new one.
        state.original.reset();
        state.player.axes.reset();
    }
    // 9. Missile camera; 10. the cockpit picture; 11. the status pages and the readouts.
    missile_camera(state);
    select_cabin(state);
    status_and_readouts(state, ctx);

    // 12. Launch completion, on the frame the record leaves the station.
    const bool docked_now = state.player.mode == flight::Mode::Docked;
    // A failure returns from the whole step here. The docked flag is not yet updated then, so
    // another call would see the same launch edge and try again.
    if (state.world_order.docked_before && !docked_now && ctx.flight) ORV_TRY_VOID(complete_launch(state, *ctx.flight));

    // 13. The traffic capture's set-up, once.
    if (ctx.capture_traffic && !state.world_order.traffic_captured && state.navigator && lookup) {
        capture_traffic(state, *lookup);
        // Set even if no parked ship was found, so the set-up is not repeated on later frames.
        state.world_order.traffic_captured = true;
    }

    // 14. Docking edge: the replaceable message withdrawn, the docked console shown.
    const bool docked = state.player.mode == flight::Mode::Docked;
    // The mode is read anew for this test, since the capture in step 13 can switch it to Flight
    // after step 12 looked at it.
    if (docked && !state.world_order.docked_before) {
        state.pending_log.push({.text = {}, .replace = true, .repeat = false, .kind = 0});
        state.keys.lift_view = true;
    }
    // Updated after both edge tests, as steps 12 and 14 compare this frame's mode with the
    // previous one. Moving it up would hide the docking edge.
    state.world_order.docked_before = docked;

    // 15. The station videos.
    if (ctx.video_errors) docked::station_videos(state, ctx.step, ctx.new_input, *ctx.video_errors);

    // 16. Ship systems; 17. heat and the fuel scoop.
    if (!state.paused && ctx.focused && !dying) {
        ship_systems(state, ctx);
        // Heat and the fuel scoop need the ship in flight, whereas the ship systems above also run
        // while docked. The mode is tested here because traffic may have changed it this frame.
        if (state.player.mode == flight::Mode::Flight) heat_and_scoop(state, ctx, lookup ? &*lookup : nullptr);
    }
    // 18. Beam display, 19. lasers.
    beam_display(state, ctx);
    // Called unconditionally, since it makes its own checks for pause, focus, mode and death.
    fire_lasers(state, ctx);
    // 20. What the view draws of the weapons.
    combat_words(state);
    return {};
}

}  // namespace orvane::frame
