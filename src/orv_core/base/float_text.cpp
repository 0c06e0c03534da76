#include "orv_core/base/float_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace orv_core::float_text {
namespace {

// The shortest round-trip digits of a finite, non-zero magnitude and the decimal
// exponent of its first digit: value = 0.d1d2d3... * 10^(point).
struct Digits {
    std::string digits;  // no leading or trailing zeros
    int point = 0;       // position of the decimal point relative to the first digit
};

template <class F>
Digits shortest(F magnitude) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    auto e = text.find('e');
    std::string_view mant = text.substr(0, e);
    int exp10 = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
    Digits d;
    for (char c : mant)
        if (c != '.') d.digits.push_back(c);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    d.point = exp10 + 1;
    return d;
}

// Digits placed around the point without an exponent.
std::string plain(const Digits& d, bool keep_point_zero) {
    std::string out;
    const int n = static_cast<int>(d.digits.size());
    if (d.point <= 0) {
        out = "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= n) {
        out = d.digits;
        out.append(static_cast<std::size_t>(d.point - n), '0');
        if (keep_point_zero) out += ".0";
    } else {
        out = d.digits.substr(0, static_cast<std::size_t>(d.point));
        out += '.';
        out += d.digits.substr(static_cast<std::size_t>(d.point));
    }
    return out;
}

std::string exponent(const Digits& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(d.point - 1);
    return out;
}

template <class F>
std::string special(F value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-inf" : "inf";
}

template <class F>
std::string display_impl(F value) {
    if (!std::isfinite(value)) return special(value);
    std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    return sign + plain(shortest(std::fabs(value)), false);
}

template <class F>
std::string debug_impl(F value) {
    if (!std::isfinite(value)) return special(value);
    std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0.0";
    F mag = std::fabs(value);
    Digits d = shortest(mag);
    if (mag < F(1e-4) || mag >= F(1e16)) return sign + exponent(d);
    return sign + plain(d, true);
}

}  // namespace

std::string display(double value) { return display_impl(value); }
std::string display(float value) { return display_impl(value); }
std::string debug(double value) { return debug_impl(value); }
std::string debug(float value) { return debug_impl(value); }

std::string json(double value) {
    std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0.0";
    Digits d = shortest(std::fabs(value));
    if (d.point > -5 && d.point <= 16) return sign + plain(d, true);
    return sign + exponent(d);
}

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return special(value);
    // Never through the C library's printf: its decimal point follows the locale.
    decimals = std::max(decimals, 0);
    // At most 309 digits before the point, a sign and the point.
    std::string out(std::size_t{320} + static_cast<std::size_t>(decimals), '\0');
    const auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
    out.resize(static_cast<std::size_t>(r.ptr - out.data()));
    return out;
}

}  // namespace orv_core::float_text
