/*
 * Carries thrust limits to and from JSON, with null for absent ones, and limits a three-axis
 * request to them.
 */
#include "orv_core/world/thrust.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>

namespace orv_core::thrust {

namespace {
constexpr json::Field kFields[] = {{"axes"}};
}  // namespace

void Limits::write_json(json::Writer& out) const {
    json::write_record(out, kFields, [&](json::Writer& w, std::size_t) { json::write_integer_rows(w, axes); });
}

Result<Limits> Limits::read_json(json::Reader& in) {
    Limits limits;
    const json::RecordShape shape{"Limits", kFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t) {
        return json::read_integer_rows(r, limits.axes);
    }));
    return limits;
}

void write_optional_json(json::Writer& out, const std::optional<Limits>& limits) {
    if (limits)
        limits->write_json(out);
    else
        out.null();
}

Result<std::optional<Limits>> read_optional_json(json::Reader& in) {
    // Null is taken first, because the record reader below expects an object or its array form.
    ORV_TRY(const bool null, in.take_null());
    if (null) return std::optional<Limits>{};
    ORV_TRY(Limits limits, Limits::read_json(in));
    return std::optional<Limits>{limits};
}

Clamped request_clamp(const Limits& limits, const physics::Triple32& request) {
    Clamped out;
    for (std::size_t j = 0; j < 3; ++j) {
        // A request of 0 on axis 0 or 1 counts as positive and asks for 32767. The product on axis
        // 2 can wrap: 268435456 becomes -2147483648 and ends at the lower limit.
        const std::int32_t v = j < 2 ? (request[j] < 0 ? -32767 : 32767) : fixed::wrapping_mul(request[2], 8);
        out.values[j] = std::max(std::min(v, limits.upper(j)), limits.lower(j));
        // The clamped value lies between the lower limit and the larger of the two, both 16-bit,
        // so this narrowing loses nothing.
        out.words[j] = static_cast<std::int16_t>(out.values[j]);
    }
    return out;
}

}  // namespace orv_core::thrust
