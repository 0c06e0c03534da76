// Fuzzes the reader of the saved mission-script runtime (the engine and the news library
// beside it); an accepted runtime must write and read back equal.
#include "orv_core/script/run.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orv_fuzz::read_and_write_back<orv_core::script::run::Scripts>(orv_fuzz::text_of(data, size));
    return 0;
}
