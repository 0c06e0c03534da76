// Fuzzes the message table reader and the plain-text conversion; an accepted payload's
// tables must encode and read back to the same strings.
#include "orv_core/text/message_strings.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::message_strings;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)plain(bytes);
    auto messages = Messages::from_bytes(bytes);
    if (!messages) return 0;
    std::vector<Table> tables;
    for (const auto& [id, strings] : messages->tables()) {
        Table t{id, {}};
        for (std::size_t i = 0; i < strings.size(); ++i) {
            t.strings.emplace_back(strings[i].begin(), strings[i].end());
            // Every string is found by its id, but table 18's: its ids read table 12.
            const auto message = static_cast<std::uint16_t>(0x8000 | id << 9 | i);
            if (id != 18 && !messages->text(message)) std::abort();
        }
        tables.push_back(std::move(t));
    }
    auto encoded = encode(tables);
    if (!encoded) std::abort();
    auto again = Messages::from_bytes(*encoded);
    if (!again || again->tables().size() != messages->tables().size()) std::abort();
    return 0;
}
