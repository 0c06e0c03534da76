// The combat computer's pictures: the 25x25 ships-in-range button icon, decoded from a PNG
// file beside the program when the user put one there, else from the picture the program
// carries; and the readout of a tracked ship that the flight view writes beside it. The
// combat computer's labels and camera, and the making of readouts, come with the player
// ship.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::combat_computer {

// The condition of a ship in range, drawn as three lines under the ship.
struct Readout {
    std::string range_text;                 // "12.34km"
    std::string condition;                  // hull and shield percentages
    std::string name;                       // the ship's type name, else its name
    std::array<double, 3> position{};       // the player record's position units
    std::int32_t range = 0;                 // hundredths of a kilometre
    bool operator==(const Readout&) const = default;
};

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
