// Fuzzes the script query table reader; an accepted table must survive its encoder.
#include "orv_core/script/queries.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::script;
    auto queries = decode_queries(std::span(data, size));
    if (!queries) return 0;
    auto bytes = encode_queries(*queries);
    if (!bytes) std::abort();
    auto again = decode_queries(*bytes);
    if (!again || *again != *queries) std::abort();
    if (!queries->empty()) (void)query_id(*queries, queries->back().name);
    return 0;
}
