// The view lists of a frame: the plain records that the flight view, its HUD, the scanner,
// picking and targeting read, built from the live world's ships, effects and decoys, and
// the console and HUD inputs from the player's record. Every list keeps its source's order
// and is rebuilt from scratch each frame. Positions in the live world are the DOS engine's
// position words; the view works in those words / 9,700.
//
// Two filters recur over the non-player ships: the shown ships (every ship not Docked,
// Launch or Jump; Dead and Escaped ships are drawn as their flash) and the live ships
// (shown, and neither Dead nor Escaped), which labels, contacts, beams, picking and
// targeting take.
#pragma once

#include "orv_core/missions/missions.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/console/console.hpp"
#include "orvane/hud/hud.hpp"
#include "orvane/scanner/scanner.hpp"
#include "orvane/screen/projection.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/screen/world_records.hpp"
#include "orvane/targeter/targeter.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::flight {
struct Flight;
}
namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::frame {

inline constexpr double kWorldScale = 9'700.0;
// 8,388,607 squared: a pirate farther than this from the player moves in no frame on the
// scanner.
inline constexpr double kPirateFrameReach = 70'368'727'400'449.0;

bool shown(const orv_core::npc::NpcShip& ship);
bool live(const orv_core::npc::NpcShip& ship);

screen::Vec3 view_position(const std::array<std::int64_t, 3>& words);

std::vector<screen::SystemShip> system_ships(std::span<const orv_core::npc::NpcShip> ships);
std::vector<screen::ShipBeam> ship_beams(std::span<const orv_core::npc::NpcShip> ships);
std::vector<screen::BodyLabel> ship_labels(std::span<const orv_core::npc::NpcShip> ships);
// The ships' scanner contacts: each in `frame_body` (the body whose frame the player is
// in) except a pirate beyond kPirateFrameReach of `player`; the ship's mass colours it.
std::vector<scanner::Contact> ship_contacts(std::span<const orv_core::npc::NpcShip> ships,
                                            const std::array<std::int64_t, 3>& player,
                                            std::optional<std::size_t> frame_body);
// Picking entries after `body_count` bodies: a ship's id is body_count + its index in the
// whole list, so ships left out still count.
std::vector<screen::PickEntry> ship_picks(std::span<const orv_core::npc::NpcShip> ships, std::size_t body_count);
// The live ships that project on the screen through the frame's camera, by their ids.
std::vector<targeter::Candidate> ship_targets(std::span<const orv_core::npc::NpcShip> ships,
                                              const flight::Flight& player, const screen::ViewRecord& view,
                                              const model_viewer::ModelViewer* viewer);
// The effect table's occupied slots in slot order, then one decoy cloud per decoy.
std::vector<screen::SystemEffect> system_effects(const orv_core::effects::Effects* effects,
                                                 std::span<const orv_core::missile::Decoy> decoys,
                                                 const model_viewer::ModelViewer* viewer);

// The stations' animation clock: the game clock x 49,700, saturated to 64 bits, low 32 bits
// plus 2^31 wrapping; 0x80000000 without a game clock.
std::uint32_t time_word(std::optional<double> clock_seconds);

// The HUD's two turret angles from the view's two signed turret words: each x 3,600 >> 16,
// the second negated.
std::pair<std::int32_t, std::int32_t> turret_angles(std::uint16_t azimuth, std::uint16_t elevation);

// What the console and HUD show of the player: the player's own words, the statistics
// byte of the player's model (1 without the model front or its entry) and the hold's slot
// 32 only when the hold has more than 32 slots; then the live world's part. Without a
// live world there are no indicator bits, mode code 0, no autopilot and no jump route,
// and the flags hold only the Labels bit (the undercarriage shows as down without the DOS
// flight).
struct ConsoleInputs {
    bool labels = false;  // the console's Labels switch
    std::uint8_t nav_targetter = 0;
    std::uint8_t combat_targetter = 0;
};
// What the navigator and the DOS flight add to the console inputs; its defaults are the
// frame without either.
struct WorldConsole {
    std::uint16_t indicator_bits = 0;  // 256 a jump is possible, 64 high above every world
    std::uint8_t mode_code = 0;
    // Bit 0 engines off, bit 1 undercarriage not down; none without the DOS flight.
    std::optional<std::uint8_t> dos_flags{};
    bool autopilot = false;
    bool missile_view = false;
    bool jump_route = false;
    bool under_attack = false;
};
console::Status console_status(const console::Status& kept, const flight::Flight& player,
                               const model_viewer::ModelViewer* viewer, const ConsoleInputs& inputs,
                               const WorldConsole& world = {});
// The same for the HUD. Its world values, speeds in velocity words: the set speed, the
// actual speed (else the record's), the altitude in metres.
struct WorldHud {
    std::optional<std::int32_t> set_speed{};
    std::optional<std::int32_t> speed{};
    std::optional<std::int32_t> altitude{};
    bool autopilot = false;
};
hud::PlayerHud player_hud(const hud::PlayerHud& kept, const flight::Flight& player, const screen::ViewRecord& view,
                          const WorldHud& world = {});

// The strike targets of the system `system` for the navigator's bases: for each pair that
// the missions' bases_in gives, the first mission of that id with its cargo text (the
// base's description); ids without a mission are passed over.
std::vector<std::pair<std::uint32_t, std::string>> strike_base_names(const orv_core::missions::State& missions,
                                                                      std::uint32_t system);

// The cabins the player's passengers fill, saturated to 16 bits, for the docked frame and
// the console.
void store_passengers(flight::Flight& player);

// The frame's world lists without a live world: every list empty, no light, no target
// records, the scanner without contacts. With a navigator the frame takes frame/world_lists
// instead.
void lists_without_world(screen::Screen& screen);

}  // namespace orvane::frame
