// The intro's credit texts: the DOS game's credit strings, in its own text codes, and the
// 256-entry character-width table that wraps them. Loaded once with the screen; the intro
// draws them.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orvane::intro_text {

class IntroText {
public:
    // Reads `base:text/intro-credits`, whose manifest record must be of the intro-strings
    // kind and name how many non-empty credits it holds, and `base:text/char-widths`.
    static orv_core::Result<IntroText> create(const orv_content::AssetLookup& cache);

    const std::vector<std::vector<std::uint8_t>>& strings() const { return strings_; }
    const std::array<std::uint8_t, 256>& widths() const { return widths_; }

private:
    IntroText() = default;
    std::vector<std::vector<std::uint8_t>> strings_;
    std::array<std::uint8_t, 256> widths_{};
};

}  // namespace orvane::intro_text
