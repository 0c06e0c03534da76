// Fitting and removing one item of equipment: the price, the checks of money, space and
// the hull's mountings, the loadout and the laser mounts changed, the money moved. The
// Upgrades screen and the mission scripts' cargo statements both come here; a refusal
// changes nothing and is answered as a message like a success.
#pragma once

#include "orv_core/world/equipment.hpp"
#include "orvane/combat/combat.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::outfitting {

inline constexpr std::size_t kMountings = 4;
inline constexpr std::size_t kPylons = 10;

// The facts of one operation.
struct FitContext {
    std::optional<std::size_t> mount;           // the mounting the player picked, 0..3
    std::optional<std::int32_t> upgrade_factor; // the Upgrades screen's price factor
    std::size_t gun_mounts = 4;                 // the hull's gun mountings (4 at most are used)
    std::size_t missile_pylons = 10;            // the hull's pylons (10 at most are used)
    std::int32_t free_capacity = 0;             // tonnes left for equipment
    bool scoop_mounting = true;
    bool drive_removable = true;
    friend bool operator==(const FitContext&, const FitContext&) = default;
};

// "Front Gun", "Rear Gun", "Top Turret", "Bottom Turret"; empty past 3.
std::string_view mount_name(std::size_t mount);

// The price factor of item `index`: the screen's factor for a combat item when present,
// else the tech level's (`equipment::tech_price_factor`).
std::uint32_t price_factor(std::size_t index, std::uint16_t tech_level, const FitContext& context);

// "Fitting {}." or a refusal. The combat record's laser mounts change, and its drive and
// missiles follow the loadout's on success.
std::string fit(std::size_t index, std::uint16_t tech_level, orv_core::equipment::Loadout& loadout,
                combat::Combat& combat, std::uint32_t& credits, const FitContext& context);
// "Removing {}." or a refusal; the refund caps the credits at 1,000,000,000.
std::string remove(std::size_t index, std::uint16_t tech_level, orv_core::equipment::Loadout& loadout,
                   combat::Combat& combat, std::uint32_t& credits, const FitContext& context);

// The mounting a laser goes to or comes from, or the refusal text.
std::variant<std::size_t, std::string> pick_mount(std::uint8_t code, const orv_core::equipment::Mounts& lasers,
                                                  const FitContext& context, bool remove);
// The mountings the player must choose from; none when no choice is needed.
std::optional<std::vector<std::size_t>> mount_choice(std::size_t index, const orv_core::equipment::Mounts& lasers,
                                                     const FitContext& context, bool remove);
// The mountings below `limit` (4 at most) holding `code` (0: empty), ascending.
std::vector<std::size_t> laser_mounts(const orv_core::equipment::Mounts& lasers, std::size_t limit,
                                      std::uint8_t code);

}  // namespace orvane::outfitting
