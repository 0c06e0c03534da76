// What the navigator hands the spawners besides the tables: the hull facts of a model read
// from the ship statistics, the bay quota of the arrival spawn, and the name and random
// words of a police ship. Plain functions over their records; the navigator's spawning
// operations (traffic.cpp) call them.
#pragma once

#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/random_state.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::navigation {

// The hull facts of a model: the statistics block's signed words at offsets 6 and 18, its
// unsigned word at offset 20 and the model's cargo space. None when the block lies past
// the statistics table or the cargo space is unknown.
std::optional<orv_core::spawn::HullData> hull_data(const orv_core::objects::Models& models, std::uint32_t model);

// The arrival spawn's bay quota, one count and one limit (the place's bay count) per place
// ordinal. A call is allowed while the count does not exceed the limit, and each allowed
// call counts: a place of 3 bays takes four, the player's docked place (counted from 1)
// three.
class BayQuota {
public:
    BayQuota(std::vector<std::uint32_t> limits, std::optional<std::size_t> docked_place);

    bool allow(std::uint32_t place);
    const std::vector<std::uint32_t>& counts() const { return counts_; }

private:
    std::vector<std::uint32_t> limits_;
    std::vector<std::uint32_t> counts_;
};

// The new ship list of a spawn: the restored ships first, then the made ones, whose
// serials (and their leaders') are raised by the restored count so that serials stay
// unique; at most 41 ships, the later made ones dropped.
std::vector<orv_core::npc::NpcShip> numbered_after(std::vector<orv_core::npc::NpcShip> restored,
                                                   std::vector<orv_core::npc::NpcShip> made);

// A police ship's name: the type name, a space and serial + 1.
std::string police_name(std::string_view type_name, std::uint32_t serial);
// A police ship's random words: model XOR "POLI" and (variant + serial + 1) x 0x9E3779B9.
orv_core::RandomState police_words(std::uint32_t model, std::uint8_t variant, std::uint32_t serial);

}  // namespace orvane::navigation
