/*
 * Serialises a header, NUL-terminated strings and a raw tail in that order from the public fields
 * as they stand when bytes() is called.
 */
#include "support/world/names_text.hpp"
#include "orv_core/base/format.hpp"

namespace orv_test::world {

NamesText::NamesText() {
    for (int i = 0; i < 510; ++i) strings.push_back(orv_core::format("s{}", i));
}

std::vector<std::uint8_t> NamesText::bytes() const {
    std::vector<std::uint8_t> out;
    for (const std::uint32_t w : header)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    for (const auto& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    // The tail gets no NUL of its own and starts wherever the strings end, so longer strings move
    // it.
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace orv_test::world
