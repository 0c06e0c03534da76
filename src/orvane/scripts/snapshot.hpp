// The picture of the game that one mission-script run works on, and what the run leaves to
// be stored back. Before each run `Snapshot::take` copies what the scripts may read from the
// player's record and the navigator; the hooks answer every call from that copy; after the
// run `Hooks::finish` makes the leftover and `Leftover::store` writes it back: the legal
// record, the career, the mission reputation and the actions that wait for the world tick.
// A run therefore never changes the live world halfway.
#pragma once

#include "orv_core/npc/legal.hpp"
#include "orvane/scripts/action.hpp"
#include "orvane/scripts/views.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_content {
class AssetLookup;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::scripts {

struct Commerce;

inline constexpr std::size_t kPlayerValues = 21;
using PlayerValues = std::array<std::int32_t, kPlayerValues>;

// Slots of the player values that the snapshot fills.
inline constexpr std::size_t kCombatRating = 1;
inline constexpr std::size_t kReputation = 3;
inline constexpr std::size_t kPlaceId = 13;
inline constexpr std::size_t kLocation = 14;
inline constexpr std::size_t kCabins = 15;
inline constexpr std::size_t kOccupiedCabins = 16;

// Location codes (player value 14).
inline constexpr std::int32_t kLocationTransit = 4;
inline constexpr std::int32_t kLocationStation = 42;
inline constexpr std::int32_t kLocationDead = 44;
inline constexpr std::int32_t kLocationStarport = 48;

struct Snapshot {
    std::vector<ShipView> ships;    // the player's first
    std::vector<PlaceView> places;  // one per body, id 4096 + index
    orv_core::npc::Legal legal;
    double clock = 0;               // the navigation clock, seconds
    orv_core::npc::Career career;
    std::uint32_t system = 0;       // the current system's code; 0 without a current entry
    std::uint32_t next_serial = 1;
    std::uint32_t next_tag = kFirstTag;
    PlayerValues values{};
    std::uint32_t class_word = 0;   // the current system's class word >> 6
    std::int32_t capacity = 0;      // the player's cargo capacity, tonnes

    // Copies what the scripts may read. While the navigator's mission fixes are on it
    // keeps the navigator's script ship serial as the last serial handed out (raising it
    // to the live ships' and pending actions' serials), so that no run hands one out twice.
    static Snapshot take(const flight::Flight& record, navigation::Navigator& navigator,
                         const orv_content::AssetLookup& cache, const Commerce& commerce);

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

struct Leftover {
    std::vector<Action> actions;
    orv_core::npc::Legal legal;
    orv_core::npc::Career career;
    PlayerValues values{};

    // Writes the run's changes back: the legal record and the career (its combat rating
    // max(value 1, 0)), the mission reputation (value 3 held to -128..5), the actions
    // appended to the record's pending ones; while the mission fixes are on, the
    // navigator's script ship serial rises to the largest serial the actions took.
    void store(flight::Flight& record, navigation::Navigator& navigator) const;

    friend bool operator==(const Leftover&, const Leftover&) = default;
};

}  // namespace orvane::scripts
