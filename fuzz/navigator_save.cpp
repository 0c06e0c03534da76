// Fuzzes the reader of the navigator's save record (the `navigation` member of a save)
// on its own: an accepted record must write and read back equal, write again byte for
// byte, and go through its validation whatever values it holds.
#include "orvane/navigation/navigator_save.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = orv_fuzz::read_and_write_back<orvane::navigation::NavigatorSave>(orv_fuzz::text_of(data, size));
    if (record) {
        const auto valid = record->validate();
        if (!valid && valid.error().text.empty()) std::abort();
    }
    return 0;
}
