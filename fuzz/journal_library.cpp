// Fuzzes the reader of the saved news library; an accepted library must write and read
// back equal, and its lists must pass the load check (the reader makes it).
#include "orv_core/missions/journal_library.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto library = orv_fuzz::read_and_write_back<orv_core::journal_library::Library>(orv_fuzz::text_of(data, size));
    if (library && !library->check_lists()) std::abort();
    return 0;
}
