/*
 * Implements the arithmetic and conversions of Ext with integer operations only. Each operation
 * first settles not-a-number, infinity and zero, and only then works on mantissas. Sums and
 * products are built as 128-bit magnitudes and handed to pack, which normalises and rounds them,
 * while division and the conversions do their own shifting and rounding. The finite paths rely on
 * bit 63 being set in every non-zero mantissa, and what they return keeps that rule. There is no
 * shared state, so calls may come in any order.
 */
#include "orv_core/terrain/x87.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <bit>

namespace orv_core::x87 {

using fixed::u128;

namespace {

constexpr std::uint64_t kTopBit = 0x8000000000000000ull;

// Index of the top set bit. The argument must not be zero, which pack rules out before it calls.
std::uint32_t highest_bit128(u128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) return 127u - static_cast<std::uint32_t>(std::countl_zero(high));
    return 63u - static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint64_t>(v)));
}

// Does not normalise: the caller supplies a mantissa with bit 63 set.
Ext finite(bool negative, std::uint64_t mantissa, std::int64_t exponent) {
    return {mantissa, static_cast<std::int32_t>(exponent), kFinite, negative};
}

}  // namespace

Ext Ext::pack(bool negative, std::uint64_t low, std::uint64_t high, std::int32_t base, bool sticky) {
    const u128 magnitude = (u128{high} << 64) | low;
    if (magnitude == 0) return zero(negative);
    const std::uint32_t k = highest_bit128(magnitude);
    std::int64_t exponent = std::int64_t{base} + k;
    // The magnitude fits in 64 bits, so shifting it up is exact and nothing is rounded.
    if (k <= 63) return finite(negative, static_cast<std::uint64_t>(magnitude << (63 - k)), exponent);

    const std::uint32_t shift = k - 63;
    std::uint64_t top = static_cast<std::uint64_t>(magnitude >> shift);
    const u128 rest = magnitude & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    // An exact half goes to the even mantissa, unless sticky says the true value lies a little
    // above the half. For 2^64 + 1 the shift is 1 and the rest equals the half: the mantissa stays
    // 2^63 without sticky and becomes 2^63 + 1 with it.
    if (rest > half || (rest == half && ((top & 1) != 0 || sticky))) {
        // Adding one to a mantissa of all ones would wrap to 0, so it becomes the next power of
        // two.
        if (top == ~std::uint64_t{0}) {
            top = kTopBit;
            ++exponent;
        } else {
            ++top;
        }
    }
    return finite(negative, top, exponent);
}

Ext Ext::add(const Ext& a, const Ext& b) {
    if (a.class_ == kNotANumber || b.class_ == kNotANumber) return not_a_number();
    // Infinities of opposite sign have no sum, while one with a finite value or its own sign stays
    // as it is.
    if (b.class_ == kInfinity) {
        if (a.class_ == kFinite) return b;
        return a.negative == b.negative ? a : not_a_number();
    }
    if (a.class_ == kInfinity) return a;
    // Two zeros add up to a negative zero only when both are negative.
    if (a.is_zero()) return b.is_zero() ? zero(a.negative && b.negative) : b;
    if (b.is_zero()) return a;

    // L is the larger magnitude; on equal magnitudes L is a, so an exact cancellation
    // gives a zero with a's sign.
    const bool a_larger = a.exponent > b.exponent || (a.exponent == b.exponent && a.mantissa >= b.mantissa);
    const Ext& l = a_larger ? a : b;
    const Ext& s = a_larger ? b : a;
    const std::int64_t d = std::int64_t{l.exponent} - s.exponent;

    u128 small = 0;
    bool sticky = true;
    // The smaller mantissa's top bit sits at 126, so a shift of 127 or more would clear it
    // entirely. It then counts only through the sticky flag, which also keeps the shift count
    // below 128.
    if (d < 127) {
        const u128 wide = u128{s.mantissa} << 63;
        const auto count = static_cast<std::uint32_t>(d);
        small = wide >> count;
        sticky = count != 0 && (wide & ((u128{1} << count) - 1)) != 0;
    }
    // Shifting by 63 leaves bit 127 free for the carry of a sum. The base of exponent - 126 gives
    // back l's exponent when the top bit stays at 126, and one more after a carry.
    const u128 large = u128{l.mantissa} << 63;
    // The sticky flag takes one unit off a difference, so that rounding sees the loss.
    const u128 result = l.negative == s.negative ? large + small : large - small - (sticky ? 1 : 0);
    return pack(l.negative, static_cast<std::uint64_t>(result), static_cast<std::uint64_t>(result >> 64),
                static_cast<std::int32_t>(std::int64_t{l.exponent} - 126), sticky);
}

Ext Ext::mul(const Ext& a, const Ext& b) {
    if (a.class_ == kNotANumber || b.class_ == kNotANumber) return not_a_number();
    const bool negative = a.negative != b.negative;
    if (a.class_ == kInfinity || b.class_ == kInfinity) {
        if (a.is_zero() || b.is_zero()) return not_a_number();
        return infinity(negative);
    }
    if (a.is_zero() || b.is_zero()) return zero(negative);
    // Two normalised mantissas multiply to a top bit at 126 or 127. For 1.5 x 1.5 it is 127, so
    // the exponent becomes 0 + 0 - 126 + 127 = 1, as 2.25 needs. The product is exact, hence no
    // sticky flag.
    const u128 product = fixed::mul_wide(a.mantissa, b.mantissa);
    return pack(negative, static_cast<std::uint64_t>(product), static_cast<std::uint64_t>(product >> 64),
                static_cast<std::int32_t>(std::int64_t{a.exponent} + b.exponent - 126), false);
}

