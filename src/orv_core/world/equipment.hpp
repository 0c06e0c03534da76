// The equipment catalogue (66 items compiled into the program) and the loadout: what a
// ship carries apart from its gun mounts, as general bits, ten missile pylons, cabins,
// ten mining-machine slots, shield generators and the drive. Around them: the mass of a
// fit, the count and presence of an item, the free cargo capacity, the check of a loaded
// record, the mining-slot operations, the general item of a bit, and a station's
// outfitting rows. The gun mounts live in the player's record and are passed in.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::equipment {

enum class Kind : std::uint8_t { General, Cabin, Laser, Drive, ShieldGenerator, Missile, MiningMachine };

struct Item {
    std::string_view name;
    std::uint32_t price = 0;   // base price
    std::uint32_t resale = 0;  // base resale value
    std::uint32_t mass = 0;    // tonnes
    std::uint8_t code = 0;     // unique within its kind only
    std::uint8_t tech = 0;     // lowest tech level that offers it
    Kind kind = Kind::General;
    bool combat = false;       // may be priced with the caller's own factor

    friend bool operator==(const Item&, const Item&) = default;
};

inline constexpr std::size_t kItems = 66;
extern const std::array<Item, kItems> kTable;

// Four laser codes (0 = empty) from the player's record.
using Mounts = std::array<std::uint8_t, 4>;

// The bit of the general word that a general item with code c occupies: c XOR 16 (codes
// 16..29 use bits 0..13, codes 1..15 bits 17..31; bits 14, 15 and 16 belong to none).
constexpr std::uint32_t general_bit(std::uint8_t code) { return (code & 31u) ^ 16u; }

struct Loadout {
    std::uint32_t general = 0;
    std::array<std::uint8_t, 10> missiles{};  // pylons: 0 or a missile code
    std::uint8_t shield_generators = 0;
    std::uint16_t cabins = 0;
    std::uint16_t occupied_cabins = 0;
    std::uint8_t drive = 0;                  // 0 or a drive code
    std::array<std::uint8_t, 10> mining{};   // 0 or a mining machine code

    // Tonnes, saturating at 4,294,967,295. Cabins weigh a fixed 5 and shield generators 4.
    std::uint32_t mass(const Mounts& mounts) const;
    // Of the table row `index`; 0 and false for an index past the table.
    std::uint32_t count(std::size_t index, const Mounts& mounts) const;
    bool fitted(std::size_t index, const Mounts& mounts) const;
    // hull - mass + mass of the base loadout (what the hull figure already includes),
    // clamped to 0..2,147,483,647.
    std::int32_t capacity(std::int32_t hull, const Loadout& base, const Mounts& mounts) const;
    // Whether a loaded record holds only known codes and sound counts.
    bool validate() const;

    bool add_mining(std::uint8_t code);        // into the first empty slot; false when full
    std::optional<std::uint8_t> remove_mining();  // empties the last filled slot
    std::uint32_t mining_count() const;

    // JSON form: the seven keys in declaration order, `missiles` and `mining` arrays of
    // exactly ten; every key required, a repeated key refused, others skipped; an array
    // of the seven values is read too.
    void write_json(json::Writer& out) const;
    static Result<Loadout> read_json(json::Reader& in);

    friend bool operator==(const Loadout&, const Loadout&) = default;
};

// The first general row whose bit is `bit`; none for 14, 15, 16 and above 31.
std::optional<Item> general_for_bit(std::uint32_t bit);

// The price factor a station of this tech level asks: 12 above 203, 11 above 178, 9
// below 23, else 10.
constexpr std::uint32_t tech_price_factor(std::uint32_t tech_level) {
    return tech_level > 203 ? 12 : tech_level > 178 ? 11 : tech_level < 23 ? 9 : 10;
}

struct OutfittingRow {
    std::size_t index = 0;  // the table row
    std::uint32_t price = 0;
    std::uint32_t resale = 0;
    std::uint32_t mass = 0;
    bool fitted = false;

    friend bool operator==(const OutfittingRow&, const OutfittingRow&) = default;
};

// The rows a station of this tech level offers, in table order. A combat item is priced
// with `price_factor` when `price_switch` is 1; otherwise the factor comes from the tech
// level (12 above 203, 11 above 178, 9 below 23, else 10). Prices saturate.
std::vector<OutfittingRow> outfitting_with(std::uint16_t tech_level, const Loadout& loadout, const Mounts& mounts,
                                           std::int32_t price_switch, std::int32_t price_factor);

}  // namespace orv_core::equipment
