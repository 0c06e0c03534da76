// The combat computer, the player's tactical view of the ships in range: its camera that
// eases toward the nearest threat, the labels of the ships in range sorted nearest first
// (name, registration, distance), the two-column ships-in-range list that a click picks a
// target from, the readout of a tracked ship's condition, the relative speed line, and
// the 25x25 ships-in-range button icon, decoded from a PNG file of its name in the
// program's folder or else in the working folder (the data root when the launcher starts
// the game) when the user put one there, else from the picture the program carries. It
// reads the non-player ship records; the main loop collects the camera, the labels, the
// list and the readouts each frame and the screen draws them. The relative speed line is
// worked out here; with the "NPC relative speed" enhancement on, the screen draws it under
// the locked ship's hull and shield figures.
//
// Units: world positions are position units (1,000,000 to a kilometre), velocities
// position units per second (1,000 to a metre per second). A ship counts when it flies
// (not Docked, Launch, Jump, Dead or Escaped) and its model is 15..63.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/npc.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::names {
class Names;
}

namespace orvane::combat_computer {

using Triple64 = std::array<std::int64_t, 3>;
using Vec3 = std::array<double, 3>;

// The combat view's camera.
struct CombatCamera {
    std::int32_t range = 800;  // the wanted viewing distance, 300..800
    std::int32_t zoom = 800;   // the distance the view uses, eased toward `range`
    std::int32_t tilt = 0;     // eased tilt of the view

    // One frame: `range` from the wanted distance (800 while not active), `zoom` a quarter
    // of the way toward it, `tilt` halfway toward half the tilt input.
    void step(bool active, std::int32_t wanted, std::int16_t tilt_input);

    bool operator==(const CombatCamera&) const = default;
};

// The label of a ship in range.
struct CombatLabel {
    std::string name{};
    std::string registration{};
    Vec3 position{};           // the ship's position over the caller's scale
    std::uint32_t id = 0;
    std::int32_t range = 0;    // hundredths of a kilometre; the sort key
    std::uint8_t stance = 0;   // 0 hostile or attacking, 1 police, 2 any other
    bool operator==(const CombatLabel&) const = default;
};

// The label of a ship that counts and lies within 50,000,000 units; else none.
std::optional<CombatLabel> label(const orv_core::npc::NpcShip& ship, const Triple64& player,
                                 const orv_core::names::Names* names, double scale);
// The name generator's registration for the ship's seed, else "#" and the ship's id.
std::string registration(const orv_core::names::Names* names, const orv_core::npc::NpcShip& ship);
// The labels of every ship that has one, nearest first; equal ranges keep the ships' order.
std::vector<CombatLabel> npc_labels(std::span<const orv_core::npc::NpcShip> ships, const Triple64& player,
                                    const orv_core::names::Names* names, double scale);
// A list row's text: the name (at most 30 characters in rows 0..8, 12 in rows 9..17), a
// space and the distance "(12.3km)"; the name alone when that does not fit.
std::string row_label(const CombatLabel& label, std::size_t row);
// The list row 0..17 under a click among the first min(count, 18) rows: rows 0..8 the left
// column, 9..17 the right.
std::optional<std::size_t> npc_row(std::int32_t x, std::int32_t y, std::size_t count);
// Whether a click lies in the list's area (the 3D view).
bool npc_list_hit(std::int32_t x, std::int32_t y);
// Whether a click lies on the ships-in-range console button.
bool npc_button_hit(std::int32_t x, std::int32_t y);

// The condition of a ship in range, drawn as three lines under the ship.
struct Readout {
    std::string range_text;                 // "12.34km"
    std::string condition;                  // hull and shield percentages
    std::string name;                       // the ship's type name, else its name
    std::array<double, 3> position{};       // the player record's position units
    std::int32_t range = 0;                 // hundredths of a kilometre
    bool operator==(const Readout&) const = default;
};

// The readout of a ship that counts and lies within 2^33 units; else none.
std::optional<Readout> readout(const orv_core::npc::NpcShip& ship, const Triple64& player, double scale);
// "Speed: {n} m/s", n the distance of the two velocities in metres per second, rounded;
// none while not active.
std::optional<std::string> relative_speed_line(bool active, const Vec3& first, const Vec3& second);

struct NpcIcon {
    static constexpr std::uint32_t width = 25;
    static constexpr std::uint32_t height = 25;
    std::array<std::uint8_t, 25 * 25 * 4> pixels{};  // red, green, blue, alpha; rows top first
    bool operator==(const NpcIcon&) const = default;
};

// A 25x25 PNG as an icon; an RGB picture gets alpha 255. Refused: a header that does not
// read ("NPC icon PNG: {}"), another size ("The NPC targeting icon is not 25x25."), rows
// that do not decode ("NPC icon pixels: {}"), a grey picture ("NPC icon did not expand to
// RGB/RGBA.").
orv_core::Result<NpcIcon> decode_icon(std::span<const std::uint8_t> png);

// The first of these that reads and decodes: the file `name` in `program_folder` (when
// given), then `name` in the working folder; a file that cannot be read or does not
// decode is passed over silently. Otherwise the carried picture `builtin`, decoded, with
// its error when it does not decode.
orv_core::Result<NpcIcon> load_icon(std::string_view name, std::span<const std::uint8_t> builtin,
                                    const std::optional<std::filesystem::path>& program_folder);
// As above, the program folder being the running executable's, when it can be found.
orv_core::Result<NpcIcon> load_icon(std::string_view name, std::span<const std::uint8_t> builtin);

}  // namespace orvane::combat_computer
