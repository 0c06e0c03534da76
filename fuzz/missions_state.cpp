// Fuzzes the reader of the saved missions book and its bounds check; an accepted book must
// write and read back equal.
#include "orv_core/missions/missions.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto state = orv_fuzz::read_and_write_back<orv_core::missions::State>(orv_fuzz::text_of(data, size));
    if (state) (void)state->validate();
    return 0;
}
