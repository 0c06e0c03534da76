#include "orvane/boot/start_table.hpp"

#include "orv_core/base/format.hpp"

#include <initializer_list>
#include <iterator>

namespace orvane::boot {
namespace {

constexpr std::uint32_t bits(std::initializer_list<unsigned> set) {
    std::uint32_t word = 0;
    for (unsigned b : set) word |= std::uint32_t{1} << b;
    return word;
}

// By start type. The launcher offers 0 "Gateway (Hope)" (the default), 1 "Ross 154",
// 2 "Sol (Mars)" and 3 "Dadu Dezavav"; types 4 and 5 repeat type 0.
constexpr StartSpec kStarts[] = {
    // missiles  general equipment             energy     commodity 19  place         drive  front laser
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 21, 30}),        1u << 30,  0,            48,           1,     160},
    {4,          bits({5, 18, 21}),            1u << 30,  4,            kStartDocked, 3,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
    {2,          bits({5, 13, 18, 21, 30}),    1u << 29,  1,            48,           2,     136},
};

}  // namespace

orv_core::Result<StartSpec> StartSpec::get(std::uint8_t start_type) {
    if (start_type >= std::size(kStarts))
        return orv_core::Error{orv_core::format("Unsupported source start type {}.", start_type)};
    return kStarts[start_type];
}

}  // namespace orvane::boot
