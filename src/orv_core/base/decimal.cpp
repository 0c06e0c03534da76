#include "orv_core/base/decimal.hpp"

#include "orv_core/base/text.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace orv_core::decimal {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shape of a finite number: digits with an optional point (at least one digit on
// either side) and an optional exponent with at least one digit.
bool is_finite_form(std::string_view s) {
    std::size_t i = 0, n = s.size();
    std::size_t whole = 0, frac = 0;
    while (i < n && is_digit(s[i])) ++i, ++whole;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is_digit(s[i])) ++i, ++frac;
    }
    if (whole + frac == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < n && is_digit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

enum class Form : std::uint8_t { Bad, Finite, Infinite, NotANumber };

// Checks the text and takes off its sign.
Form classify(std::string_view& body, bool& negative) {
    negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    using text::equals_ignoring_ascii_case;
    if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) return Form::Infinite;
    if (equals_ignoring_ascii_case(body, "nan")) return Form::NotANumber;
    return is_finite_form(body) ? Form::Finite : Form::Bad;
}

template <class F, class Convert>
std::optional<F> parse_float(std::string_view text, Convert convert) {
    bool negative = false;
    std::string_view body = text;
    switch (classify(body, negative)) {
    case Form::Bad:
        return std::nullopt;
    case Form::Infinite:
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    case Form::NotANumber:
        return negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
    case Form::Finite:
        break;
    }
    // The checked text holds nothing that the C library reads differently (no spaces, no
    // hexadecimal, no "nan(...)"); out-of-range values come back as infinity or zero.
    std::string copy(body);
    F value = convert(copy.c_str());
    return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) {
    return parse_float<double>(text, [](const char* s) { return strtod_l(s, nullptr, c_locale()); });
}

std::optional<float> parse_f32(std::string_view text) {
    return parse_float<float>(text, [](const char* s) { return strtof_l(s, nullptr, c_locale()); });
}

float to_f32(double value) {
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
        // Half a float step above the largest float (2^103) rounds up to infinity.
        const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        const float big = std::fabs(value) >= limit ? std::numeric_limits<float>::infinity() : FLT_MAX;
        return value < 0 ? -big : big;
    }
    return static_cast<float>(value);
}

}  // namespace orv_core::decimal
