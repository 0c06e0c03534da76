// A docked station's commodity market: the rows the market page lists, buying and selling
// one commodity unit by unit with every stop and its message, the text of an amount of
// credits, the player's hold as the status pages take it, the free hold capacity, whether
// illegal goods are on sale here, and the police sting of a black market that is a trap.
// No state of its own: it reads the navigator through the dockside seam and the player's
// record, and a trade writes the station's market, the credits and the hold back.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/world/equipment.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/station/dockside.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane::trade {

inline constexpr std::size_t kHoldSlots = 38;

// One market row.
struct Listing {
    std::string name;
    std::size_t index = 0;   // commodity 0..32
    std::int32_t price = 0;  // tenths a tonne; negative: disposal costs money
    std::int32_t stock = 0;  // tonnes
    std::uint16_t tonnes = 0;  // held; 0 past the end of the hold list
    friend bool operator==(const Listing&, const Listing&) = default;
};

// The hold as the status pages show it.
struct Hold {
    std::array<std::uint16_t, kHoldSlots> slots{};
    std::int32_t capacity = 0;  // tonnes, as given
    std::int32_t used = 0;      // the sum of the whole hold list
    friend bool operator==(const Hold&, const Hold&) = default;
};

// What the police sting did.
struct Sting {
    std::string message;
    std::uint32_t fine = 0;       // the offence's own fine in whole credits; 0 when none was recorded
    std::uint32_t fine_owed = 0;  // the offence's fine in tenths + 5000, saturating
    bool had_fine = false;        // a fine was owed here before
    friend bool operator==(const Sting&, const Sting&) = default;
};

// The rows of station `station`'s market; the illegal goods only when `show_illegal`.
orv_core::Result<std::vector<Listing>> listing_with(station::Dockside& dockside, const orv_content::AssetLookup& cache,
                                                    std::size_t station, const flight::Flight& player,
                                                    bool show_illegal);

// Buys or sells `count` units (0 counts as 1) of commodity `index`: the message to show
// (a refusal is a message too), or "no such commodity", "no market tables" or the
// navigator's error with nothing changed.
orv_core::Result<std::string> trade(station::Dockside& dockside, const orv_content::AssetLookup& cache,
                                    flight::Flight& player, std::size_t station, std::size_t index, bool buy,
                                    std::uint32_t count);

// "1234.5", "-0.7", "0.0": sign, whole credits, a point, the tenth digit.
std::string credits(std::int32_t tenths);

Hold hold_of(const flight::Flight& player, std::int32_t capacity);

// The standard loadout the hull capacity already includes: a new game's first hull
// carries its start type's equipment, a bought hull only its built-in drive.
orv_core::equipment::Loadout baseline(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                                      const flight::Flight& player);

// The tonnes left for cargo and equipment, never below 0.
std::int32_t capacity(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                      const flight::Flight& player);

// The galactic average price (tenths) of commodity `index`; none without the tables.
std::optional<std::int32_t> galactic_average(std::span<const std::uint8_t> market_bytes, std::size_t index);

// Whether any of the 37 legality bytes marks an illegal good.
orv_core::Result<bool> illegal_available(const station::Dockside& dockside, const orv_content::AssetLookup& cache);

// Trading at a black market that is a police trap: the offence is recorded, and 5000
// tenths more are owed where `fine_here` reads them.
Sting police_sting(station::Dockside& dockside);

}  // namespace orvane::trade
