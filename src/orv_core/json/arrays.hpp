// Fixed-length arrays of integers in stored records: written as a JSON array, read back
// from an array of exactly that many values, each checked against the element's width
// ("invalid length 2, expected an array of length 3" for a short array). Nested arrays
// (rows of a matrix) are read and written element array by element array.
#pragma once

#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <string>

namespace orv_core::json {

template <std::integral I, std::size_t N>
void write_integers(Writer& out, const std::array<I, N>& values) {
    out.begin_array();
    for (I v : values) out.integer(v);
    out.end_array();
}

template <std::integral I, std::size_t N>
Result<void> read_integers(Reader& in, std::array<I, N>& values) {
    const std::string expected = format("an array of length {}", N);
    return in.read_fixed(N, expected, [&](Reader& e, std::size_t k) -> Result<void> {
        ORV_TRY(values[k], e.read_integer<I>());
        return {};
    });
}

// Rows of integers: an array of M arrays of N.
template <std::integral I, std::size_t N, std::size_t M>
void write_integer_rows(Writer& out, const std::array<std::array<I, N>, M>& rows) {
    out.begin_array();
    for (const auto& row : rows) write_integers(out, row);
    out.end_array();
}

template <std::integral I, std::size_t N, std::size_t M>
Result<void> read_integer_rows(Reader& in, std::array<std::array<I, N>, M>& rows) {
    const std::string expected = format("an array of length {}", M);
    return in.read_fixed(M, expected, [&](Reader& e, std::size_t k) { return read_integers(e, rows[k]); });
}

}  // namespace orv_core::json
