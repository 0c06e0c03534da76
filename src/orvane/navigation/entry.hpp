// A known star system as the navigator lists it: its trimmed name, its 32-bit system
// identifier and the star facts the system generator is given. The navigator's list of
// entries grows as the player chooses destinations; a system is addressed by its index in
// that list. How entries are made is in entries.hpp.
#pragma once

#include "orv_core/world/sysgen.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace orvane::navigation {

struct Entry {
    std::string name;                         // trimmed
    std::int32_t seed = 0;                    // 0 for a hand-made system
    std::int32_t star_mass = 0;
    std::uint32_t multiplicity = 0;           // companion stars
    std::uint32_t code = 0;                   // system identifier: x | y << 13 | star << 26
    std::uint32_t tech = 0;
    std::array<std::uint8_t, 20> raw_name{};  // the untrimmed name's first 20 bytes

    // The generator's star record of this system.
    orv_core::sysgen::Params params() const {
        return {.seed = static_cast<std::uint32_t>(seed),
                .start_mass = static_cast<std::uint32_t>(star_mass),
                .multiplicity = multiplicity,
                .id = code,
                .tech_level = tech,
                .name = raw_name};
    }

    friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace orvane::navigation
