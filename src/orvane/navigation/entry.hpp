// A known star system as the navigator lists it: its trimmed name and its 32-bit system
// identifier. The navigator's list of entries grows as the player chooses destinations;
// a system is addressed by its index in that list.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::navigation {

struct Entry {
    std::string name;
    std::uint32_t code = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace orvane::navigation
