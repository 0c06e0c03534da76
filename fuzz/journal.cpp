// Fuzzes the journal text table reader, the article split and the article unpacker.
#include "orv_core/text/journal.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// A part must lie inside the payload (an empty part may stand anywhere).
void check_inside(std::span<const std::uint8_t> part, const std::uint8_t* data, std::size_t size) {
    if (!part.empty() && (part.data() < data || part.data() + part.size() > data + size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::journal;
    const std::span<const std::uint8_t> bytes(data, size);
    auto plain = decode(bytes);
    if (plain.size() > size) std::abort();
    auto journal = Journal::from_bytes(bytes);
    if (!journal) return 0;
    for (std::size_t n = 0; n < journal->size(); ++n) {
        auto a = journal->article(n);
        if (!a) std::abort();
        check_inside(a->head, data, size);
        check_inside(a->middle, data, size);
        check_inside(a->rest, data, size);
    }
    if (journal->article(journal->size())) std::abort();
    return 0;
}
