/*
 * Turns a pair of 32-bit words into pseudo-random output by three add-and-rotate recurrences, and
 * carries the pair to and from JSON. Each step reads both words and rewrites both, so an extra,
 * missing or reordered call changes the draws that follow from the same state.
 */
#include "orv_core/world/random_state.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

namespace orv_core {

using fixed::rotl32;
using fixed::wrapping_add;
using fixed::wrapping_mul;

std::uint32_t RandomState::xor_step() {
    // Both new words need the old a, so the new one waits in next until b has taken its rotated
    // copy.
    const std::uint32_t next = wrapping_add(a, rotl32(b ^ 0x8852813Cu, 25));
    b = rotl32(a, 13);
    a = next;
    return a;
}

RandomState::SectorOutput RandomState::sector_step() {
    const std::uint32_t t = wrapping_add(a, b);
    b = rotl32(t, 5);
    a = wrapping_add(rotl32(a, 3), t);
    return {a, t};
}

std::uint32_t RandomState::rotate_add_step() {
    const std::uint32_t next_b = rotl32(b, 5);
    const std::uint32_t sum = wrapping_add(wrapping_add(a, b), next_b);
    a = rotl32(sum, 16);
    b = next_b;
    return sum;
}

std::uint16_t RandomState::pick_step() { return static_cast<std::uint16_t>(rotate_add_step() >> 16); }

std::uint32_t RandomState::pick_below(std::uint32_t n) {
    // The 16-bit pick acts as a fraction of 65,536: 0x8000 with n = 12 gives 6. Up to n = 65,536
    // the product fits in 32 bits; n = 0 gives 0.
    return wrapping_mul(static_cast<std::uint32_t>(pick_step()), n) >> 16;
}

namespace {
constexpr json::Field kFields[] = {{"a"}, {"b"}};
}  // namespace

void RandomState::write_json(json::Writer& out) const {
    json::write_record(out, kFields, [&](json::Writer& w, std::size_t field) { w.integer(field == 0 ? a : b); });
}

Result<RandomState> RandomState::read_json(json::Reader& in) {
    RandomState state;
    const json::RecordShape shape{"RandomState", kFields};
    auto done = json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        ORV_TRY(auto word, r.read_integer<std::uint32_t>());
        (field == 0 ? state.a : state.b) = word;
        return {};
    });
    if (!done) return std::move(done).error();
    return state;
}

}  // namespace orv_core
