// Reading decimal numbers from the texts the system reads (command line, preferences,
// bindings, input recordings, JSON), the counterpart of float_text's writing. Neither
// follows the C library's locale: a decimal comma never changes what a number reads as.
// Unsigned numbers: one optional leading "+", then digits only, no overflow.
// Floating-point numbers: an optional sign, digits with an optional point and exponent,
// or the words inf, infinity and nan in any letter case; no spaces, no hexadecimal.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace orv_core::decimal {

template <std::unsigned_integral T>
std::optional<T> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A value too large for the type reads as an infinity and one too small as zero, both
// with the text's sign; the nearest value is taken otherwise.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// Float to narrower numbers as the game converts them: rounded to the nearest float
// (infinite beyond the float range); truncated toward zero and saturated at the ends of
// the integer range, not-a-number giving 0. Never undefined, whatever the float.
float to_f32(double value);

template <std::integral I>
    requires(!std::same_as<I, bool>)
I to_saturating(double value) {
    if (std::isnan(value)) return 0;
    // The bounds are powers of two, exact in a double: -2^(n-1) or 0, and 2^(n-1) or 2^n.
    constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    if (value <= kLow) return std::numeric_limits<I>::min();
    if (value >= kHigh) return std::numeric_limits<I>::max();
    return static_cast<I>(value);  // truncates toward zero
}

// The same after rounding halves away from zero (positions and orientation words).
template <std::integral I>
    requires(!std::same_as<I, bool>)
I round_saturating(double value) {
    return to_saturating<I>(std::round(value));
}

inline std::uint64_t to_u64_saturating(double value) { return to_saturating<std::uint64_t>(value); }
inline std::int32_t to_i32_saturating(double value) { return to_saturating<std::int32_t>(value); }
inline std::int64_t to_i64_saturating(double value) { return to_saturating<std::int64_t>(value); }

}  // namespace orv_core::decimal
