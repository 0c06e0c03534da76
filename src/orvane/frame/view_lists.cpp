/*
 * Translates the live world into the lists and records that the screen, scanner, targeter, console
 * and HUD read. Two state tests decide which NPC ships enter a list: the drawn ships use the wider
 * one, so destroyed ships remain visible, and the other ship lists use the narrower. Positions for
 * the screen are scaled to view units, while scanner contacts keep the world's integer words. The
 * console and HUD builders start from a kept record and overwrite only what they are given anew.
 */
#include "orvane/frame/view_lists.hpp"

#include "orvane/flight/flight.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::frame {

using orv_core::npc::NpcShip;
using orv_core::npc::State;

// Dead and escaped ships pass this test, which lets system_ships list them with the destroyed flag
// set.
bool shown(const NpcShip& ship) {
    return ship.state != State::Docked && ship.state != State::Launch && ship.state != State::Jump;
}

// Beams, labels, contacts, picks and targets all use this test, so a ship leaves them together on
// death or escape, even while system_ships still lists it.
bool live(const NpcShip& ship) { return shown(ship) && ship.state != State::Dead && ship.state != State::Escaped; }

// Each word becomes a double before the division, which keeps the fraction of a view unit.
screen::Vec3 view_position(const std::array<std::int64_t, 3>& words) {
    return {static_cast<double>(words[0]) / kWorldScale, static_cast<double>(words[1]) / kWorldScale,
            static_cast<double>(words[2]) / kWorldScale};
}

std::vector<screen::SystemShip> system_ships(std::span<const NpcShip> ships) {
    std::vector<screen::SystemShip> out;
    out.reserve(ships.size());
    for (const NpcShip& ship : ships) {
        if (!shown(ship)) continue;
        out.push_back({.position = view_position(ship.position),
                       .axes = ship.axes(),
                       .model = ship.model,
                       .flash = ship.flash > 0.0,
                       .destroyed = ship.state == State::Dead || ship.state == State::Escaped});
    }
    return out;
}

std::vector<screen::ShipBeam> ship_beams(std::span<const NpcShip> ships) {
    std::vector<screen::ShipBeam> out;
    out.reserve(ships.size());
    for (const NpcShip& ship : ships) {
        // The shot test also guards the dereferences below; a live ship that is not firing gives
        // no beam.
        if (!live(ship) || !ship.shot) continue;
        out.push_back({.position = view_position(ship.position),
                       .axes = ship.axes(),
                       .model = ship.model,
                       .word = ship.shot->length,
                       .colour = ship.shot->code});
    }
    return out;
}

std::vector<screen::BodyLabel> ship_labels(std::span<const NpcShip> ships) {
    std::vector<screen::BodyLabel> out;
    out.reserve(ships.size());
    for (const NpcShip& ship : ships)
        if (live(ship)) out.push_back({.name = ship.name, .position = view_position(ship.position)});
    return out;
}

std::vector<scanner::Contact> ship_contacts(std::span<const NpcShip> ships, const std::array<std::int64_t, 3>& player,
                                            std::optional<std::size_t> frame_body) {
    std::vector<scanner::Contact> out;
    out.reserve(ships.size());
    for (const NpcShip& ship : ships) {
        if (!live(ship)) continue;
        std::optional<std::size_t> frame = frame_body;
        // Only pirates can lose the reference body, and only by distance; ships of other roles
        // keep it however far away they are.
        if (ship.role == orv_core::npc::Role::Pirate) {
            double squared = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                // The difference as the DOS engine takes it: 64-bit, wrapping, then a float.
                const auto d = static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint64_t>(ship.position[i]) -
                                                                             static_cast<std::uint64_t>(player[i])));
                squared += d * d;
            }
            // No root is taken, so the reach is compared in squared world words. A pirate exactly
            // at the limit keeps the frame.
            if (squared > kPirateFrameReach) frame.reset();
        }
        out.push_back(
            {.position = ship.position, .frame = frame, .body = std::nullopt, .starport = false, .mass = ship.damage.mass});
    }
    return out;
}

