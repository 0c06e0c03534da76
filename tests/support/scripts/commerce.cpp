/*
 * Provides commerce callbacks that accept only the cabin item, moving the loadout's cabin count by
 * one, and that log each fit or remove attempt with the purse and free space it was given.
 */
#include "support/scripts/commerce.hpp"

namespace orv_test::scripts {

ScriptedCommerce::ScriptedCommerce(std::int32_t capacity_tonnes, std::uint16_t limit)
    : capacity(capacity_tonnes), cabin_limit(limit) {
    // The callbacks capture this and read its fields when called, so the object must outlive their
    // use.
    commerce_.capacity = [this](const orvane::flight::Flight&) { return capacity; };
    commerce_.fit = [this](std::uint32_t item, orv_core::equipment::Loadout& loadout, orvane::combat::Combat&,
                           std::int32_t purse, std::int32_t free_space) {
        // Logged before the checks, so refused attempts appear too.
        calls.push_back({.fit = true, .item = item, .purse = purse, .free_space = free_space});
        if (item != kCabinItem || loadout.cabins >= cabin_limit) return false;
        ++loadout.cabins;
        return true;
    };
    commerce_.remove = [this](std::uint32_t item, orv_core::equipment::Loadout& loadout, orvane::combat::Combat&,
                              std::int32_t purse, std::int32_t free_space) {
        calls.push_back({.fit = false, .item = item, .purse = purse, .free_space = free_space});
        // An occupied cabin cannot go: 3 cabins with 2 occupied allow one removal, 2 with 2 none.
        if (item != kCabinItem || loadout.cabins == 0 || loadout.occupied_cabins >= loadout.cabins) return false;
        --loadout.cabins;
        return true;
    };
}

}  // namespace orv_test::scripts
