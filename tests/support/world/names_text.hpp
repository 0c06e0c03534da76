// A synthetic person-name text built from its byte layout: a 120-byte header of 30
// words, 510 NUL-terminated strings (by default "s0" .. "s509") and the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::world {

// The insert mark where a generated surname or prefix goes.
inline constexpr std::string_view kInsertMark = "\xFF\x30\x16";

struct NamesText {
    std::array<std::uint32_t, 30> header{};
    std::vector<std::string> strings;
    std::string rest;

    NamesText();
    std::vector<std::uint8_t> bytes() const;
};

}  // namespace orv_test::world