std::vector<screen::PickEntry> ship_picks(std::span<const NpcShip> ships, std::size_t body_count) {
    std::vector<screen::PickEntry> out;
    out.reserve(ships.size());
    for (std::size_t i = 0; i < ships.size(); ++i) {
        if (!live(ships[i])) continue;
        // The index is the ship's place in the full span, not in the result, so skipped ships
        // leave gaps. With 12 bodies and the second of three ships docked, the ids are 12 and 14.
        out.push_back({.id = body_count + i,
                       .position = view_position(ships[i].position),
                       .radius = static_cast<double>(ships[i].radius) / kWorldScale});
    }
    return out;
}

std::vector<targeter::Candidate> ship_targets(std::span<const NpcShip> ships, const flight::Flight& player,
                                              const screen::ViewRecord& view,
                                              const model_viewer::ModelViewer* viewer) {
    std::vector<targeter::Candidate> out;
    out.reserve(ships.size());
    for (const NpcShip& ship : ships) {
        if (!live(ship)) continue;
        // A ship without a projected point in this view is left out. The id is the ship's own,
        // unlike the index-based one in ship_picks.
        if (auto point = screen::Screen::body_projection(player, view, viewer, view_position(ship.position)))
            out.push_back({.id = ship.id, .x = point->first, .y = point->second});
    }
    return out;
}

// Occupied effect slots come first, in slot order, then the decoys. A null effects pointer gives
// the decoys alone.
std::vector<screen::SystemEffect> system_effects(const orv_core::effects::Effects* effects,
                                                 std::span<const orv_core::missile::Decoy> decoys,
                                                 const model_viewer::ModelViewer* viewer) {
    std::vector<screen::SystemEffect> out;
    out.reserve((effects ? orv_core::effects::kSlots : 0) + decoys.size());
    if (effects)
        for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i)
            if (const auto& effect = effects->slot(i))
                out.push_back(screen::SystemEffect::from_effect(viewer, *effect, kWorldScale));
    // The player's mining machines go here, where the live world is built.
    for (const orv_core::missile::Decoy& decoy : decoys) {
        out.push_back({.use_scale = false,
                       .scale_key = 0,
                       .position = view_position(decoy.position),
                       .axes = screen::kIdentityAxes,
                       .model = screen::kDecoyModel,
                       .timer = 0,
                       .size = 0});
    }
    // The space dust follows the decoys, where the live world is built.
    return out;
}

// Counts 49,700 units a second and offsets the count by half the 32-bit range: one second gives
// 2,147,483,648 + 49,700 = 2,147,533,348. No clock gives the bare offset.
std::uint32_t time_word(std::optional<double> clock_seconds) {
    std::uint64_t units = 0;
    if (clock_seconds) {
        const double product = *clock_seconds * 49'700.0;
        // The bound is 2^64. Converting a double that large to 64 bits is undefined in C++, so it
        // is capped before the cast.
        if (product >= 18'446'744'073'709'551'616.0)
            units = std::numeric_limits<std::uint64_t>::max();
        else if (product > 0)  // negative and NaN give 0
            units = static_cast<std::uint64_t>(product);
    }
    // Only the low 32 bits are kept, so the word comes round again after about 86,418 seconds.
    return static_cast<std::uint32_t>(units) + 0x8000'0000u;
}

