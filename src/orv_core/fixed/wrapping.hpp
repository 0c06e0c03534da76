// The DOS engine's word arithmetic. Its 32-bit registers wrap, its shifts take the count
// mod 32 (as the x86 shift instructions do), and its products and quotients are computed
// on wider registers. Every reproduction of that arithmetic goes through these helpers so
// that no signed overflow or oversized shift reaches the C++ compiler.
#pragma once

#include <bit>
#include <cstdint>

namespace orv_core::fixed {

using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

// --- wrapping 32-bit operations -------------------------------------------------------

constexpr u32 wrapping_add(u32 a, u32 b) { return a + b; }
constexpr u32 wrapping_sub(u32 a, u32 b) { return a - b; }
constexpr u32 wrapping_mul(u32 a, u32 b) { return a * b; }
constexpr u32 wrapping_neg(u32 a) { return 0u - a; }

constexpr i32 wrapping_add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 wrapping_sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr i32 wrapping_mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
constexpr i32 wrapping_neg(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }

constexpr i64 wrapping_add(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) + static_cast<u64>(b)); }
constexpr i64 wrapping_sub(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) - static_cast<u64>(b)); }
constexpr i64 wrapping_mul(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) * static_cast<u64>(b)); }
constexpr i64 wrapping_neg(i64 a) { return static_cast<i64>(0ull - static_cast<u64>(a)); }

// Absolute value that wraps like the x86 NEG: |INT_MIN| stays INT_MIN.
constexpr i32 wrapping_abs(i32 a) { return a < 0 ? wrapping_neg(a) : a; }
// The magnitude as an unsigned word: |INT_MIN| is 0x80000000.
constexpr u32 unsigned_abs(i32 a) { return a < 0 ? 0u - static_cast<u32>(a) : static_cast<u32>(a); }

// --- shifts with the x86 count rule (count mod 32) ---------------------------------------

constexpr u32 shl32(u32 a, u32 count) { return a << (count & 31); }
constexpr u32 shr32(u32 a, u32 count) { return a >> (count & 31); }
constexpr i32 shl32(i32 a, u32 count) { return static_cast<i32>(static_cast<u32>(a) << (count & 31)); }
// Arithmetic right shift: the sign bit is copied in.
constexpr i32 sar32(i32 a, u32 count) { return a >> (count & 31); }

constexpr u32 rotl32(u32 a, u32 count) {
    count &= 31;
    return count == 0 ? a : (a << count) | (a >> (32 - count));
}
constexpr u32 rotr32(u32 a, u32 count) {
    count &= 31;
    return count == 0 ? a : (a >> count) | (a << (32 - count));
}
// The 16-bit rotation of the DOS engine's word registers (count mod 16).
constexpr std::uint16_t rotl16(std::uint16_t a, u32 count) {
    count &= 15;
    const u32 v = a;
    return static_cast<std::uint16_t>(count == 0 ? v : (v << count) | (v >> (16 - count)));
}

// --- shifts with a defined result for every count (no mod rule) --------------------------
// For the places where the DOS code shifts a 64-bit pair or where a count is taken from
// data: counts at or beyond the width give 0 (or the sign fill for arithmetic shifts).

constexpr u64 shl64_sat(u64 a, u32 count) { return count >= 64 ? 0 : a << count; }
constexpr u64 shr64_sat(u64 a, u32 count) { return count >= 64 ? 0 : a >> count; }
constexpr i64 shl64_sat(i64 a, u32 count) { return count >= 64 ? 0 : static_cast<i64>(static_cast<u64>(a) << count); }
constexpr i64 sar64_sat(i64 a, u32 count) { return count >= 64 ? (a < 0 ? -1 : 0) : a >> count; }
constexpr i32 sar32_sat(i32 a, u32 count) { return count >= 32 ? (a < 0 ? -1 : 0) : a >> count; }
constexpr u32 shr32_sat(u32 a, u32 count) { return count >= 32 ? 0 : a >> count; }
constexpr u32 shl32_sat(u32 a, u32 count) { return count >= 32 ? 0 : a << count; }

// --- widening products ---------------------------------------------------------------

constexpr i64 mul_wide(i32 a, i32 b) { return static_cast<i64>(a) * static_cast<i64>(b); }
constexpr u64 mul_wide(u32 a, u32 b) { return static_cast<u64>(a) * static_cast<u64>(b); }

__extension__ using i128 = __int128;
__extension__ using u128 = unsigned __int128;
constexpr i128 mul_wide(i64 a, i64 b) { return static_cast<i128>(a) * static_cast<i128>(b); }
constexpr u128 mul_wide(u64 a, u64 b) { return static_cast<u128>(a) * static_cast<u128>(b); }

// The high 32 bits of a signed 32x32 product (the EDX of IMUL).
constexpr i32 mul_high(i32 a, i32 b) { return static_cast<i32>(static_cast<u64>(mul_wide(a, b)) >> 32); }

// --- guarded division ----------------------------------------------------------------
// The x86 IDIV faults on a zero divisor and on INT_MIN / -1; the DOS code never reaches
// either on its own data, so these give a defined value instead: 0 for a zero divisor,
// and the wrapped quotient INT_MIN (remainder 0) for INT_MIN / -1.

constexpr i32 div_trunc(i32 a, i32 b) {
    if (b == 0) return 0;
    if (b == -1) return wrapping_neg(a);
    return a / b;
}
constexpr i32 rem_trunc(i32 a, i32 b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}
constexpr i64 div_trunc(i64 a, i64 b) {
    if (b == 0) return 0;
    if (b == -1) return wrapping_neg(a);
    return a / b;
}
constexpr i64 rem_trunc(i64 a, i64 b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// Narrowing to a 32-bit word keeps the low bits (two's complement).
constexpr i32 low32(i64 a) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(a))); }
constexpr u32 low32(u64 a) { return static_cast<u32>(a); }

// --- 1.31 fixed point ------------------------------------------------------------------
// A 1.31 value v stands for v / 2^31. The fixed product is the exact 64-bit product shifted
// right by 31 with the low 32 bits kept; each product is rounded on its own.

constexpr i32 mul_1_31(i32 a, i32 b) { return low32(mul_wide(a, b) >> 31); }

// --- bit fields ----------------------------------------------------------------------

// Index of the highest set bit; 0 for 0 (as the DOS code's bit scans are used).
constexpr u32 highest_bit(u32 v) { return v == 0 ? 0 : 31u - static_cast<u32>(std::countl_zero(v)); }
constexpr u32 highest_bit(u64 v) { return v == 0 ? 0 : 63u - static_cast<u32>(std::countl_zero(v)); }

// The low `bits` bits of `value` read as a two's complement number. A field of 0 bits is
// empty and reads as 0; 32 bits or more take the whole word.
constexpr i32 sign_extend(u32 value, u32 bits) {
    if (bits == 0) return 0;
    if (bits >= 32) return static_cast<i32>(value);
    const u32 shift = 32 - bits;
    return static_cast<i32>(value << shift) >> shift;
}

}  // namespace orv_core::fixed
