/*
 * Packs body fields into consecutive fixed-size records, in the order they are added, and closes
 * the list with a zero record when the bytes are asked for.
 */
#include "support/terrain/body_list.hpp"

#include "orv_core/world/body_record.hpp"

#include <span>

namespace orv_test::terrain {

namespace body_record = orv_core::body_record;

BodyList& BodyList::body(const BodyFields& f) {
    bytes_.resize(bytes_.size() + body_record::kSize, 0);
    // The view is taken after the resize, which may move the storage; the index is the new count
    // less one, so the first record is 0.
    const body_record::MutableView v = body_record::at(std::span<std::uint8_t>(bytes_), bytes_.size() / body_record::kSize - 1);
    v.set_mass(f.mass);
    v.set_seed(f.seed);
    v.set_parent(f.parent);
    v.set_body_type(f.body_type);
    v.set_model(f.model);
    v.set_orbit_radius(f.orbit_radius);
    v.set_orbit_phase(f.orbit_phase);
    v.set_orbit_period(f.orbit_period);
    v.set_orbit_longitude(f.orbit_longitude);
    v.set_temperature(f.temperature);
    v.set_name(f.name);
    v.set_spin_exponent(f.spin);
    v.set_name_style(f.name_style);
    v.set_tilt(f.tilt);
    return *this;
}

std::vector<std::uint8_t> BodyList::bytes() const {
    // The terminator goes on a copy, so more bodies can still be added afterwards.
    std::vector<std::uint8_t> out = bytes_;
    out.resize(out.size() + body_record::kSize, 0);
    return out;
}

}  // namespace orv_test::terrain
