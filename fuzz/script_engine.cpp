// Fuzzes the reader of the script engine's save form; an accepted engine must write and
// read back equal.
#include "orv_core/script/engine.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orv_fuzz::read_and_write_back<orv_core::script::engine::Engine>(orv_fuzz::text_of(data, size));
    return 0;
}
