// The format notation of the system's texts: "{}" placeholders with the few specs the
// messages use: zero-padded width ("{:03}"), hexadecimal ("{:x}", "{:02X}", "{:#x}",
// "{:#06x}"; the alternate form counts "0x" in the width and writes zero as "0x0"),
// fixed decimals ("{:.2}") and the debug form ("{:?}": strings quoted, whole floats
// with ".0"). "{{" and "}}" stand for braces. Plain "{}" of a float is its shortest
// round-trip text without an exponent. A negative integer in hexadecimal shows its
// two's complement at its own width.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv_core {

class FormatArg {
public:
    enum class Kind : std::uint8_t { Signed, Unsigned, Double, Float, Text, Char, Bool };

    template <std::signed_integral I>
        requires(!std::same_as<I, char> && !std::same_as<I, bool>)
    FormatArg(I v) : kind_(Kind::Signed), bits_(sizeof(I) * 8), i_(v) {}
    template <std::unsigned_integral U>
        requires(!std::same_as<U, bool>)
    FormatArg(U v) : kind_(Kind::Unsigned), bits_(sizeof(U) * 8), u_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(float v) : kind_(Kind::Float), f_(v) {}
    FormatArg(char v) : kind_(Kind::Char), c_(v) {}
    FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    unsigned bits() const { return bits_; }
    std::int64_t as_signed() const { return i_; }
    std::uint64_t as_unsigned() const { return u_; }
    double as_double() const { return d_; }
    float as_float() const { return f_; }
    char as_char() const { return c_; }
    bool as_bool() const { return b_; }
    std::string_view as_text() const { return s_; }

private:
    Kind kind_;
    unsigned bits_ = 64;
    union {
        std::int64_t i_;
        std::uint64_t u_;
        double d_;
        float f_;
        char c_;
        bool b_;
    };
    std::string_view s_;
};

// Formats with a list of arguments. A placeholder without an argument, or a format this
// notation does not know, is a programming fault: it is written as "{?}" so that it shows.
std::string format_args(std::string_view fmt, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return format_args(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return format_args(fmt, list);
    }
}

}  // namespace orv_core
