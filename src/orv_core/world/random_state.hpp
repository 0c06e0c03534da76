// The DOS engine's random generators: two 32-bit words of state and three ways of
// stepping them. Stars, names, markets and shipyards draw from these exactly as the DOS
// game does, so the same seed gives the same galaxy. Generators that persist between
// frames are kept as a RandomState and saved with the object that owns them.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>

namespace orv_core {

namespace json {
class Reader;
class Writer;
}  // namespace json

struct RandomState {
    std::uint32_t a = 0;  // the first word
    std::uint32_t b = 0;  // the second word

    // The market and station generator: a' = a + rotl(b ^ 0x8852813C, 25), b' = rotl(a, 13).
    // Returns a'.
    std::uint32_t xor_step();

    // The star-list generator: t = a + b, b' = rotl(t, 5), a' = rotl(a, 3) + t.
    struct SectorOutput {
        std::uint32_t a;  // the new first word
        std::uint32_t t;  // the sum before the rotations
    };
    SectorOutput sector_step();

    // The name and pick generator, also the adverts' rotate-and-add step: b' = rotl(b, 5),
    // s = a + b + b', a' = rotl(s, 16). Returns the whole sum s; the advert code reads its
    // top bits (s >> 27, s >> 29) as well as its high half.
    std::uint32_t rotate_add_step();
    // The same step's high half, s >> 16 (the low 16 bits of a').
    std::uint16_t pick_step();

    // A pick step scaled to 0..n-1 as the DOS code does it: (output * n) >> 16, in
    // 32-bit arithmetic. Never a remainder.
    std::uint32_t pick_below(std::uint32_t n);

    // JSON form: {"a": ..., "b": ...}; an array [a, b] is read too.
    void write_json(json::Writer& out) const;
    static Result<RandomState> read_json(json::Reader& in);

    friend bool operator==(const RandomState&, const RandomState&) = default;
};

}  // namespace orv_core
