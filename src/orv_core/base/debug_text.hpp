// The debug notation of records in developer traces: a scalar as "{:?}" writes it (texts
// quoted, whole floats with ".0"), an optional as "None" or "Some(...)", an array or list
// as "[a, b]", and a record as "Name { field: value, ... }". A record type gives its text
// through a `debug_text` function found beside it; `of` writes any of these.
#pragma once

#include "orv_core/base/format.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::debug {

template <class T>
std::string of(const T& value);

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_list : std::false_type {};
template <class T, std::size_t N>
struct is_list<std::array<T, N>> : std::true_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

}  // namespace detail

// "Name { a: 1, b: None }", fields in the order given.
class Record {
public:
    explicit Record(std::string_view name) : text_(name) {}
    template <class T>
    Record& field(std::string_view name, const T& value) {
        text_ += first_ ? " { " : ", ";
        first_ = false;
        text_ += name;
        text_ += ": ";
        text_ += of(value);
        return *this;
    }
    std::string str() const { return first_ ? text_ : text_ + " }"; }

private:
    std::string text_;
    bool first_ = true;
};

template <class T>
std::string of(const T& value) {
    if constexpr (detail::is_optional<T>::value) {
        return value ? "Some(" + of(*value) + ")" : std::string("None");
    } else if constexpr (detail::is_list<T>::value) {
        std::string out = "[";
        bool first = true;
        for (const auto& v : value) {
            if (!first) out += ", ";
            first = false;
            out += of(v);
        }
        return out + "]";
    } else if constexpr (requires { debug_text(value); }) {
        return debug_text(value);
    } else {
        return format("{:?}", value);
    }
}

}  // namespace orv_core::debug
