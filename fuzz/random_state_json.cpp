// Fuzzes the reader of the saved random state; an accepted state must write and read back
// equal.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/world/random_state.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto state = json::read_document<RandomState>(text, RandomState::read_json);
    if (!state) return 0;
    json::Writer w;
    state->write_json(w);
    const auto written = w.document();
    if (!written) std::abort();
    auto again = json::read_document<RandomState>(*written, RandomState::read_json);
    if (!again || *again != *state) std::abort();
    return 0;
}
