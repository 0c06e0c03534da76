// Stored records bound to their members: one table of (key, presence, member pointer)
// per record, from which its field table, its reader (`read_record`) and its writer
// (`write_record`) are made, so that every key is spelt once and a record with eighty
// fields needs no eighty-case switch.
//
// Values are read and written by `Codec<T>`: integers checked against their width,
// booleans, floats (a non-finite one written as null), texts, fixed-length arrays of any
// of these ("an array of length N"), lists ("a sequence"), optional values (null is none),
// pairs ("a tuple of size 2") and nested records with `read_json` / `write_json`. A
// record's enumerations get their own `Codec` specialisation in the record's source file,
// most often a `NamedCodec`.
#pragma once

#include "orv_core/base/format.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/record.hpp"
#include "orv_core/json/writer.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orv_core::json {

template <class T>
struct Codec;

template <std::integral I>
    requires(!std::same_as<I, bool>)
struct Codec<I> {
    static Result<void> read(Reader& in, I& out) {
        ORV_TRY(out, in.read_integer<I>());
        return {};
    }
    static void write(Writer& w, I v) { w.integer(v); }
};

template <>
struct Codec<bool> {
    static Result<void> read(Reader& in, bool& out) {
        ORV_TRY(out, in.read_bool());
        return {};
    }
    static void write(Writer& w, bool v) { w.boolean(v); }
};

template <>
struct Codec<double> {
    static Result<void> read(Reader& in, double& out) {
        ORV_TRY(out, in.read_f64());
        return {};
    }
    static void write(Writer& w, double v) { w.number(v); }
};

template <>
struct Codec<std::string> {
    static Result<void> read(Reader& in, std::string& out) {
        ORV_TRY(out, in.read_string());
        return {};
    }
    static void write(Writer& w, const std::string& v) { w.string(v); }
};

inline constexpr std::string_view kVariantIdentifier = "variant identifier";
inline constexpr std::string_view kAnyValue{};

// An enumeration stored by name: `Names()` lists the names in value order, and a name or
// {"Name": null} reads back. `Expected` names what a value of another type should have
// been (empty: the reader's plain "expected value"). A record's enumeration takes it as
// `template <> struct Codec<E> : NamedCodec<E, &e_names> {};`.
template <class E, std::span<const std::string_view> (*Names)(), const std::string_view& Expected = kVariantIdentifier>
struct NamedCodec {
    static Result<void> read(Reader& in, E& out) {
        ORV_TRY(const std::size_t index, in.read_variant(Names(), Expected));
        out = static_cast<E>(index);
        return {};
    }
    static void write(Writer& w, E v) { w.string(Names()[static_cast<std::size_t>(v)]); }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static Result<void> read(Reader& in, std::array<T, N>& out) {
        const std::string expected = format("an array of length {}", N);
        return in.read_fixed(N, expected, [&](Reader& e, std::size_t k) { return Codec<T>::read(e, out[k]); });
    }
    static void write(Writer& w, const std::array<T, N>& v) {
        w.begin_array();
        for (const T& e : v) Codec<T>::write(w, e);
        w.end_array();
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static Result<void> read(Reader& in, std::vector<T>& out) {
        out.clear();
        return in.read_list([&](Reader& e) -> Result<void> {
            T value{};
            ORV_TRY_VOID(Codec<T>::read(e, value));
            out.push_back(std::move(value));
            return {};
        });
    }
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_array();
        for (const T& e : v) Codec<T>::write(w, e);
        w.end_array();
    }
};

// A pair: an array of the two values ("a tuple of size 2").
template <class A, class B>
struct Codec<std::pair<A, B>> {
    static Result<void> read(Reader& in, std::pair<A, B>& out) {
        return in.read_fixed(2, "a tuple of size 2", [&](Reader& e, std::size_t k) {
            return k == 0 ? Codec<A>::read(e, out.first) : Codec<B>::read(e, out.second);
        });
    }
    static void write(Writer& w, const std::pair<A, B>& v) {
        w.begin_array();
        Codec<A>::write(w, v.first);
        Codec<B>::write(w, v.second);
        w.end_array();
    }
};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
struct Codec<std::optional<T>> {
    static Result<void> read(Reader& in, std::optional<T>& out) {
        ORV_TRY(const bool null, in.take_null());
        if (null) {
            out.reset();
            return {};
        }
        T value{};
        ORV_TRY_VOID(Codec<T>::read(in, value));
        out = std::move(value);
        return {};
    }
    static void write(Writer& w, const std::optional<T>& v) {
        if (v)
            Codec<T>::write(w, *v);
        else
            w.null();
    }
};

