// The single questions that the game asks the mission scripts when it needs an answer (may
// the player do this, how much damage does this hit do, what multiplier do upgrades cost
// here, what does this contract's row show), and the lists it hands them from the live
// world (the places of the system, the objects present, the ships closing in on their
// targets). Each question is a run of its own: snapshot, hooks, engine call, leftover
// stored back; the texts it posts are dropped, its failures printed. Without the script
// image or a runtime each answers its fallback.
#pragma once

#include "orv_core/missions/journal_library.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/menu.hpp"
#include "orvane/scripts/views.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::scripts {

struct World;

// --- questions ---
// Whether the scripts let the player go on (global `global` raised with `value`); true
// when they cannot answer.
bool permits(World& world, const orv_core::script::Image* image, std::uint32_t global, std::int32_t value);
// The damage of a hit that the scripts leave (the amount handed to them at most
// 2,147,483,647; the answer at least 0); the amount itself when they cannot answer.
std::uint32_t damage(World& world, const orv_core::script::Image* image, std::int32_t victim, std::int32_t second,
                     std::uint32_t amount);
// The price multiplier of upgrades at a station of value `station`: 12 above 203, 11 above
// 178, 9 below 23, else 10; the scripts may change it through global 10.
std::uint32_t upgrade_multiplier(World& world, const orv_core::script::Image* image, std::uint16_t station);
// Globals 1, 2, 3 and 9 after global 8 was pulsed with the contract; none when the scripts
// cannot answer.
std::optional<std::array<std::int32_t, 4>> contract_row(World& world, const orv_core::script::Image* image,
                                                        std::int32_t contract);
// The menu entry a contract's row stands for: as when the scripts are handed an entry, the
// globals 1 to 3 are its words and the fourth value (global 9) its code.
orv_core::script::menu::Entry contract_entry(const std::array<std::int32_t, 4>& row);

// --- lists from the live world ---
// The ship views of a snapshot: the player's, then each ship before Dead with its distance
// class from `reference`.
std::vector<ShipView> ship_views(const flight::Flight& record, const navigation::Navigator& navigator,
                                 const std::array<std::int64_t, 3>& reference);
// One view per body, id 4096 + index.
std::vector<PlaceView> place_views(const navigation::Navigator& navigator);
// The ids of the stations and starports, in body order.
std::vector<std::int32_t> places(const navigation::Navigator& navigator);
// The ids of the ships before Dead and the tags of the script canisters.
std::set<std::int32_t> present(const navigation::Navigator& navigator);
// (journal index, name up to its first zero byte) of every journal with a period.
std::vector<std::pair<std::uint32_t, std::string>> journals(const orv_core::journal_library::Library& library);

// A ship that closed in on its target: it now attacks.
struct Approach {
    std::int32_t id = 0;     // the ship's script id
    std::int32_t value = 0;  // its seed
    std::uint8_t kind = 0;   // 1 when its target is the player
    friend bool operator==(const Approach&, const Approach&) = default;
};
// Each ship of behaviour 9 within distance class 9 of its target (the player or a ship)
// turns to attack it.
std::vector<Approach> approaches(navigation::Navigator& navigator, const std::array<std::int64_t, 3>& player);

// A menu entry standing for built-in offer `index` in menu slot `slot`.
inline constexpr std::int32_t kNativeTag = 0x4E415456;  // "NATV"
orv_core::script::menu::Entry native_entry(std::int32_t index, std::uint16_t slot);

}  // namespace orvane::scripts
