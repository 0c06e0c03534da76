// A mining machine the player has set down on a planet, which stays there mining until
// the player comes back for it. The records are plain values owned by their users; only
// their JSON form lives here.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::mining {

struct Machine {
    std::uint8_t code = 0;               // the equipment code, given back to a mining slot
    std::uint32_t system = 0;            // the system identifier where it stands
    std::string system_name;
    std::string planet;                  // the body it stands on
    std::array<std::int64_t, 3> offset{};  // from the body, in the body's own frame
    std::uint8_t hopper = 0;             // tonnes mined and waiting
    std::uint8_t reserve = 0;            // the site's reserve when placed
    std::uint8_t find = 0;               // the kind of mineral found, 0..8
    std::uint32_t day = 0;               // the day it was placed

    // JSON form: the nine keys in declaration order (or an array of the nine values);
    // every key required, a repeated key refused, others skipped.
    void write_json(json::Writer& out) const;
    static Result<Machine> read_json(json::Reader& in);

    friend bool operator==(const Machine&, const Machine&) = default;
};

// A list of machines: a JSON array of machine objects, in list order.
void write_list(json::Writer& out, std::span<const Machine> machines);
Result<std::vector<Machine>> read_list(json::Reader& in);

}  // namespace orv_core::mining
