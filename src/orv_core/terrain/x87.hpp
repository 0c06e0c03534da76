// Extended-precision arithmetic as the DOS engine's floating-point unit did it: a 64-bit
// mantissa rounded to nearest (ties to even) after every operation, with the conversions
// from and to single precision and integers that the atmosphere haze uses. Everything is
// integer arithmetic, so the haze gives the same bits on every machine; the host's
// floating-point unit takes no part.
#pragma once

#include <cstdint>

namespace orv_core::x87 {

// Ext::class_ values.
inline constexpr std::uint8_t kFinite = 0;  // zero included
inline constexpr std::uint8_t kInfinity = 1;
inline constexpr std::uint8_t kNotANumber = 2;

struct Ext {
    // A finite non-zero value has bit 63 set and stands for mantissa / 2^63 x 2^exponent.
    // Zero and infinity have mantissa 0 and exponent 0.
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;  // unbiased and unbounded
    std::uint8_t class_ = kFinite;
    bool negative = false;

    // The not-a-number of every invalid operation: negative, mantissa and exponent 0.
    static Ext not_a_number() { return {0, 0, kNotANumber, true}; }
    static Ext infinity(bool negative) { return {0, 0, kInfinity, negative}; }
    static Ext zero(bool negative) { return {0, 0, kFinite, negative}; }

    bool is_zero() const { return class_ == kFinite && mantissa == 0; }
    Ext negated() const {
        Ext out = *this;
        out.negative = !negative;
        return out;
    }

    static Ext add(const Ext& a, const Ext& b);
    static Ext mul(const Ext& a, const Ext& b);
    // A quotient whose top bit lands at bit 63 is truncated, not rounded: the DOS engine's
    // division rounds only when the quotient of the mantissas reaches bit 64.
    static Ext div(const Ext& a, const Ext& b);
    // The 128-bit magnitude high:low rounded to 64 bits; the exponent is base + the index
    // of its highest set bit. `sticky` says that non-zero bits were lost before.
    static Ext pack(bool negative, std::uint64_t low, std::uint64_t high, std::int32_t base, bool sticky);

    static Ext from_int(std::int32_t value);
    // Exact, from the bits of an IEEE single.
    static Ext from_single(std::uint32_t bits);
    // The bits of the nearest IEEE single (ties to even); not-a-number gives 0x7FC00000.
    std::uint32_t to_single() const;
    // Truncated toward zero, modulo 2^32; 0 for infinity, not-a-number, a magnitude below
    // one, an exponent above 63 and a positive value of 2^63 or more.
    std::int32_t to_int() const;

    friend bool operator==(const Ext&, const Ext&) = default;
};

// An integer rounded straight to single precision (the nearest value, ties to even).
std::uint32_t single_from_int(std::int32_t value);

}  // namespace orv_core::x87
