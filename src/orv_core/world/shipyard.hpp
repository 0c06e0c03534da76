// Shipyard stock and the ship-model lists: the hulls a station's shipyard offers, rolled
// from the model lists of its class, changed once a day, and offered in rows with a
// part-exchange allowance against the player's ship. The model lists also serve the
// spawning of non-player ships.
#pragma once

#include "orv_core/world/random_state.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::shipyard {

struct ModelRecord {
    std::string_view name;
    std::uint32_t model = 0;
    std::uint32_t price = 0;        // list price in tenths of a credit
    std::uint16_t trade_value = 0;  // part-exchange value: the list price / 1000
    std::uint16_t stat_a = 0;
    std::int32_t stat_b = 0;        // its low half (not below 0) goes into offer rows
    std::uint16_t stat_c = 0;
    std::uint16_t drive_word = 0;   // low byte: the hull's standard hyperdrive class
    bool stand_in = false;          // values chosen here, not known from the DOS game
};

inline constexpr std::uint32_t kFirstModel = 14;
inline constexpr std::uint32_t kLastModel = 71;
inline constexpr std::size_t kListCount = 19;
inline constexpr std::size_t kMaxHulls = 13;
inline constexpr std::uint32_t kSmallCraftList = 13;

// All 58 records, models 14 to 71 in order.
std::span<const ModelRecord> models();
// The record of a model 14..71; none outside.
std::optional<ModelRecord> model(std::uint32_t number);
// Ship-model list 0..18 (a shipyard of class k uses lists 2k and 2k + 1, and list 13 for
// small craft); empty above 18.
std::span<const std::uint8_t> model_list(std::size_t list);
// The part-exchange value of a hyperdrive class; 0 above 14.
std::uint32_t drive_value(std::uint32_t drive_class);

struct StockEntry {
    std::uint32_t model = 0;
    std::uint16_t word = 0;
    friend bool operator==(const StockEntry&, const StockEntry&) = default;
};
using Stock = std::vector<StockEntry>;  // at most 13 hulls

// The offer row of a hull.
struct Hull {
    std::string name;
    std::int64_t price = 0;  // list price less the allowance; may be negative
    std::uint32_t model = 0;
    std::uint32_t list_price = 0;
    std::uint32_t allowance = 0;
    std::uint16_t stat_b = 0;
    std::uint16_t stat_a = 0;
    std::uint16_t stat_c = 0;
    std::uint16_t word = 0;  // the stock word
    std::uint16_t drive_word = 0;
    friend bool operator==(const Hull&, const Hull&) = default;
};

// A new stock for a shipyard of `shipyard_class` (classes above 4 count as 4).
Stock stock(RandomState& state, std::uint32_t shipyard_class, std::uint32_t quarters, std::uint32_t rounds1,
            std::uint32_t rounds2, std::uint32_t craft);
// One day's change to a stock: a hull may leave and hulls may arrive.
void daily(Stock& stock, RandomState& state, std::uint32_t shipyard_class, std::uint32_t quarters,
           std::uint32_t chance1, std::uint32_t chance2, std::uint32_t craft);
// The offer row of `hull_model`, with the allowance for the player's ship; none when the
// hull has no record.
std::optional<Hull> row(std::uint32_t hull_model, std::uint32_t player_model, bool has_drive,
                        std::uint32_t drive_class, std::uint16_t stock_word);

}  // namespace orv_core::shipyard
