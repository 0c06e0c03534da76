// Station commerce for the script bridge's tests: a fixed cargo capacity and an outfitting
// that fits and removes passenger cabins only (equipment item 25), refusing beyond a cabin
// limit, at no cabins, or when the cabins left would all be occupied; every call is kept.
#pragma once

#include "orvane/scripts/commerce.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::scripts {

inline constexpr std::uint32_t kCabinItem = 25;

class ScriptedCommerce {
public:
    struct Call {
        bool fit = false;
        std::uint32_t item = 0;
        std::int32_t purse = 0;
        std::int32_t free_space = 0;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit ScriptedCommerce(std::int32_t capacity = 60, std::uint16_t cabin_limit = 4);
    ScriptedCommerce(const ScriptedCommerce&) = delete;
    ScriptedCommerce& operator=(const ScriptedCommerce&) = delete;

    // Callables over this object, which must outlive them.
    const orvane::scripts::Commerce& commerce() const { return commerce_; }

    std::int32_t capacity;
    std::uint16_t cabin_limit;
    std::vector<Call> calls;

private:
    orvane::scripts::Commerce commerce_;
};

}  // namespace orv_test::scripts
