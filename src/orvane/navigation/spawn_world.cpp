/*
 * Works out the inputs and the resulting ship list for spawning: hull figures cut from the
 * statistics table, a per-place allowance of ships, and a police ship's name and random words.
 * Apart from the quota, which remembers earlier calls, each function depends on its arguments
 * alone.
 */
#include "orvane/navigation/spawn_world.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"


namespace orvane::navigation {

namespace le = orv_core::le;

std::optional<orv_core::spawn::HullData> hull_data(const orv_core::objects::Models& models, std::uint32_t model) {
    constexpr std::size_t kBlock = 48;
    // The product is taken in 64 bits so that a large model number cannot wrap back into the
    // table. Model 2 starts at byte 96 and needs 144 bytes of table.
    const std::uint64_t at = std::uint64_t{model} * kBlock;
    if (at + kBlock > models.stats.size()) return std::nullopt;
    const auto space = models.cargo_space(model);
    if (!space) return std::nullopt;
    const auto block = models.stats.subspan(static_cast<std::size_t>(at), kBlock);
    return orv_core::spawn::HullData{.mass = le::i16(block, 6),
                                     .capacity = static_cast<std::uint32_t>(*space),
                                     .missile_mountings = le::i16(block, 18),
                                     .drive_word = le::u16(block, 20)};
}

std::vector<orv_core::npc::NpcShip> numbered_after(std::vector<orv_core::npc::NpcShip> restored,
                                                   std::vector<orv_core::npc::NpcShip> made) {
    // The DOS engine's ship list holds 41 ships.
    constexpr std::size_t kMaxShips = 41;
    // The count is read before the move below, which leaves the size of restored unspecified. With
    // 3 restored ships, made serial 0 becomes 3, and a made ship led by 0 is then led by 3.
    const auto raise = static_cast<std::uint32_t>(restored.size());
    std::vector<orv_core::npc::NpcShip> list = std::move(restored);
    for (orv_core::npc::NpcShip& s : made) {
        if (list.size() >= kMaxShips) break;
        s.id += raise;
        if (s.leader) *s.leader += raise;
        list.push_back(std::move(s));
    }
    return list;
}

// The counts are sized from limits_, not from the moved-from parameter, so limits_ must stay
// declared before counts_ in the class.
BayQuota::BayQuota(std::vector<std::uint32_t> limits, std::optional<std::size_t> docked_place)
    : limits_(std::move(limits)), counts_(limits_.size(), 0) {
    if (docked_place && *docked_place < counts_.size()) counts_[*docked_place] = 1;
}

bool BayQuota::allow(std::uint32_t place) {
    // The range test comes first because it guards both lookups. A limit of 0 still lets one call
    // through, as 0 is not above 0.
    if (place >= limits_.size() || counts_[place] > limits_[place]) return false;
    ++counts_[place];
    return true;
}

std::string police_name(std::string_view type_name, std::uint32_t serial) {
    // Widening before the addition makes serial 0xFFFFFFFF print as 4294967296 instead of 0.
    return orv_core::format("{} {}", type_name, std::uint64_t{serial} + 1);
}

orv_core::RandomState police_words(std::uint32_t model, std::uint8_t variant, std::uint32_t serial) {
    constexpr std::uint32_t kPoli = 0x504F4C49;  // "POLI"
    return {.a = model ^ kPoli, .b = (std::uint32_t{variant} + serial + 1u) * 0x9E3779B9u};
}

}  // namespace orvane::navigation
