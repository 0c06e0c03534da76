/*
 * Holds the fixed start rows and turns a row into the two equipment records of a new commander. A
 * caller first gets a copy of a row by start type, then builds the combat state and the loadout
 * from that copy. Both take the drive and the missiles from the same fields, so the two records
 * agree at the start.
 */
#include "orvane/boot/start_table.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace orvane::boot {
namespace {

// Each listed number must be below 32 for the shift to be defined; bits({5, 18, 21}) gives
// 0x240020.
constexpr std::uint32_t bits(std::initializer_list<unsigned> set) {
    std::uint32_t word = 0;
    for (unsigned b : set) word |= std::uint32_t{1} << b;
    return word;
}

// By start type. The launcher offers 0 "Gateway (Hope)" (the default), 1 "Ross 154",
// 2 "Sol (Mars)" and 3 "Dadu Dezavav"; types 4 and 5 repeat type 0.
constexpr StartSpec kStarts[] = {
    // missiles  general equipment             energy     commodity 19  place         drive  front laser
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 21, 30}),        1u << 30,  0,            48,           1,     160},
    {4,          bits({5, 18, 21}),            1u << 30,  4,            kStartDocked, 3,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
};

// The pylons of a start: `count` missiles of kMissileCode from the first, at most ten.
std::array<std::uint8_t, 10> pylons(std::size_t count) {
    // Starts all zero, so a count of 2 gives 130, 130 and eight zeros; the min below keeps the
    // fill inside the array.
    std::array<std::uint8_t, 10> out{};
    std::fill_n(out.begin(), std::min(count, out.size()), kMissileCode);
    return out;
}

}  // namespace

orv_core::Result<StartSpec> StartSpec::get(std::uint8_t start_type) {
    // The bound is the table's own size, so it follows when rows are added or removed.
    if (start_type >= std::size(kStarts))
        return orv_core::Error{orv_core::format("Unsupported source start type {}.", start_type)};
    return kStarts[start_type];
}

combat::Combat StartSpec::combat() const {
    // Start type 3, for example, gives lasers {136, 0, 0, 0}, four missiles and drive 3.
    return combat::Combat{.lasers = {front_laser, 0, 0, 0},
                          .missiles = pylons(missile_count),
                          .energy = energy,
                          .heat = 0,
                          .refire = 0,
                          .drive = drive,
                          .cooling_booster = false,
                          .pending_events = 0x80000000u};
}

orv_core::equipment::Loadout StartSpec::loadout() const {
    // The row's commodity_19 and start_place enter neither this record nor the combat state.
    return orv_core::equipment::Loadout{.general = general_equipment,
                                        .missiles = pylons(missile_count),
                                        .shield_generators = 0,
                                        .cabins = 0,
                                        .occupied_cabins = 0,
                                        .drive = drive,
                                        .mining = {}};
}

}  // namespace orvane::boot
