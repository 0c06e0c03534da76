// Fuzzes the reader of the saved effects list and its load check; a list that passes the
// check must write and read back equal.
#include "orv_core/npc/effects.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orv_core::effects::Effect;
    using orv_core::json::Reader;
    using orv_core::json::Writer;
    const auto text = orv_fuzz::text_of(data, size);
    auto effects = orv_core::json::read_document<std::vector<Effect>>(
        text, [](Reader& r) { return orv_core::effects::read_list(r); });
    if (!effects || !orv_core::effects::validate_saved(*effects)) return 0;
    (void)orv_fuzz::read_and_write_back<std::vector<Effect>>(
        text, [](Reader& r) { return orv_core::effects::read_list(r); },
        [](Writer& w, const std::vector<Effect>& v) { orv_core::effects::write_list(w, v); });
    return 0;
}
