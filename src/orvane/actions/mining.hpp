// MB4 mining machines: the mining key's action (load or recover a machine near the ship,
// or set one down with a survey of the ground where the ship has landed) and the rows of
// the mining equipment page. The machines stand in the record's `mining` list; the
// machines carried are codes in the loadout's ten mining slots.
#pragma once

#include "orv_core/world/physics.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/screen/status_pages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_content {
class AssetLookup;
}
namespace orv_core::market {
class Tables;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane {

// The DOS game's mining message table: ids 0xA200..0xA21D; empty for 0xA200 and any id
// outside the table.
std::string_view mining_text(std::uint16_t id);
// The page's label of a machine with `find`: the text of 0xA202 + find, empty above 27.
std::string_view find_label(std::uint8_t find);
// The commodity dug at `find`: 0 for finds 0..2, 18 for 3..5, 15 for 6 and 7, else 16.
std::uint16_t find_commodity(std::uint8_t find);

// A survey's result: the message id that names it, the kind of ground and what it holds.
struct Assessment {
    std::uint16_t message = 0;
    std::uint8_t find = 0;
    std::uint8_t reserve = 0;
    friend bool operator==(const Assessment&, const Assessment&) = default;
};

// The ground where a machine is set down: its surface temperature in kelvin, the body's
// model and surface word, the system's tech level (none: as 0). Steps `random` once (the
// XOR step), and once more (rotate-and-add) when the survey table decides.
Assessment assess(std::int16_t temperature, std::uint32_t body_model, std::uint16_t surface_word,
                  std::optional<std::uint32_t> tech_level, orv_core::RandomState& random);

// What the mining action needs from the trade and system queries: the hold's capacity and
// the tonnes in it (trade::capacity, trade::hold_of), the system's tech level, the market
// tables for the commodity names (none: the commodity's number is shown).
struct MiningContext {
    std::int32_t capacity = 0;
    std::int32_t in_hold = 0;
    std::optional<std::uint32_t> tech_level;
    const orv_core::market::Tables* tables = nullptr;
};

// The mining key with the ship at `ship` (DOS position units): loads or recovers the first
// machine within 1,000,000 units, else deploys one from the loadout on the body the ship
// has landed on (a port's parent standing for it). Returns the messages for the log.
std::vector<std::string> mining_action_with(navigation::Navigator& navigator, const MiningContext& context,
                                            flight::Flight& record, const orv_core::physics::Triple64& ship);

// The mining key over the live world: the hold's capacity and load (trade::capacity,
// trade::hold_of), the system's tech level and the cache's market tables ("cargo" names
// fall back to the commodity's number without them) make the context of
// `mining_action_with`.
std::vector<std::string> mining_action(navigation::Navigator& navigator, const orv_content::AssetLookup& cache,
                                       flight::Flight& record, const orv_core::physics::Triple64& ship);

// The mining page: the placed machines in list order, then the machines carried; 12 rows
// at most.
std::vector<screen::MiningRow> mining_rows(const flight::Flight& record);

}  // namespace orvane
