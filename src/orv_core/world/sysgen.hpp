// Star-system generation: turns one star of the galaxy into the list of its bodies (stars,
// barycentres, planets, moons, orbital stations and surface starports) as 68-byte body
// records, exactly as the DOS game does, or copies them from the hand-made image for the
// stars whose system was laid out by hand. The generator borrows the special-system table
// (whose DOS data holds the class, orbit-zone, starport and station tables) and, once
// given, the person-name text; it owns the hand-made image and an 80-record body buffer.
//
// The generation steps are public: the flow of `generate` calls them, and a caller can
// run one of them on its own against the generator's current state.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/random_state.hpp"
#include "orv_core/world/sysgen_handcoded.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::names {
class Names;
}
namespace orv_core::sector {
class Strings;
class Tables;
}  // namespace orv_core::sector

namespace orv_core::sysgen {

// What a system is generated from.
struct Params {
    std::uint32_t seed = 0;          // 0 for a hand-made system
    std::uint32_t start_mass = 0;
    std::uint32_t multiplicity = 0;  // companion stars, 0..7
    std::uint32_t id = 0;            // system id
    std::uint32_t tech_level = 0;    // byte 5 of the system's special-system record
    std::array<std::uint8_t, 20> name{};  // the first 20 bytes of the system's name, zero padded
};

// The parameters of system `id`; none when the system has no name or its star index lies
// past the sector's stars.
std::optional<Params> params_for(std::uint32_t id, const sector::Tables& sectors, const galaxy::Tables& systems,
                                 const sector::Strings& strings);

// The generator's step: t = a + b, b' = rotl(t, 5), a' = rotl(a, 3) + t + b'. It differs
// from the sector step by the added b'.
void system_step(RandomState& state);

// The orbital period as a soft float, from the orbit radius's exponent half and mantissa
// and the parent's mass word.
std::uint32_t orbit_period(std::uint32_t radius_exponent, std::uint32_t radius_mantissa, std::uint32_t parent_mass);

class Generator {
public:
    static constexpr std::size_t kRecords = 80;       // room in the body buffer
    static constexpr std::uint32_t kMaxBodies = 60;   // made by the body step
    static constexpr std::uint32_t kMaxPorts = 18;    // stations and starports
    static constexpr std::uint16_t kRefused = 0xFFFF; // the body step's answer past kMaxBodies

    // The hand-made image without names and a zero-filled body buffer.
    static Generator create(const galaxy::Tables& systems);
    // Installs the person-name generator (borrowed) and rebuilds the image with names.
    void set_names(const names::Names& names);

    // Generates the system into the body buffer and returns the number of bodies, or a
    // text naming the system when its bodies and the zero word after them do not fit the
    // buffer, when the system tables cannot classify a mass, or when a hand-made layout
    // lies past the image; after an error the buffer holds an empty list. The buffer is
    // not cleared first: fields that no step writes keep what an earlier system left
    // there, as in the DOS game.
    Result<std::uint32_t> generate(const Params& params);

    // Body `index`'s name, from byte 38 up to its NUL or the end of the buffer; empty when
    // the index lies past the buffer.
    std::string name_of(std::size_t index) const;
    // Sets body `index`'s model; false (and nothing changed) past the buffer.
    bool set_word(std::size_t index, std::uint16_t model);

    // The whole body buffer, 80 records; the list ends at the record after the last body.
    std::span<const std::uint8_t> buffer() const { return buffer_; }
    body_record::View record(std::size_t index) const { return body_record::at(buffer(), index); }
    std::uint32_t body_count() const { return count_; }
    std::uint32_t ports_made() const { return ports_made_; }
    std::uint32_t stations_made() const { return stations_made_; }
    // Indices of the numbered bodies made while a multiple star was built.
    const std::vector<std::uint8_t>& body_list() const { return body_list_; }
    // Set by the last `generate` when the default layout stood in for a hand-made layout
    // whose rows are not known; empty otherwise.
    const std::string& notice() const { return notice_; }
    const HandmadeImage& image() const { return image_; }
    const RandomState& state() const { return rng_; }

