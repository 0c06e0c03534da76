// A site on a body of a system where a mission script placed a ship: on the body's
// surface (a position and rotation in the body's rotating frame) or on an orbit about it.
// The navigator keeps a list of them and keeps each site's ship on its site.
#pragma once

#include "orv_core/world/objects.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane::navigation {

struct ScriptSite {
    std::uint32_t ship = 0;                             // serial of the ship placed there
    std::uint32_t system = 0;                           // code of the site's system
    std::size_t body = 0;                               // index in that system's body list
    std::array<double, 3> offset{};                     // zero when the site is made
    bool surface = false;                               // on the body's surface
    std::optional<orv_core::objects::Standing> local;   // surface sites: in the body's rotating frame
    std::optional<orv_core::objects::Orbiter> orbit;    // other sites: the ship's orbit
    friend bool operator==(const ScriptSite&, const ScriptSite&) = default;
};

}  // namespace orvane::navigation
