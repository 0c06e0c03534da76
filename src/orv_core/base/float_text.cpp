#include "orv_core/base/float_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace orv_core::float_text {
namespace {

// The shortest round-trip digits of a finite, non-zero magnitude and the decimal
// exponent of its first digit: value = 0.d1d2d3... * 10^(point). Held in place: the
// numbers of a save are many.
struct Digits {
    char text[32];      // no leading or trailing zeros
    std::size_t count = 0;
    int point = 0;      // position of the decimal point relative to the first digit
    std::string_view digits() const { return {text, count}; }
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
        if (c != '.') d.text[d.count++] = c;
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
    d.point = exp10 + 1;
    return d;
}

// Digits placed around the point without an exponent.
void append_plain(std::string& out, const Digits& d, bool keep_point_zero) {
    const std::string_view digits = d.digits();
    const int n = static_cast<int>(digits.size());
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += digits;
    } else if (d.point >= n) {
        out += digits;
        out.append(static_cast<std::size_t>(d.point - n), '0');
        if (keep_point_zero) out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(d.point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(d.point));
    }
}

void append_exponent(std::string& out, const Digits& d) {
    const std::string_view digits = d.digits();
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    char exponent[8];
    const auto r = std::to_chars(exponent, exponent + sizeof exponent, d.point - 1);
    out.append(exponent, r.ptr);
}

template <class F>
std::string special(F value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-inf" : "inf";
}

template <class F>
std::string display_impl(F value) {
    if (!std::isfinite(value)) return special(value);
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) return out + "0";
    append_plain(out, shortest(std::fabs(value)), false);
    return out;
}

template <class F>
std::string debug_impl(F value) {
    if (!std::isfinite(value)) return special(value);
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) return out + "0.0";
    F mag = std::fabs(value);
    Digits d = shortest(mag);
    if (mag < F(1e-4) || mag >= F(1e16))
        append_exponent(out, d);
    else
        append_plain(out, d, true);
    return out;
}

}  // namespace

std::string display(double value) { return display_impl(value); }
std::string display(float value) { return display_impl(value); }

std::string debug(double value) { return debug_impl(value); }
std::string debug(float value) { return debug_impl(value); }

std::string json(double value) {
    std::string out;
    append_json(out, value);
    return out;
}

void append_json(std::string& out, double value) {
    if (std::signbit(value)) out += '-';
    if (value == 0) {
        out += "0.0";
        return;
    }
    const Digits d = shortest(std::fabs(value));
    if (d.point > -5 && d.point <= 16)
        append_plain(out, d, true);
    else
        append_exponent(out, d);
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
