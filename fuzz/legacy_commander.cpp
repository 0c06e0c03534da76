// Fuzzes the recognition of DOS-game commander files with a synthetic scrambler: the scan,
// the unscrambling and the three expansions never read past the file, a found commander
// has a printable name of 1 to 19 bytes, and the expansion never passes its limit.
#include "orvane/saves/legacy.hpp"
#include "support/saves/builders.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::saves;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto commander = legacy_import(bytes, orv_test::saves::test_scrambler());
    if (commander) {
        if (commander->name.empty() || commander->name.size() > 19) std::abort();
        for (char c : commander->name)
            if (c < 0x20 || c > 0x7E) std::abort();
        if (commander->location && (commander->location->empty() || commander->location->size() > 16)) std::abort();
    }
    (void)legacy_refusal(bytes, orv_test::saves::test_scrambler());
    (void)legacy_refusal(bytes, kDosScrambler);
    // The input as one block: the first byte picks the limit.
    if (size > 0) {
        const std::size_t limit = std::size_t{data[0]} * 37;
        std::size_t position = 1;
        const auto out = legacy_expand(bytes, position, limit);
        if (out.size() > limit || position > size) std::abort();
        (void)legacy_text_field(out, size % 64, data[size - 1] % 32);
    }
    return 0;
}
