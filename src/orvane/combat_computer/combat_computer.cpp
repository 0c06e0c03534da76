/*
 * Turns a 25x25 PNG into a fixed RGBA array and chooses which picture to decode. Files a user may
 * have supplied are tried first and their faults passed over, so an error comes from the carried
 * picture alone.
 */
#include "orvane/combat_computer/combat_computer.hpp"

#include "orv_convert/media/png.hpp"
#include "orv_core/base/files.hpp"
#include "orvane/app/options.hpp"

#include <algorithm>

namespace orvane::combat_computer {

using orv_core::Error;
using orv_core::Result;

Result<NpcIcon> decode_icon(std::span<const std::uint8_t> png) {
    auto reader = orv_convert::PngReader::open(png);
    if (!reader) return Error{"NPC icon PNG: " + reader.error().text};
    // Checked before the pixels are decoded, because the copy below walks exactly 625 pixels into
    // a fixed array.
    if (reader->width() != NpcIcon::width || reader->height() != NpcIcon::height)
        return Error{"The NPC targeting icon is not 25x25."};
    auto rows = reader->pixels();
    if (!rows) return Error{"NPC icon pixels: " + rows.error().text};
    const std::uint8_t type = reader->colour_type();
    if (type != orv_convert::kPngColourRgb && type != orv_convert::kPngColourRgba)
        return Error{"NPC icon did not expand to RGB/RGBA."};

    const std::size_t samples = type == orv_convert::kPngColourRgba ? 4 : 3;
    NpcIcon icon;
    for (std::size_t p = 0; p < NpcIcon::width * NpcIcon::height; ++p) {
        const std::uint8_t* in = rows->data() + p * samples;
        // Input steps by 3 or 4 bytes, output by 4: pixel 26, row 1 column 1, of an RGB picture is
        // read at byte 78 and written at 104.
        std::copy_n(in, 3, icon.pixels.begin() + 4 * p);
        icon.pixels[4 * p + 3] = samples == 4 ? in[3] : 255;
    }
    return icon;
}

Result<NpcIcon> load_icon(std::string_view name, std::span<const std::uint8_t> builtin,
                          const std::optional<std::filesystem::path>& program_folder) {
    const std::filesystem::path file(name);
    std::optional<std::filesystem::path> candidates[] = {
        program_folder ? std::optional(*program_folder / file) : std::nullopt,
        file,
    };
    // The order sets the precedence: a file beside the program wins over one in the working
    // folder.
    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        const orv_core::files::ReadOutcome read = orv_core::files::read_regular(*candidate, orv_convert::kPngReadLimit);
        if (read.fault != orv_core::files::ReadFault::None) continue;
        auto icon = decode_icon(read.bytes);
        if (icon) return icon;
    }
    return decode_icon(builtin);
}

Result<NpcIcon> load_icon(std::string_view name, std::span<const std::uint8_t> builtin) {
    const auto executable = executable_path();
    // Left empty when the executable's path is unknown, which drops that candidate and starts the
    // search in the working folder.
    std::optional<std::filesystem::path> folder;
    if (executable) folder = executable->parent_path();
    return load_icon(name, builtin, folder);
}

}  // namespace orvane::combat_computer
