// The check of the saved-record targets: a record read from the input is written and
// must read back equal; the written text must then write again unchanged.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace orv_fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// `read(Reader&)` gives a Result<T>, `write(Writer&, const T&)` writes it. The record as
// read, or none when the reader refused the text.
template <class T, class Read, class Write>
std::optional<T> read_and_write_back(std::string_view text, Read read, Write write) {
    using orv_core::json::Reader;
    using orv_core::json::Writer;
    auto value = orv_core::json::read_document<T>(text, [&](Reader& r) { return read(r); });
    if (!value) return std::nullopt;
    Writer w;
    write(w, *value);
    const auto written = w.document();
    if (!written) std::abort();
    auto again = orv_core::json::read_document<T>(*written, [&](Reader& r) { return read(r); });
    if (!again || !(*again == *value)) std::abort();
    Writer w2;
    write(w2, *again);
    const auto rewritten = w2.document();
    if (!rewritten || *rewritten != *written) std::abort();
    return std::move(*value);
}

// As above for a record type with its own `read_json` and `write_json`.
template <class T>
std::optional<T> read_and_write_back(std::string_view text) {
    return read_and_write_back<T>(
        text, [](orv_core::json::Reader& r) { return T::read_json(r); },
        [](orv_core::json::Writer& w, const T& v) { v.write_json(w); });
}

}  // namespace orv_fuzz
