// The 68-byte body record that star-system generation writes for every star, barycentre,
// planet, moon, station and starport, and that the placement of bodies, the object records
// and the maps read back. A body list is a run of such records ended by one whose first
// word is 0. View and MutableView are typed windows on one record's bytes; they own
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace orv_core::body_record {

inline constexpr std::size_t kSize = 68;
inline constexpr std::size_t kNameOffset = 38;
inline constexpr std::size_t kNameSize = kSize - kNameOffset;  // bytes 38..67

// Body types with a meaning of their own; the others come from the class tables.
inline constexpr std::uint16_t kBarycentre = 0;
inline constexpr std::uint16_t kFirstStation = 32;  // 32..34 orbital stations
inline constexpr std::uint16_t kLargeStation = 34;
inline constexpr std::uint16_t kStarport = 35;     // a surface starport

template <class Byte>
class Basic {
public:
    static constexpr bool kMutable = !std::is_const_v<Byte>;

    explicit Basic(std::span<Byte, kSize> bytes) : b_(bytes) {}
    template <class Other>
        requires(!kMutable && !std::is_same_v<Other, Byte>)
    Basic(Basic<Other> other) : b_(other.bytes()) {}

    std::span<Byte, kSize> bytes() const { return b_; }

    std::uint32_t mass() const { return u32(0); }          // soft float, exponent biased +63
    std::uint32_t seed() const { return u32(4); }          // the body's random word, its name seed
    std::uint16_t parent() const { return u16(8); }        // 1-based index of the parent, 0 for none
    std::uint16_t body_type() const { return u16(10); }
    std::uint16_t model() const { return u16(12); }
    std::uint32_t orbit_radius() const { return u32(14); } // soft float, exponent biased +25
    std::uint16_t orbit_phase() const { return u16(18); }  // 16-bit angle on the orbit
    std::uint32_t orbit_period() const { return u32(20); } // soft float; 0 without a parent
    std::uint32_t slot() const { return u32(24); }         // the placement's object slot; not generated
    std::uint32_t luminosity() const { return u32(28); }
    std::uint16_t aux_word() const { return u16(32); }
    std::uint16_t orbit_longitude() const { return u16(34); }
    std::uint16_t temperature() const { return u16(36); }  // kelvin
    // Bytes 38..67. The name ends at its NUL; a long one runs into the fields after byte 57.
    std::span<Byte, kNameSize> name() const { return b_.template subspan<kNameOffset, kNameSize>(); }
    std::uint16_t word58() const { return u16(58); }
    std::uint16_t word60() const { return u16(60); }
    std::uint8_t spin_exponent() const { return b_[62]; }
    // Bits 0-6: the numbering style of this body's children; bit 7: a generated name.
    std::uint8_t name_style() const { return b_[63]; }
    std::uint16_t tilt() const { return u16(66); }

    // True for the record that ends a body list.
    bool ends_list() const { return mass() == 0; }

    void set_mass(std::uint32_t v) const requires kMutable { put32(0, v); }
    void set_seed(std::uint32_t v) const requires kMutable { put32(4, v); }
    void set_parent(std::uint16_t v) const requires kMutable { put16(8, v); }
    void set_body_type(std::uint16_t v) const requires kMutable { put16(10, v); }
    void set_model(std::uint16_t v) const requires kMutable { put16(12, v); }
    void set_orbit_radius(std::uint32_t v) const requires kMutable { put32(14, v); }
    void set_orbit_phase(std::uint16_t v) const requires kMutable { put16(18, v); }
    void set_orbit_period(std::uint32_t v) const requires kMutable { put32(20, v); }
    void set_slot(std::uint32_t v) const requires kMutable { put32(24, v); }
    void set_luminosity(std::uint32_t v) const requires kMutable { put32(28, v); }
    void set_aux_word(std::uint16_t v) const requires kMutable { put16(32, v); }
    void set_orbit_longitude(std::uint16_t v) const requires kMutable { put16(34, v); }
    void set_temperature(std::uint16_t v) const requires kMutable { put16(36, v); }
    void set_word58(std::uint16_t v) const requires kMutable { put16(58, v); }
    void set_word60(std::uint16_t v) const requires kMutable { put16(60, v); }
    void set_spin_exponent(std::uint8_t v) const requires kMutable { b_[62] = v; }
    void set_name_style(std::uint8_t v) const requires kMutable { b_[63] = v; }
    void set_tilt(std::uint16_t v) const requires kMutable { put16(66, v); }
    // Writes the text and a NUL from byte 38, cut at the record's end.
    void set_name(std::string_view text) const requires kMutable {
        for (std::size_t i = 0; i < kNameSize; ++i) {
            b_[kNameOffset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
            if (i >= text.size()) break;
        }
    }

private:
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(b_[at] | (b_[at + 1] << 8)); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    void put16(std::size_t at, std::uint16_t v) const requires kMutable {
        b_[at] = static_cast<std::uint8_t>(v);
        b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void put32(std::size_t at, std::uint32_t v) const requires kMutable {
        put16(at, static_cast<std::uint16_t>(v));
        put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }

    std::span<Byte, kSize> b_;
};

using View = Basic<const std::uint8_t>;
using MutableView = Basic<std::uint8_t>;

// The number of whole records in `records`.
constexpr std::size_t capacity(std::span<const std::uint8_t> records) { return records.size() / kSize; }

// Record `index` of a run of records; the caller keeps the index below capacity().
View at(std::span<const std::uint8_t> records, std::size_t index);
MutableView at(std::span<std::uint8_t> records, std::size_t index);

// The length of the body list: the records before the first whose first word is 0, or
// every whole record when none is.
std::size_t list_length(std::span<const std::uint8_t> records);

// The name of record `index` read as the DOS engine reads it: from byte 38 up to the
// first NUL or the end of `records`, so a name that fills its 30 bytes runs on into the
// next record. Empty when the name would start at or past the end.
std::string list_name(std::span<const std::uint8_t> records, std::size_t index);

}  // namespace orv_core::body_record