Ext Ext::div(const Ext& a, const Ext& b) {
    if (a.class_ == kNotANumber || b.class_ == kNotANumber) return not_a_number();
    const bool negative = a.negative != b.negative;
    if (b.class_ == kInfinity) return a.class_ == kInfinity ? not_a_number() : zero(negative);
    if (a.class_ == kInfinity) return infinity(negative);
    // A finite non-zero value over zero gives a signed infinity, and only zero over zero is
    // invalid.
    if (b.is_zero()) return a.is_zero() ? not_a_number() : infinity(negative);
    if (a.is_zero()) return zero(negative);

    // The mantissas' ratio lies between 1/2 and 2, so the quotient's top bit is at 64 when a's
    // mantissa is at least b's, and at 63 otherwise. 1 / 1 takes the first way with exponent 0,
    // and 1 / 3 the second with exponent 0 - 1 - 64 + 63 = -2.
    const u128 dividend = u128{a.mantissa} << 64;
    u128 q = dividend / b.mantissa;
    const u128 remainder = dividend % b.mantissa;
    std::int64_t exponent = std::int64_t{a.exponent} - b.exponent - 64;
    if ((q >> 64) != 0) {
        // Top bit at 64: one bit is shifted out and rounded, the remainder as the sticky.
        const bool out = (q & 1) != 0;
        q >>= 1;
        exponent += 64;
        if (out && (remainder != 0 || (q & 1) != 0)) {
            if (q == ~std::uint64_t{0}) {
                q = kTopBit;
                ++exponent;
            } else {
                ++q;
            }
        }
        return finite(negative, static_cast<std::uint64_t>(q), exponent);
    }
    // Top bit at 63: kept as it is, the remainder dropped.
    return finite(negative, static_cast<std::uint64_t>(q), exponent + 63);
}

Ext Ext::from_int(std::int32_t value) {
    if (value == 0) return zero(false);
    // The unsigned magnitude also holds the lowest integer, -2^31, which becomes mantissa 2^63
    // with exponent 31. Zero is handled above because it has no highest bit.
    const std::uint32_t magnitude = fixed::unsigned_abs(value);
    const std::uint32_t k = fixed::highest_bit(magnitude);
    return finite(value < 0, std::uint64_t{magnitude} << (63 - k), k);
}

Ext Ext::from_single(std::uint32_t bits) {
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t e = (bits >> 23) & 0xFF;
    const std::uint32_t f = bits & 0x7FFFFF;
    if (e == 0xFF) return f != 0 ? not_a_number() : infinity(negative);
    if (e == 0) {
        if (f == 0) return zero(negative);
        const auto zeros = static_cast<std::int64_t>(std::countl_zero(f));
        // A subnormal is f x 2^-149 and is normalised here. For f = 1 there are 31 leading zeros,
        // and the exponent is -118 - 31 = -149.
        return finite(negative, std::uint64_t{f} << (63 - fixed::highest_bit(f)), -118 - zeros);
    }
    // The implicit leading one becomes bit 63, and the 23 fraction bits fill bits 40 to 62.
    return finite(negative, (std::uint64_t{f} << 40) | kTopBit, std::int64_t{e} - 127);
}

std::uint32_t Ext::to_single() const {
    const std::uint32_t sign = negative ? 0x80000000u : 0;
    if (class_ == kNotANumber) return 0x7FC00000u;
    if (class_ == kInfinity) return sign | 0x7F800000u;
    if (mantissa == 0) return sign;
    std::int64_t e = exponent;
    if (e >= -126) {
        std::uint64_t m = mantissa >> 40;
        const std::uint64_t low = mantissa & ((std::uint64_t{1} << 40) - 1);
        const std::uint64_t half = std::uint64_t{1} << 39;
        if (low > half || (low == half && (m & 1) != 0)) ++m;
        // Rounding carried out of the 24 bits, so the mantissa is halved and the exponent raised.
        // This comes before the overflow test, since it can turn 127 into 128 and so into
        // infinity.
        if (m == (std::uint64_t{1} << 24)) {
            m = std::uint64_t{1} << 23;
            ++e;
        }
        if (e > 127) return sign | 0x7F800000u;
        return sign | static_cast<std::uint32_t>((e + 127) << 23) | static_cast<std::uint32_t>(m & 0x7FFFFF);
    }
    // Below 2^-150, half the smallest subnormal, everything rounds to a signed zero. At exponent
    // -150 the shift is 64, which is why the mantissa is widened to 128 bits.
    if (e < -150) return sign;
    // A subnormal: 41 to 64 bits are shifted out and rounded to even; a carry into bit 23
    // gives the smallest normal number.
    const auto shift = static_cast<std::uint32_t>(41 + (-127 - e));
    const u128 wide = mantissa;
    std::uint64_t m = static_cast<std::uint64_t>(wide >> shift);
    const u128 rest = wide & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    if (rest > half || (rest == half && (m & 1) != 0)) ++m;
    return sign | static_cast<std::uint32_t>(m);
}

std::int32_t Ext::to_int() const {
    if (class_ != kFinite || mantissa == 0 || exponent < 0 || exponent > 63) return 0;
    // Fraction bits are dropped from the magnitude before the sign is applied, so -2.75 gives -2.
    const std::uint64_t magnitude = mantissa >> (63 - exponent);
    if (!negative && magnitude >= kTopBit) return 0;
    if (negative && magnitude > kTopBit) return 0;
    const std::uint64_t value = negative ? 0 - magnitude : magnitude;
    // Only the low 32 bits are kept, so 2^32 + 5 gives 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An Ext holds any 32-bit integer exactly, so to_single is the only rounding: 16777217 becomes
// 16777216.
std::uint32_t single_from_int(std::int32_t value) { return Ext::from_int(value).to_single(); }

}  // namespace orv_core::x87
