/*
 * Answers script requests by turning a seed into one choice from a list built in a fixed order:
 * stored ids, matching special-system records, or the stations of a system generated for the call.
 * The list choices share one draw helper, which makes a new random state for each call, so no draw
 * affects a later one. Requests that match nothing give back the id or an empty text instead of an
 * error.
 */
#include "orv_core/world/system_pick.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/random_state.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/sysgen.hpp"

#include <span>
#include <vector>

namespace orv_core::system_pick {

namespace {

struct KeywordList {
    std::string_view keyword;
    std::span<const std::uint32_t> ids;  // system ids as stored
};
// The draw is an index into this array, so reordering or resizing it changes which system a seed
// gives.
constexpr std::uint32_t kFEdgeIds[] = {0x1FFF5FF5, 0x04005FF8, 0x1FFEFFFA, 0x17FEDFFE,
                                             0x2BFEE009, 0x28016002, 0x0FFE8002, 0x23FFC002};
constexpr std::uint32_t kImpRiotIds[] = {0x23FEE002, 0x13FE8002, 0x33FF7FFF, 0x20005FFA, 0x1BFF5FFA, 0x2FFF9FFD};
constexpr std::uint32_t kImpEdgeIds[] = {0x1FFF6000, 0x03FF6000, 0x1BFFBFF8, 0x17FF6001, 0x13FF7FFF};
constexpr KeywordList kLists[] = {
    {"F edge", kFEdgeIds},
    {"Imp riot", kImpRiotIds},
    {"Imp edge", kImpEdgeIds},
};

// Categories: the low nibble of byte 10 of a special-system record.
struct Category {
    std::string_view keyword;
    std::uint8_t nibble;
};
// Keywords are compared whole and with case, so both spellings of the last category need their own
// entry.
constexpr Category kCategories[] = {
    {"A", 1}, {"C", 4}, {"F", 5}, {"I", 11}, {"disput", 14}, {"impmine", 12}, {"Impmine", 12},
};

// The first draw below n from the pick step seeded with (seed, seed).
std::uint32_t draw_below(std::uint32_t seed, std::uint32_t n) {
    // n must be at least 1, since the result is used as an index; the fixed lists have entries and
    // the other callers return early when theirs are empty.
    RandomState state{seed, seed};
    return state.pick_below(n);
}

}  // namespace

std::uint32_t resolve(const sector::Tables& sectors, const galaxy::Tables& systems, std::uint32_t id,
                      std::uint32_t seed, std::uint32_t kind, std::uint32_t mode, std::string_view keyword) {
    if (kind == 1) return sectors.search_generated(id, mode, seed);
    for (const auto& list : kLists)
        if (keyword == list.keyword) return list.ids[draw_below(seed, static_cast<std::uint32_t>(list.ids.size()))];
    for (const auto& category : kCategories) {
        if (keyword != category.keyword) continue;
        // Ids are gathered in record order, which the draw depends on. Only the low four bits of
        // byte 10 count: 0x2B gives 11 and matches "I".
        std::vector<std::uint32_t> ids;
        for (const auto record : systems.system_records())
            if ((record[10] & 0x0F) == category.nibble) ids.push_back(le::u32(record, 0));
        if (ids.empty()) return id;
        return ids[draw_below(seed, static_cast<std::uint32_t>(ids.size()))];
    }
    return id;
}

std::string system_name(const sector::Tables& sectors, const sector::Strings& strings, std::uint32_t id) {
    return sectors.system_name(id, strings).value_or(std::string{});
}

std::string picked_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                        const names::Names* names, std::uint32_t seed, std::uint32_t id, bool place) {
    const auto params = sysgen::params_for(id, sectors, systems, strings);
    if (!params) return {};
    auto generator = sysgen::Generator::create(systems);
    if (names != nullptr) generator.set_names(*names);
    const auto count = generator.generate(*params);
    if (!count) return {};

    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < *count; ++i)
        if (generator.record(i).body_type() >= body_record::kFirstStation) candidates.push_back(i);
    if (candidates.empty()) return {};
    // The draw does not depend on `place`, so with the same inputs place_name names the body that
    // object_name's choice belongs to.
    const std::uint32_t chosen = candidates[draw_below(seed, static_cast<std::uint32_t>(candidates.size()))];
    if (!place) return generator.name_of(chosen);
    const std::uint16_t parent = generator.record(chosen).parent();
    // Parents are numbered from 1 and records from 0, so parent 3 is record 2. Parent 0 falls back
    // to record 0, as subtracting 1 would wrap to 4294967295.
    return generator.name_of(parent == 0 ? 0 : parent - 1u);
}

std::string place_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                       const names::Names* names, std::uint32_t seed, std::uint32_t id) {
    return picked_name(sectors, systems, strings, names, seed, id, true);
}

std::string object_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                        const names::Names* names, std::uint32_t seed, std::uint32_t id) {
    return picked_name(sectors, systems, strings, names, seed, id, false);
}

}  // namespace orv_core::system_pick
