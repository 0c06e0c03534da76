// Fixed-length arrays of integers in stored records: written as a JSON array, read back
// from an array of exactly that many values, each checked against the element's width
// ("invalid length 2, expected an array of length 3" for a short array). Nested arrays
// (rows of a matrix) are read and written element array by element array. These are the
// member codecs' array forms under names for records that are not member tables.
#pragma once

#include "orv_core/json/members.hpp"

#include <array>
#include <concepts>
#include <cstddef>

namespace orv_core::json {

template <class I>
concept Integer = std::integral<I> && !std::same_as<I, bool>;

template <Integer I, std::size_t N>
void write_integers(Writer& out, const std::array<I, N>& values) {
    Codec<std::array<I, N>>::write(out, values);
}

template <Integer I, std::size_t N>
Result<void> read_integers(Reader& in, std::array<I, N>& values) {
    return Codec<std::array<I, N>>::read(in, values);
}

// Rows of integers: an array of M arrays of N.
template <Integer I, std::size_t N, std::size_t M>
void write_integer_rows(Writer& out, const std::array<std::array<I, N>, M>& rows) {
    Codec<std::array<std::array<I, N>, M>>::write(out, rows);
}

template <Integer I, std::size_t N, std::size_t M>
Result<void> read_integer_rows(Reader& in, std::array<std::array<I, N>, M>& rows) {
    return Codec<std::array<std::array<I, N>, M>>::read(in, rows);
}

}  // namespace orv_core::json
