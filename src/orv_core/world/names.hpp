// Generated names of people, ships, places and bodies: first names, surnames, names
// composed from a pattern with a surname or prefix inserted, and registration codes, all
// drawn from a seed with the DOS engine's pick generator over the person-name text of
// the content cache (which it borrows). The text also carries the hand-made body names.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::names {

class Names {
public:
    static constexpr std::size_t kHeaderWords = 30;
    static constexpr std::size_t kStrings = 510;
    static constexpr std::uint32_t kKinds = 22;

    static Result<Names> from_bytes(std::span<const std::uint8_t> text);

    // The name of `kind` (0..21) for a seed, as bytes; none for kinds 22 and above.
    std::optional<std::string> generate(std::uint32_t kind, std::uint32_t seed) const;
    // String `index & 0x1FF` with each insert mark replaced by `insert`, or dropped when
    // there is none. Numbers 510 and 511 have no string and give the empty text.
    std::string expand(std::uint32_t index, std::optional<std::string_view> insert) const;
    // A surname drawn from a generator state, which it advances by one pick step.
    std::string surname(RandomState& state) const;

    // The hand-made body names that follow the 510 strings.
    std::span<const std::uint8_t> rest() const { return rest_; }
    std::uint32_t header(std::size_t k) const { return header_[k]; }

private:
    std::string_view string(std::uint32_t index) const;

    std::array<std::uint32_t, kHeaderWords> header_{};
    std::vector<std::string_view> strings_;
    std::span<const std::uint8_t> rest_;
};

}  // namespace orv_core::names
