// Fuzzes the save reader over whole files: a DOS-game commander file is recognised with a
// synthetic scrambler (the DOS game's own is not in this build) and with none; an accepted
// save must pass its check, write again (unless its pretty form outgrows the limit), and
// read back equal, byte-identical the second time it is written.
#include "orvane/saves/save_game.hpp"
#include "round_trip.hpp"
#include "support/saves/builders.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const orv_core::Result<orvane::saves::SaveGame>& save) {
    using namespace orvane::saves;
    if (!save) {
        if (save.error().text.empty()) std::abort();
        return;
    }
    if (!save->validate()) std::abort();
    const auto written = encode_game(*save);
    // A compact document near the limit can grow past it in the pretty form.
    if (!written && written.error().text.starts_with("Save is ")) return;
    if (!written) std::abort();
    const auto back = decode_game(*written);
    if (!back || !(*back == *save)) std::abort();
    const auto again = encode_game(*back);
    if (!again || *again != *written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = orv_fuzz::text_of(data, size);
    check(orvane::saves::decode_game(text, orv_test::saves::test_scrambler()));
    check(orvane::saves::decode_game(text));
    return 0;
}
