// The Play page's fixed data and the states of its two file rows, derived afresh each
// frame from the application record.
#pragma once

#include "orv_launcher/checks/report.hpp"
#include "orv_launcher/widgets/file_row.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv_launcher {

// Where a new game starts: the launcher setting `start` and the game's --start value.
struct StartLocation {
    std::uint8_t value;
    std::string_view name;
    std::string_view note;
};
inline constexpr std::array<StartLocation, 4> START_LOCATIONS = {{
    {0, "Gateway (Hope)", "The default start: a Rezez Id ADI on the pad at Dov Urevidiz, on Hope in the Gateway system."},
    {1, "Ross 154", "A Wasp on the pad of a starport in the Ross 154 system."},
    {2, "Sol (Mars)", "A Wasp on the pad of a starport on Mars, in the Sol system."},
    {3, "Dadu Dezavav", "Docked at Dadu Dezavav in the Vadiz system."},
}};

// The game row's status: the first rule that applies of checking, not checked yet (with
// or without a game folder), failed (the executable there under exactly its name, or not),
// shareware, verified. Looks at the file system only in the two cases that need it.
RowStatus game_row_status(bool checking, const std::optional<checks::Report>& report, const std::filesystem::path& game);

// The videos row's subtitle: none chosen, "{} AVI files found in {}" with the folder's last
// component, or none in that folder.
std::string videos_subtitle(const std::optional<std::filesystem::path>& folder, std::uint64_t avi_count);

}  // namespace orv_launcher
