// Errors as values: an operation that can fail gives its value or an Error carrying a
// ready-to-show English text. Callers pass the text up unchanged or behind a fixed prefix
// (`Error{path_text(p) + ": " + e.text}`); nothing is thrown across module boundaries.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orv_core {

struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
public:
    using value_type = T;

    Result(const T& value) : v_(std::in_place_index<0>, value) {}
    Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Error> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Result>)
    Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const& { assert(!ok()); return std::get<1>(v_); }
    Error&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    using value_type = void;

    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    void value() const { assert(ok_); }
    const Error& error() const& { assert(!ok_); return error_; }
    Error&& error() && { assert(!ok_); return std::move(error_); }

private:
    Error error_{};
    bool ok_ = true;
};

// Ends the enclosing function with the error of `expr` when it failed; otherwise gives nothing.
#define ORV_TRY_VOID(expr)                                   \
    do {                                                     \
        auto orv_try_result_ = (expr);                       \
        if (!orv_try_result_.ok())                           \
            return std::move(orv_try_result_).error();       \
    } while (false)

// `ORV_TRY(auto x, expr);` binds the value of `expr` or returns its error.
#define ORV_TRY_CONCAT_(a, b) a##b
#define ORV_TRY_NAME_(line) ORV_TRY_CONCAT_(orv_try_value_, line)
#define ORV_TRY(decl, expr)                                         \
    auto ORV_TRY_NAME_(__LINE__) = (expr);                          \
    if (!ORV_TRY_NAME_(__LINE__).ok())                              \
        return std::move(ORV_TRY_NAME_(__LINE__)).error();          \
    decl = std::move(ORV_TRY_NAME_(__LINE__)).value()

}  // namespace orv_core
