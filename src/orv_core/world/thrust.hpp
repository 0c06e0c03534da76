// A ship's per-axis thrust limits and the clamping of a thrust request to them. The
// limits come from saved ships, so nothing here assumes that upper >= lower: each rule
// below says which limit wins when they cross.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::thrust {

struct Limits {
    // One pair per axis (row 0, 1, 2): element 0 the upper limit, element 1 the lower.
    std::array<std::array<std::int16_t, 2>, 3> axes{};

    std::int32_t upper(std::size_t axis) const { return axes[axis][0]; }
    std::int32_t lower(std::size_t axis) const { return axes[axis][1]; }

    // JSON form: {"axes": [[upper, lower], [upper, lower], [upper, lower]]}; an array
    // holding the one value is read too.
    void write_json(json::Writer& out) const;
    static Result<Limits> read_json(json::Reader& in);

    friend bool operator==(const Limits&, const Limits&) = default;
};

// An optional Limits (a ship without them flies by the caller's defaults): null when
// absent, and null reads back as absent.
void write_optional_json(json::Writer& out, const std::optional<Limits>& limits);
Result<std::optional<Limits>> read_optional_json(json::Reader& in);

// The thrust for a request, as 32-bit values and as the words of a Motion's `thrust`.
struct Clamped {
    physics::Triple32 values{};
    physics::Triple16 words{};
    friend bool operator==(const Clamped&, const Clamped&) = default;
};

// Axes 0 and 1 take full thrust (32,767 or -32,767) in the request's direction, axis 2
// eight times the request; each then max(min(v, upper), lower): with crossed limits the
// lower one wins.
Clamped request_clamp(const Limits& limits, const physics::Triple32& request);

}  // namespace orv_core::thrust
