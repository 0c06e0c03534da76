// The classifying half of the generator: the body step with its mass classes and names,
// the class routines that make worlds of planets and red giants of stars, and the steps
// that add orbital stations and surface starports.
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/soft_float.hpp"
#include "orv_core/world/sysgen.hpp"
#include "orv_core/world/sysgen_tables.hpp"

#include <algorithm>
#include <cstring>

namespace orv_core::sysgen {

using fixed::rotl32;
using fixed::wrapping_add;
using fixed::wrapping_mul;

namespace {

// The class routine of each mass class (classes 23 and above have none).
constexpr std::uint16_t kClassTags[] = {
    0, 887, 886, 885, 884, 883,      // 0..5
    0, 0, 0, 0, 0, 0, 0, 0, 0,       // 6..14
    888, 889, 890, 890,              // 15..18
    0, 0, 0, 0,                      // 19..22
};

// The body type and model that each class routine gives a body.
struct WorldKind {
    std::uint16_t body_type;
    std::uint16_t model;
};
constexpr WorldKind kHotWorld{12, 123};
constexpr WorldKind kColdZoneWorld{8, 128};
constexpr WorldKind kTemperateDryWorld{6, 123};
constexpr WorldKind kCoolWorld{7, 124};
constexpr WorldKind kSmallRockyWorld{4, 121};
constexpr WorldKind kHabitableRockyWorld{9, 126};
constexpr WorldKind kTerraformedWorld{11, 126};
constexpr WorldKind kRedGiant{25, 148};

// Three systems whose temperate dry worlds take model 133; in two of them one world, known
// by its seed, gets a station of its own.
struct DryWorldSystem {
    std::uint32_t system;
    std::uint32_t station_seed;  // 0: no station
    std::uint32_t station_kind;
};
constexpr DryWorldSystem kDryWorldSystems[] = {
    {44963608, 0x5B5FF290, 3},
    {246847293, 0x70740190, 4},
    {447256376, 0, 0},
};
constexpr std::uint16_t kDryWorldModel = 133;

// The hand-made image record that each station kind copies, and its model: the word at a
// DOS address (kind 2 picks one of four by the generator state) or a fixed number.
struct StationKind {
    std::uint32_t image_record;
    std::uint32_t model_address;  // 0: the fixed model
    std::uint16_t fixed_model;
    bool named;                   // kinds 3 and 4 keep the image record's name
};
constexpr StationKind kStationKinds[] = {
    {2, dos::kStationModel0, 0, true},
    {17, dos::kStationModel1, 0, true},
    {12, dos::kStationModels2, 0, true},
    {2, 0, 69, false},
    {12, 0, 79, false},
};
constexpr std::uint32_t kStarportImageRecord = 16;
constexpr std::uint32_t kPortMass = 0x00390000;
constexpr std::uint32_t kStationRadius = 0x00227FFF;

constexpr std::uint32_t kStarAbove = 16999999;  // a body of more mass is named as a star

}  // namespace

// One column of the class tables in systems_. The tag picks the class routine, first_orbit is what
// body() hands back to its caller, and the other four values go into the body's record.
struct Generator::MassClass {
    std::uint16_t tag = 0;
    std::uint16_t body_type = 0;
    std::uint16_t model = 0;
    std::uint16_t temperature = 0;
    std::uint16_t first_orbit = 0;
    std::uint32_t luminosity = 0;
};

// Scans the threshold table upward and takes the first class whose threshold exceeds the mass:
// with a threshold of 100, a mass of 99 stays in that class and 100 moves on to the next. The loop
// has no bound of its own; a read that finds no dword ends it with an error.
Result<Generator::MassClass> Generator::mass_class(std::uint32_t mass) const {
    const auto no_class = [&] {
        return Error{format("Star system {:#010x}: the system tables have no mass class for a mass of {}.", id_, mass)};
    };
    for (std::uint32_t i = 0;; ++i) {
        const auto threshold = systems_.dword(dos::kClassThreshold + 4 * i);
        if (!threshold) return no_class();
        // Unsigned, so a threshold of 0 takes any mass.
        if (*threshold - 1 < mass) continue;
        const auto type = systems_.dword(dos::kClassBodyType + 4 * i);
        const auto model = systems_.dword(dos::kClassModel + 4 * i);
        const auto first = systems_.dword(dos::kClassFirstOrbit + 4 * i);
        const auto temperature = systems_.dword(dos::kClassTemperature + 4 * i);
        const auto luminosity = systems_.dword(dos::kClassLuminosity + 4 * i);
        if (!type || !model || !first || !temperature || !luminosity) return no_class();
        MassClass c;
        // Classes past the end of kClassTags get tag 0, for which class_routine does nothing.
        c.tag = i < std::size(kClassTags) ? kClassTags[i] : 0;
        c.body_type = static_cast<std::uint16_t>(*type);
        c.model = static_cast<std::uint16_t>(*model);
        c.temperature = static_cast<std::uint16_t>(*temperature);
        c.first_orbit = static_cast<std::uint16_t>(*first);
        c.luminosity = *luminosity;
        return c;
    }
}

// Returns the next child number in the current naming style and advances that style's counter, so
// calling it twice uses up two marks. Style 0 counts from 1, with counter values 0, 8 and 9 giving
// "1", "9" and "10"; style 1 counts in letters from 'a', and the remaining styles in digits from
// '1'.
std::string Generator::child_mark() {
    std::string mark;
    if (style_ == 0) {
        const std::uint8_t n = child_[0]++;
        if (n <= 8) {
            mark += static_cast<char>('1' + n);
        } else {
            mark += '1';
            mark += static_cast<char>(static_cast<std::uint8_t>('0' + n - 9));
        }
    } else if (style_ == 1) {
        mark += static_cast<char>(static_cast<std::uint8_t>('a' + child_[1]++));
    } else {
        mark += static_cast<char>(static_cast<std::uint8_t>('1' + child_[2]++));
    }
    return mark;
}

// Fills the record at count_ in a fixed order: class values, name, orbit, then the class routine.
// The parent is 1-based with 0 for none, hence the parent - 1 below. A refusal past the body limit
// is an ordinary result, not an error, so callers must test for it.
Result<std::uint16_t> Generator::body(std::uint32_t mass, std::uint16_t parent, std::uint32_t scale,
                                      std::uint32_t factor, std::string_view name) {
    if (bodies_made_ >= kMaxBodies) return kRefused;
    ++bodies_made_;
    ORV_TRY(const MassClass k, mass_class(mass));
    const std::uint32_t index = count_;
    ORV_TRY(const auto rec, slot(index));
    rec.set_luminosity(k.luminosity);
    rec.set_body_type(k.body_type);
    rec.set_temperature(k.temperature);
    rec.set_model(k.model);

    // A parentless body is named as a star whatever its mass: there is no parent record
    // to take a name from.
    if (mass > kStarAbove || parent == 0) {
        std::string label(name);
        label += ' ';
        if (parent != 0) label += static_cast<char>(static_cast<std::uint8_t>('A' + star_letter_));
        ++star_letter_;
        rec.set_name(label);
    } else {
        ORV_TRY(const auto up, slot(parent - 1u));
        // Bit 0x80 is set by name(), so children of a body that went through it get generated
        // names too, in place of the parent's name with a mark added.
        if ((up.name_style() & 0x80) != 0) {
            // name() feeds the record's seed to the name text, and the orbit step has not filled
            // it in yet, so it is set here first.
            rec.set_seed(rng_.b);
            ORV_TRY_VOID(this->name(index, 10));
        } else {
            if (listing_) body_list_.push_back(static_cast<std::uint8_t>(index));
            rec.set_name(name_of(parent - 1u) + child_mark());
        }
    }

    ORV_TRY_VOID(orbit(index, parent, scale, factor, mass));
    // starports() finds its body through current_, and the class routine reads the temperature
    // that orbit() left, so both must come before the call below.
    current_ = index;
    ORV_TRY_VOID(class_routine(k.tag, index, mass));
    // While the class routine runs, count_ still equals this body's index, and stations and
    // starports raise it before they write. With the body at 5 and two ports, the ports take
    // records 6 and 7 and this step leaves the count at 8.
    ++count_;
    return k.first_orbit;
}

void Generator::set_kind(std::uint32_t index, std::uint16_t body_type, std::uint16_t model) {
    const auto rec = body_record::at(std::span<std::uint8_t>(buffer_), index);
    rec.set_body_type(body_type);
    rec.set_model(model);
}

// Decides from the class tag, the temperature and the tech level whether the body becomes another
// kind of world, gets a name, starports or a station, or swells into a red giant. Starports are
// made before the station, so they come first in the list.
Result<void> Generator::class_routine(std::uint16_t tag, std::uint32_t index, std::uint32_t mass) {
    ORV_TRY(const auto rec, slot(index));
    const std::uint32_t t = rec.temperature();
    const std::uint32_t k = tech_;
    const auto parent = static_cast<std::uint16_t>(index + 1);
    switch (tag) {
    case 883:
        return rocky_by_temperature(index, mass);
    case 884:
        return small_rocky(index);
    case 885:
        if (t < 150 || t > 500) return {};
        if (k >= 200) {
            ORV_TRY_VOID(name(index, 10));
            ORV_TRY_VOID(starports(12, 0));
            return station(0, parent);
        }
        if (k < 9 || t < 200) return {};
        ORV_TRY_VOID(name(index, 10));
        if (k < 45) return {};
        ORV_TRY_VOID(starports(12, 0));
        if (k < 150) return {};
        return station(0, parent);
    case 886:
        if (k >= 51 && t >= 220) {
            ORV_TRY_VOID(name(index, 10));
            if (k > 79) return starports(12, 0);
        }
        return {};
    case 887:
        rec.set_mass(soft_float::make(56, 0));
        if (t >= 220 && k >= 51) return name(index, 10);
        return {};
    case 888:
        red_giant(index);
        return {};
    case 889:
        // The top bit of the state must come up set twice for a giant, and the second step is
        // taken only after the first succeeds. The number of steps taken shifts what later draws
        // see, so it must stay as it is, even where red_giant() then declines.
        system_step(rng_);
        if ((rng_.a & 0x80000000u) != 0) {
            system_step(rng_);
            if ((rng_.a & 0x80000000u) != 0) red_giant(index);
        }
        return {};
    case 890:
        system_step(rng_);
        if ((rng_.a & 0x80000000u) != 0) red_giant(index);
        return {};
    default:
        return {};
    }
}

// Sorts a world by the temperature on entry: above 313 hot, 216 to 313 the band that can be
// settled, 170 to 215 dry, 66 to 123 cool, and the rest small and rocky. The branches then add
// their own warming to the record, so the limits must be tested on the value read first.
Result<void> Generator::rocky_by_temperature(std::uint32_t index, std::uint32_t mass) {
    ORV_TRY(const auto rec, slot(index));
    const std::uint32_t k = tech_;
    const auto parent = static_cast<std::uint16_t>(index + 1);
    std::uint32_t t = rec.temperature();

    if (t > 313) {
        set_kind(index, kHotWorld.body_type, kHotWorld.model);
        rec.set_temperature(static_cast<std::uint16_t>(t + mass / 2));
        return {};
    }
    if (t >= 216) {
        t += 35;
        rec.set_temperature(static_cast<std::uint16_t>(t));
        system_step(rng_);
        const std::uint32_t a = rng_.a;
        // The low byte of the draw sets how far the cold zone reaches, from 0 to 63 degrees above
        // 250. A byte of 0x40 gives 16, so warmed temperatures of 251 to 265 fall in it.
        if (t >= 250 && t < 250 + ((a & 0xFF) >> 2)) {
            if (k > 119) return terraformed(index);
            set_kind(index, kColdZoneWorld.body_type, kColdZoneWorld.model);
            return {};
        }
        if (k < 4) return {};
        ORV_TRY_VOID(name(index, 9));
        if (k < 16) return {};
        // Later lines may replace this model, so their order matters. At 281 to 308 degrees a low
        // byte of 5 keeps 132, while a byte of 0 ends with 128 and starport base 36.
        if ((a & 0xFF) < 16) rec.set_model(132);
        if (t < 281) {
            rec.set_model(127);
            ORV_TRY_VOID(starports(24, k >> 6));
            if (k >= 40) return station(k > 79 ? 1 : 0, parent);
            return {};
        }
        if (t > 308) rec.set_model(131);
        if (t > 338) rec.set_model(130);
        std::uint32_t base = 0;
        if ((a & 0xF) == 0) {
            rec.set_model(128);
            base = 36;
        }
        ORV_TRY_VOID(starports(base, k >> 5));
        if (k >= 30) return station(k >= 242 ? 2 : k > 49 ? 1 : 0, parent);
        return {};
    }
    if (t >= 170) {
        rec.set_temperature(static_cast<std::uint16_t>(t + 25));
        if (k > 199) return terraformed(index);
        set_kind(index, kTemperateDryWorld.body_type, kTemperateDryWorld.model);
        for (const auto& s : kDryWorldSystems) {
            if (s.system != id_) continue;
            rec.set_model(kDryWorldModel);
            if (s.station_seed != 0 && rec.seed() == s.station_seed) return station(s.station_kind, parent);
        }
        return {};
    }
    if (t < 66 || t >= 124) return small_rocky(index);
    rec.set_temperature(static_cast<std::uint16_t>(t + 22));
    set_kind(index, kCoolWorld.body_type, kCoolWorld.model);
    return {};
}

// Warms the world by 20 degrees and settles it if tech allows. With tech from 150 and a starting
// temperature of 238 to 293 it becomes habitable at 295 or more: 238 gives 258 and is raised to
// 295, while 293 gives 313 and is kept.
Result<void> Generator::small_rocky(std::uint32_t index) {
    ORV_TRY(const auto rec, slot(index));
    const std::uint32_t k = tech_;
    const auto parent = static_cast<std::uint16_t>(index + 1);
    const std::uint32_t t0 = rec.temperature();
    std::uint32_t t = (t0 + 20) & 0xFFFF;

    if (k >= 150 && t0 >= 238 && t0 <= 293) {
        rec.set_temperature(static_cast<std::uint16_t>(std::max<std::uint32_t>(t, 295)));
        set_kind(index, kHabitableRockyWorld.body_type, kHabitableRockyWorld.model);
        ORV_TRY_VOID(name(index, 8));
        ORV_TRY_VOID(starports(0, k / 64));
        return station(k < 180 ? 1 : 2, parent);
    }
    rec.set_temperature(static_cast<std::uint16_t>(t));
    set_kind(index, kSmallRockyWorld.body_type, kSmallRockyWorld.model);
    if (t > 530) return {};
    if (!((k >= 200 && t >= 160) || (k > 6 && t >= 180) || (k >= 250 && t > 135))) return {};
    const std::int16_t e = soft_float::exponent(rec.mass());
    // Caps the mass exponent at 71 and keeps the low 16 bits, the mantissa, as they were.
    if (e > 71) rec.set_mass(soft_float::make(71, static_cast<std::uint16_t>(rec.mass())));
    ORV_TRY_VOID(name(index, 10));
    if (k < 30) return {};
    ORV_TRY_VOID(starports(12, 0));
    if (k < 100) return {};
    return station(k > 169 ? 1 : 0, parent);
}

// Callers must store their warmed temperature first, because the floor of 295 is applied to the
// record's value. Both come with tech above 119, so a station is asked for here, of kind 1, or 2
// from tech 242.
Result<void> Generator::terraformed(std::uint32_t index) {
    ORV_TRY(const auto rec, slot(index));
    const std::uint32_t k = tech_;
    rec.set_temperature(std::max<std::uint16_t>(rec.temperature(), 295));
    set_kind(index, kTerraformedWorld.body_type, kTerraformedWorld.model);
    ORV_TRY_VOID(name(index, 8));
    ORV_TRY_VOID(starports(0, k >> 5));
    if (k > 29) return station(k >= 242 ? 2 : k > 49 ? 1 : 0, static_cast<std::uint16_t>(index + 1));
    return {};
}

void Generator::red_giant(std::uint32_t index) {
    // Only a star made after the first few orbits swells; the first stars stay as made.
    if (orbit_counter_ < 3) return;
    const auto rec = body_record::at(std::span<std::uint8_t>(buffer_), index);
    // These changes touch the record alone; body() still returns the first orbit position of the
    // mass class.
    set_kind(index, kRedGiant.body_type, kRedGiant.model);
    rec.set_luminosity(994);
    rec.set_temperature(11273);
    rec.set_mass(soft_float::add_exponent(rec.mass(), -1));
}

// Marks the body as named even when no name text is installed, so its children are treated alike
// with or without it. The record's seed must be set beforehand; if the generator gives no text,
// the old name stays.
Result<void> Generator::name(std::uint32_t index, std::uint32_t kind) {
    ORV_TRY(const auto rec, slot(index));
    rec.set_name_style(static_cast<std::uint8_t>(rec.name_style() | 0x80));
    if (names_ == nullptr) return {};
    if (allegiance_ == 3) {
        if (kind == 6 || kind == 7) kind = 17;
        else if (kind == 8 || kind == 9) kind = 16;
    }
    if (const auto text = names_->generate(kind, rec.seed())) rec.set_name(*text);
    return {};
}

// Adds a station as the record after count_, copied from the hand-made image and then overwritten
// field by field, so what is not set here keeps the image's value. At the port limit, or for a
// kind past the table, it succeeds without adding anything.
Result<void> Generator::station(std::uint32_t kind, std::uint16_t parent) {
    if (ports_made_ >= kMaxPorts || kind >= std::size(kStationKinds)) return {};
    const StationKind& sk = kStationKinds[kind];
    ++ports_made_;
    ++stations_made_;
    ++count_;
    ORV_TRY(const auto rec, slot(count_));
    std::memcpy(rec.bytes().data(), image_.data() + sk.image_record * body_record::kSize, body_record::kSize);
    std::uint16_t model = sk.fixed_model;
    if (sk.model_address != 0) {
        // For kind 2, bits 8 and 9 of the state pick one of four dwords: a state of 0x200 gives 2,
        // an offset of 8 bytes.
        const std::uint32_t spread = kind == 2 ? 4 * ((rng_.a >> 8) & 3) : 0;
        model = dos_u16(sk.model_address + spread);
    }
    rec.set_model(model);
    rec.set_mass(kPortMass);
    rec.set_seed(rng_.a);
    rec.set_parent(parent);
    ++orbit_counter_;
    rec.set_orbit_radius(kStationRadius);
    std::uint32_t period = 0;
    if (parent != 0) {
        ORV_TRY(const auto up, slot(parent - 1u));
        period = orbit_period(kStationRadius >> 16, kStationRadius & 0xFFFF, up.mass());
    }
    rec.set_orbit_period(period);
    if (sk.named) return name(count_, 7);
    return {};
}

// Adds one to four starports to the body in current_, each a copy of one image record. The factor
// times the low half of the state sets the number: 3 x 0x8000 is 0x18000, which gives 2, and a
// factor of 0 still gives 1. The port limit, shared with stations, can cut this short.
Result<void> Generator::starports(std::uint32_t base, std::uint32_t factor) {
    if (ports_made_ >= kMaxPorts) return {};
    const std::uint32_t n = wrapping_mul(factor, rng_.b & 0xFFFF);
    const std::uint32_t ports = n < 0x30000 ? (n >> 16) + 1 : 4;
    // Local words: the generator's own state does not move.
    std::uint32_t h = rng_.b;
    std::uint32_t o = rng_.a;
    // The mask 0x78 below makes this an index into 16 places of 8 bytes, so ports made in a row
    // take neighbouring places and wrap after the last.
    auto m = static_cast<std::uint8_t>(orbit_counter_ * 8 + 8);
    const auto parent = static_cast<std::uint16_t>(current_ + 1);
    for (std::uint32_t p = 0; p < ports; ++p) {
        ++count_;
        ORV_TRY(const auto rec, slot(count_));
        std::memcpy(rec.bytes().data(), image_.data() + kStarportImageRecord * body_record::kSize, body_record::kSize);
        rec.set_mass(kPortMass);
        rec.set_parent(parent);
        const std::uint32_t u = wrapping_add(h, o);
        h = wrapping_add(wrapping_add(h, rotl32(o, 5)), o);
        o = wrapping_add(u, rotl32(h, 16));
        rec.set_seed(o);
        h = u;
        ++orbit_counter_;
        rec.set_orbit_longitude(dos_u16(dos::kStarportPlaces + (m & 0x78)));
        rec.set_orbit_phase(dos_u16(dos::kStarportPlaces + 4 + (m & 0x78)));
        m = static_cast<std::uint8_t>(m + 8);
        ORV_TRY_VOID(name(count_, 6));
        // Tech adds 0 to 7 and the seed 0 to 3, so a pick stays within 10 of its base and the
        // bases 0, 12, 24 and 36 do not overlap. Base 12, tech 100 and a seed of 0x00010001 give
        // 12 + 3 + 1 = 16.
        const std::uint32_t pick = wrapping_add(wrapping_add(base, (tech_ >> 5) & 7), (rec.seed() >> 16) & 3);
        rec.set_model(dos_u16(wrapping_add(dos::kStarportModels, wrapping_mul(4u, pick))));
        if (++ports_made_ >= kMaxPorts) break;
    }
    return {};
}

}  // namespace orv_core::sysgen