    // --- the generation steps --------------------------------------------------------
    // Fills in body `index`'s mass, orbit, seed, parent, longitude, tilt and heat.
    Result<void> orbit(std::uint32_t index, std::uint16_t parent, std::uint32_t scale, std::uint32_t factor,
                       std::uint32_t mass);
    // A barycentre with two stars, or a star with a close companion; returns star_factor x 8.
    Result<std::uint32_t> pair(std::uint16_t parent, std::uint32_t mass, std::uint32_t scale, std::uint32_t factor,
                               std::uint32_t star_factor, std::string_view name);
    // Walks outward from body `parent`, drawing orbits and masses and recursing for moons.
    Result<void> planets(std::uint16_t parent, std::uint32_t spacing_seed, std::uint32_t first_position,
                         std::uint32_t scale, std::uint32_t mass_scale, std::string_view name,
                         std::uint32_t child_numbers);
    // Makes one body at the body count; returns its children's first orbit position, or
    // kRefused when 60 bodies have been made.
    Result<std::uint16_t> body(std::uint32_t mass, std::uint16_t parent, std::uint32_t scale, std::uint32_t factor,
                               std::string_view name);
    // An orbital station of `kind` (0..4) around body `parent` (1-based).
    Result<void> station(std::uint32_t kind, std::uint16_t parent);
    // Surface starports on the body whose class routine runs.
    Result<void> starports(std::uint32_t base, std::uint32_t factor);
    // Gives body `index` a generated name of `kind`.
    Result<void> name(std::uint32_t index, std::uint32_t kind);

private:
    explicit Generator(const galaxy::Tables& systems) : systems_(systems) {}

    struct MassClass;
    Result<body_record::MutableView> slot(std::uint32_t index);
    Result<std::uint32_t> dos_word(std::uint32_t address) const;
    std::uint16_t dos_u16(std::uint32_t address) const;
    Result<MassClass> mass_class(std::uint32_t mass) const;
    Error overflow() const;
    void reset(const Params& params);
    Result<void> generated(const Params& params);
    Result<void> handmade();
    Result<void> heat(std::uint32_t index);
    std::string child_mark();
    Result<void> class_routine(std::uint16_t tag, std::uint32_t index, std::uint32_t mass);
    Result<void> rocky_by_temperature(std::uint32_t index, std::uint32_t mass);
    Result<void> small_rocky(std::uint32_t index);
    Result<void> terraformed(std::uint32_t index);
    void red_giant(std::uint32_t index);
    void set_kind(std::uint32_t index, std::uint16_t body_type, std::uint16_t model);

    galaxy::Tables systems_;
    const names::Names* names_ = nullptr;
    HandmadeImage image_{};
    std::array<std::uint8_t, kRecords * body_record::kSize> buffer_{};
    std::vector<std::uint8_t> body_list_;
    RandomState rng_;
    std::string system_name_;
    std::string notice_;
    std::uint32_t count_ = 0;          // bodies in the list
    std::uint32_t orbit_counter_ = 0;  // orbits, stations and starports made
    std::uint32_t start_mass_ = 0;
    std::uint32_t id_ = 0;
    std::uint32_t tech_ = 0;
    std::uint32_t allegiance_ = 0;     // class word >> 6 of the system's record
    std::uint32_t current_ = 0;        // the body whose class routine runs
    // The DOS engine's byte counters.
    std::uint8_t bodies_made_ = 0;
    std::uint8_t star_letter_ = 0;
    std::uint8_t style_ = 0;           // naming style of the current level
    std::array<std::uint8_t, 3> child_{};  // child numbers, one per style
    std::uint8_t companions_ = 0;      // companion stars still to place
    std::uint8_t ports_made_ = 0;      // stations and starports
    std::uint8_t stations_made_ = 0;
    bool listing_ = false;             // inside the pair step: numbered bodies join body_list_
};

}  // namespace orv_core::sysgen