// Scales a signed 16-bit angle to 3,600 steps a turn: 0x4000 gives 900 and 0xC000 gives -900.
// Elevation is negated after the shift, and the order matters because the shift rounds downwards:
// word 1 gives 0, but 0xFFFF gives -1.
std::pair<std::int32_t, std::int32_t> turret_angles(std::uint16_t azimuth, std::uint16_t elevation) {
    const auto angle = [](std::uint16_t word) {
        // An arithmetic shift of the signed product, as the DOS engine takes it.
        return (static_cast<std::int16_t>(word) * 3'600) >> 16;
    };
    return {angle(azimuth), -angle(elevation)};
}

// Starts from the kept status, so any field not written below carries over unchanged.
console::Status console_status(const console::Status& kept, const flight::Flight& player,
                               const model_viewer::ModelViewer* viewer, const ConsoleInputs& inputs,
                               const WorldConsole& world) {
    console::Status status = kept;
    status.equipment = player.loadout.general;
    status.jump_bits = world.indicator_bits;
    status.pylons = player.combat.missiles;
    // A hold of 32 entries or fewer has no entry 32 and reads as 0.
    status.hold_value = player.hold.size() > 32 ? player.hold[32] : 0;
    status.phase = world.mode_code;
    // Without the DOS flight only the Labels bit: the undercarriage shows as down.
    status.switches = static_cast<std::uint8_t>(world.dos_flags.value_or(0) | (inputs.labels ? 4 : 0));
    status.equipment_gate = world.autopilot ? 1 : 0;
    status.missile_view = world.missile_view ? 1 : 0;
    status.jump_gate = world.jump_route ? 1 : 0;
    // The fallback of 1 stands when there is no viewer, the ship number is past the table or its
    // entry is empty. The tests run in that order so that each protects the next access.
    std::uint8_t stats = 1;
    if (viewer && player.ship < viewer->ship_stats.size() && viewer->ship_stats[player.ship])
        stats = viewer->ship_stats[player.ship]->gun_mountings;
    status.mounts = static_cast<std::int8_t>(stats);
    status.hide_corner = inputs.nav_targetter != 0;
    status.hide_corner_off = inputs.combat_targetter != 0;
    status.button_state = world.under_attack ? 1 : 0;
    return status;
}

namespace {

// The record's speed (units a second) in velocity words.
std::int32_t speed_units(double speed) {
    // NaN has to be caught before the clamp, which would let it through to an undefined integer
    // cast. Infinite speeds end at the 32-bit limits.
    const double v = std::round(speed * flight::kVelocityWordsPerUnit);
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

hud::PlayerHud player_hud(const hud::PlayerHud& kept, const flight::Flight& player, const screen::ViewRecord& view,
                          const WorldHud& world) {
    hud::PlayerHud out = kept;
    out.set_speed = world.set_speed;
    out.altitude = world.altitude;
    // The kept record may still hold angles from an earlier turret view, so they are dropped
    // before the view is tested.
    out.turret.reset();
    if (view.view == camera::ViewMode::TopTurret || view.view == camera::ViewMode::BottomTurret)
        out.turret = turret_angles(view.turret_azimuth, view.turret_elevation);
    out.shields = {player.shields[0], player.shields[1]};
    out.hull = {player.hull[0], player.hull[1]};
    // A speed supplied by the world wins; otherwise the record's own speed is converted and
    // rounded.
    out.speed = world.speed ? *world.speed : speed_units(player.speed());
    out.show_hull = player.hull_display != 0;
    out.autopilot = world.autopilot;
    return out;
}

// Pairs each base's contract id with the cargo text of its mission, which mission_stage uses as
// the base's name. An id that matches no mission is left out, and the order of bases_in is kept.
std::vector<std::pair<std::uint32_t, std::string>> strike_base_names(const orv_core::missions::State& missions,
                                                                      std::uint32_t system) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const auto& [id, word] : missions.bases_in(system)) {
        const auto found = std::find_if(missions.missions.begin(), missions.missions.end(),
                                        [id = id](const orv_core::missions::Mission& m) { return m.id == id; });
        if (found != missions.missions.end()) out.emplace_back(id, found->cargo);
    }
    return out;
}

// The count is capped before it is narrowed to 16 bits; without the cap, 65,536 passengers would
// be stored as 0.
void store_passengers(flight::Flight& player) {
    player.loadout.occupied_cabins =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(player.missions.passengers_aboard(), 65'535));
}

// Empties what is drawn from a live world, so that nothing from an earlier frame stays on the
// screen when there is none.
void lists_without_world(screen::Screen& screen) {
    screen.light.reset();  // no star
    screen.discs.clear();
    screen.stations.clear();
    screen.ships.clear();
    screen.beams.clear();
    screen.effects.clear();
    screen.missiles.clear();
    screen.body_labels.clear();
    screen.combat_labels.clear();
    screen.readouts.clear();
    screen.lift.reset();
    screen.target_name.reset();
    screen.target_projection.reset();
    screen.target_marker.reset();
    screen.target_status.reset();
    screen.tunnels.reset();
    screen.edge_indicator.reset();
    // The scanner itself stays and loses only its contacts.
    if (screen.scanner) screen.scanner->contacts.clear();
}

}  // namespace orvane::frame