// A nested record with its own JSON form.
template <class T>
concept SelfCoded = requires(const T& t, Writer& w, Reader& r) {
    t.write_json(w);
    { T::read_json(r) } -> std::same_as<Result<T>>;
};

template <SelfCoded T>
struct Codec<T> {
    static Result<void> read(Reader& in, T& out) {
        ORV_TRY(out, T::read_json(in));
        return {};
    }
    static void write(Writer& w, const T& v) { v.write_json(w); }
};

// An index into one of the game's lists: an unsigned 64-bit value whose failures name
// it "usize". The type is the same as a u64's, so a member says it by `member_with`.
struct IndexCodec {
    static Result<void> read(Reader& in, std::size_t& out) {
        ORV_TRY(out, in.read_index());
        return {};
    }
    static void write(Writer& w, std::size_t v) { w.integer(v); }
};

// An optional value read and written by codec C: null is none.
template <class C>
struct OptionalCodec {
    template <class T>
    static Result<void> read(Reader& in, std::optional<T>& out) {
        ORV_TRY(const bool null, in.take_null());
        if (null) {
            out.reset();
            return {};
        }
        T value{};
        ORV_TRY_VOID(C::read(in, value));
        out = std::move(value);
        return {};
    }
    template <class T>
    static void write(Writer& w, const std::optional<T>& v) {
        if (v)
            C::write(w, *v);
        else
            w.null();
    }
};

// One key of a record, the member it stands for and the codec of its value.
template <class R, class M, class C = Codec<M>>
struct Member {
    Field field;
    M R::*member;
    using codec = C;
};

template <class R, class M>
constexpr Member<R, M> member(std::string_view name, M R::*m, Presence presence = Presence::Required) {
    return {Field{name, presence}, m};
}

// A member whose value codec C gives instead of `Codec<M>` (an index, for one).
template <class C, class R, class M>
constexpr Member<R, M, C> member_with(std::string_view name, M R::*m, Presence presence = Presence::Required) {
    return {Field{name, presence}, m};
}

// What a record's reader does with a key it does not know.
enum class Unknown : std::uint8_t { Skip, Refuse };

// The whole table of a record, in declaration order.
template <class R, class... Ms>
class Members {
public:
    constexpr Members(std::string_view record_name, Ms... members)
        : name_(record_name), fields_{members.field...}, members_(members...) {}

    static constexpr std::size_t size() { return sizeof...(Ms); }
    constexpr std::span<const Field> fields() const { return fields_; }

    // An Omissible member that holds none is left out, key and all, and so is field i
    // when `also_omit(i)` answers true (a value left out while it is 0, say).
    void write(Writer& out, const R& record, const std::function<bool(std::size_t)>& also_omit = {}) const {
        write_record(
            out, fields_,
            [&](Writer& w, std::size_t i) {
                at(i, [&](const auto& m) { std::remove_cvref_t<decltype(m)>::codec::write(w, record.*m.member); });
            },
            [&](std::size_t i) {
                bool omit = also_omit && also_omit(i);
                at(i, [&](const auto& m) {
                    if constexpr (kIsOptional<std::remove_cvref_t<decltype(record.*m.member)>>)
                        omit = omit || (m.field.presence == Presence::Omissible && !(record.*m.member).has_value());
                });
                return omit;
            });
    }

    // A record made with its own defaults, then read: the body of most records' readers.
    Result<R> read_new(Reader& in) const {
        R record{};
        if (auto done = read(in, record); !done) return std::move(done).error();
        return record;
    }

    // Reads into `record`, which holds the values of the keys that may be absent.
    Result<void> read(Reader& in, R& record, Unknown unknown = Unknown::Refuse) const {
        const RecordShape shape{name_, fields_, unknown == Unknown::Refuse};
        return read_record(in, shape, [&](Reader& r, std::size_t i) {
            Result<void> done;
            at(i, [&](const auto& m) { done = std::remove_cvref_t<decltype(m)>::codec::read(r, record.*m.member); });
            return done;
        });
    }

private:
    template <class F>
    void at(std::size_t i, F&& f) const {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == i ? f(std::get<I>(members_)) : void()), ...);
        }(std::index_sequence_for<Ms...>{});
    }

    std::string_view name_;
    std::array<Field, sizeof...(Ms)> fields_;
    std::tuple<Ms...> members_;
};

template <class R, class... M, class... C>
Members(std::string_view, Member<R, M, C>...) -> Members<R, Member<R, M, C>...>;

}  // namespace orv_core::json
