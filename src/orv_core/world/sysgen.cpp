// The generator's set-up, its top-level flow, the hand-made path and the parameter step.
// The orbit, pair and planet steps are in sysgen_orbits.cpp, the body step with its
// class routines, names, stations and starports in sysgen_bodies.cpp.
#include "orv_core/world/sysgen.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/soft_float.hpp"
#include "orv_core/world/sysgen_tables.hpp"

#include <algorithm>
#include <cstring>

namespace orv_core::sysgen {

using fixed::rotl32;
using fixed::wrapping_add;

// The order matters: a is written last because its sum needs the old a in the rotation and the new
// b. From a = 1, b = 0 the sum t is 1, b becomes 32 and a becomes 8 + 1 + 32 = 41.
void system_step(RandomState& state) {
    const std::uint32_t t = wrapping_add(state.a, state.b);
    state.b = rotl32(t, 5);
    state.a = wrapping_add(wrapping_add(rotl32(state.a, 3), t), state.b);
}

std::optional<Params> params_for(std::uint32_t id, const sector::Tables& sectors, const galaxy::Tables& systems,
                                 const sector::Strings& strings) {
    const auto name = sectors.system_name(id, strings);
    if (!name) return std::nullopt;
    // The id holds two 13-bit sector coordinates, in bits 0-12 and 13-25, and the star's index
    // within the sector in the top 6 bits.
    const std::uint32_t y = (id >> 13) & 0x1FFF;
    const auto stars = sectors.stars(id & 0x1FFF, y);
    const std::uint32_t index = id >> 26;
    const auto position = sectors.system_position(id);
    // The index comes straight from the id and can exceed the number of stars in the sector, so it
    // is checked before stars[index] is read.
    if (index >= stars.size() || !position) return std::nullopt;
    const sector::Star& star = stars[index];
    const std::uint32_t w = star.type;

    Params p;
    // The y offset enters as an unsigned byte shifted by 25, so only its low 7 bits count.
    const std::uint32_t yo = static_cast<std::uint8_t>(star.y_offset);
    const std::uint32_t mixed = (yo << 25) | y;
    // Bit 7 of the type word gives seed 0, which generate() takes as the sign for the hand-made
    // path. Otherwise the sum wraps at 32 bits.
    p.seed = (w & 0x80) != 0 ? 0
                             : wrapping_add(wrapping_add(static_cast<std::uint32_t>(position->x), mixed),
                                            0x80000000u - static_cast<std::uint32_t>(position->z));
    p.start_mass = sectors.start_mass(w & 15, static_cast<std::uint8_t>(w >> 8));
    // Bits 8 to 10 serve twice: here as a number 0..7, and above as part of the whole byte that
    // goes into the start mass.
    p.multiplicity = (w >> 8) & 7;
    p.id = id;
    p.tech_level = systems.tech_level(id);
    // A name longer than the array is cut; reset() reads it back up to the first zero or the end
    // of the array.
    std::copy_n(name->begin(), std::min(name->size(), p.name.size()), p.name.begin());
    return p;
}

Generator Generator::create(const galaxy::Tables& systems) {
    Generator g(systems);
    // The image is built without names at first; set_names() builds it again with them.
    g.image_ = handcoded(systems, nullptr);
    return g;
}

// Only the address is kept, so the Names object must outlive its use by the generator.
void Generator::set_names(const names::Names& names) {
    names_ = &names;
    image_ = handcoded(systems_, names_);
}

std::string Generator::name_of(std::size_t index) const { return body_record::list_name(buffer_, index); }

// The limit is the buffer's size and not count_, so a record past the current list can be written
// too.
bool Generator::set_word(std::size_t index, std::uint16_t model) {
    if (index >= kRecords) return false;
    body_record::at(std::span<std::uint8_t>(buffer_), index).set_model(model);
    return true;
}

// The view refers to buffer_ itself, so setting a field through it changes the stored record.
Result<body_record::MutableView> Generator::slot(std::uint32_t index) {
    if (index >= kRecords) return overflow();
    return body_record::at(std::span<std::uint8_t>(buffer_), index);
}

Error Generator::overflow() const {
    return Error{format("Star system {:#010x} has more bodies than the {} records of the body buffer.", id_,
                        kRecords)};
}

std::uint16_t Generator::dos_u16(std::uint32_t address) const {
    // Every fixed address of the generator's tables lies inside a block that
    // galaxy::Tables accepted; only a caller's out-of-range base could miss it.
    return static_cast<std::uint16_t>(systems_.dword(address).value_or(0));
}

// Clears what one generation leaves for the next. The records in buffer_ stay as they are and are
// overwritten from index 0, and rng_ is seeded later, in generated().
void Generator::reset(const Params& params) {
    count_ = 0;
    orbit_counter_ = 0;
    ports_made_ = 0;
    stations_made_ = 0;
    bodies_made_ = 0;
    star_letter_ = 0;
    child_ = {};
    // Each recursion of the planet step restores the naming style and each pair step
    // clears the list flag, so both are at rest here unless an earlier generation failed
    // part way.
    style_ = 0;
    listing_ = false;
    companions_ = 0;
    current_ = 0;
    body_list_.clear();
    notice_.clear();
    start_mass_ = params.start_mass;
    id_ = params.id;
    tech_ = params.tech_level;
    allegiance_ = systems_.control(params.id, 0, 0).allegiance_class;
    const auto end = std::find(params.name.begin(), params.name.end(), std::uint8_t{0});
    system_name_.assign(params.name.begin(), end);
}

Result<std::uint32_t> Generator::generate(const Params& params) {
    reset(params);
    Result<void> made = params.seed == 0 ? handmade() : generated(params);
    // The end mark needs a record of its own, so a system can hold at most kRecords - 1 bodies.
    // Without this test a full buffer would put the mark past its end.
    if (made && count_ >= kRecords) made = overflow();
    if (!made) {
        // A failed system leaves no list behind: the buffer reads as empty.
        count_ = 0;
        body_record::at(std::span<std::uint8_t>(buffer_), 0).set_mass(0);
        return std::move(made).error();
    }
    body_record::at(std::span<std::uint8_t>(buffer_), count_).set_mass(0);
    return count_;
}

// Builds one star, a pair, or a pair with further companions, for multiplicity 0, 1 and 2 to 7,
// and then the planets. Each branch steps rng_ at fixed points; adding or moving a step changes
// the values drawn after it, and so the system that a seed gives.
Result<void> Generator::generated(const Params& params) {
    const std::uint32_t start = params.start_mass;
    // This views system_name_, which must not change until the function returns.
    const std::string_view name = system_name_;
    rng_ = RandomState{params.seed, start};
    companions_ = static_cast<std::uint8_t>(params.multiplicity);

    if (params.multiplicity == 0) {
        ORV_TRY(const std::uint16_t first, body(start, 0, 0, 0, name));
        // A zero result ends the system without planets, and still counts as success.
        if (first == 0) return {};
        system_step(rng_);
        return planets(1, rng_.a, first, start, start >> 8, name, 0);
    }
    if (params.multiplicity == 1) {
        companions_ = 0;
        system_step(rng_);
        // Eight times the start mass, held at the maximum: 0x1FFFFFFF still fits as 0xFFFFFFF8,
        // while 0x20000000 would wrap to 0.
        const std::uint32_t scale = start < 0x20000000 ? start * 8 : 0xFFFFFFFF;
        ORV_TRY(const std::uint32_t first, pair(0, start, scale, 0, (rng_.b & 0xFFFF) >> 3, name));
        system_step(rng_);
        return planets(1, rng_.a, first & 0xFFFF, scale, start >> 6, name, 0);
    }
    system_step(rng_);
    const std::uint32_t e = (rng_.b >> 8) & 0xFF;
    if (auto paired = pair(0, start, 0xFFFFFFFF, 0, e, name); !paired) return std::move(paired).error();
    --companions_;
    const std::uint32_t mass_scale = companions_ < 3 ? wrapping_add(start, 136000000u) : 0xFFFFFFFF;
    // The spacing drawn here is always negative: the low word shifted right by 2 and joined with
    // 0xE000 lies in 0xE000..0xFFFF, which is -8192..-1 as a signed value.
    system_step(rng_);
    // The spacing seed is a signed 16-bit value; the planet step reads its low half.
    const auto spacing = static_cast<std::uint32_t>(fixed::sign_extend(((rng_.a & 0xFFFF) >> 2) | 0xE000, 16));
    return planets(1, spacing, (e << 4) & 0xFFFF, 0xFFFFFFFF, mass_scale, name, 0);
}

Result<void> Generator::handmade() {
    std::uint32_t first = kDefaultLayout;
    // The table holds pairs of dwords, a system id and its first image row. A zero id ends it
    // early, and a system that is not listed keeps kDefaultLayout.
    for (std::uint32_t k = 0; k < dos::kHandmadeSystemCount; ++k) {
        const std::uint32_t listed = systems_.dword(dos::kHandmadeSystems + 8 * k).value_or(0);
        if (listed == 0) break;
        if (listed == id_) {
            first = systems_.dword(dos::kHandmadeSystems + 8 * k + 4).value_or(0);
            break;
        }
    }
    // The DOS engine takes the index unchecked and reads past the image from 147 on.
    if (first >= kHandmadeRows)
        return Error{format("Star system {:#010x} lists hand-made layout {}, past the {} records of the image.", id_,
                            first, kHandmadeRows)};
    // An unknown layout is no error: the system is still built, and notice_ records the
    // substitution.
    const LayoutChoice layout = known_layout(first);
    if (layout.stood_in)
        notice_ = format("Star system {:#010x}: hand-made layout {} is not known; the default layout stands in.", id_,
                         first);

    const std::span<const std::uint8_t> image(image_);
    // Each row up to the end mark becomes one record in the same order, so the parent numbers can
    // be copied unchanged.
    for (std::uint32_t r = layout.first_row; r < kHandmadeRows; ++r) {
        const body_record::View from = body_record::at(image, r);
        if (from.ends_list()) break;
        ORV_TRY(const auto to, slot(count_));
        const std::uint16_t type = from.body_type();
        // Starport rows are copied byte for byte and skip the soft-float conversion below.
        if (type == body_record::kStarport) {
            std::memcpy(to.bytes().data(), from.bytes().data(), body_record::kSize);
            ++ports_made_;
            ++stations_made_;
            ++count_;
            continue;
        }
        // The integer mass, less 1, becomes a soft float scaled by 2^63. A mass of 3 normalises 2
        // to 0x00024000, and the added exponent makes it 0x00414000.
        to.set_mass(soft_float::add_exponent(soft_float::normalise(from.mass() - 1), 63));
        to.set_seed(from.seed());
        to.set_parent(from.parent());
        to.set_body_type(type);
        to.set_orbit_phase(from.orbit_phase());
        to.set_aux_word(from.aux_word());
        to.set_orbit_longitude(from.orbit_longitude());
        to.set_temperature(from.temperature());
        to.set_model(from.model());
        to.set_word58(from.word58());
        to.set_word60(from.word60());
        to.set_tilt(from.tilt());
        to.set_spin_exponent(from.spin_exponent());
        const std::uint32_t radius = soft_float::add_exponent(soft_float::normalise(from.orbit_radius()), 25);
        to.set_orbit_radius(radius);
        std::uint32_t period = 0;
        // Parent numbers count from 1, and 0 means no parent, which leaves the period at 0. The
        // parent's mass is read from the buffer, so a parent must stand before its children in the
        // image for its converted mass to be there.
        if (from.parent() != 0) {
            ORV_TRY(const auto parent, slot(from.parent() - 1u));
            period = orbit_period(radius >> 16, radius & 0xFFFF, parent.mass());
        }
        to.set_orbit_period(period);
        const auto name = from.name();
        // The name ends at its first zero byte, or fills the whole field when it has none.
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        to.set_name(std::string_view(reinterpret_cast<const char*>(name.data()), static_cast<std::size_t>(end - name.begin())));
        if (type >= body_record::kFirstStation && type <= body_record::kLargeStation) {
            ++ports_made_;
            ++stations_made_;
        }
        ++count_;
    }
    return {};
}

}  // namespace orv_core::sysgen
