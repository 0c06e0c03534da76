// Fuzzes the save reader over whole files: a DOS-game commander file is recognised with a
// synthetic scrambler (the DOS game's own is not in this build) and with none; an accepted
// save must pass its check, write again (unless its pretty form outgrows the limit), and
// read back equal, byte-identical the second time it is written. Its navigator record is
// then restored on the synthetic floppy installation's content cache: a restored
// navigator's own save must restore again to the same record, and one frame of the world's
// clock (or of its transit) must pass. Among the seeds is the quick save of the whole
// game's recording.
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/saves/save_game.hpp"
#include "round_trip.hpp"
#include "support/install/installation_cache.hpp"
#include "support/saves/builders.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The synthetic floppy installation's content cache, made once.
const orv_content::VerifiedCache* cache() {
    static const std::optional<orv_content::VerifiedCache> made = []() -> std::optional<orv_content::VerifiedCache> {
        const auto& image = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
        if (!image) return std::nullopt;
        auto read = orv_content::read(*image);
        if (!read) return std::nullopt;
        return std::move(*read);
    }();
    return made ? &*made : nullptr;
}

// Every record a restored navigator writes restores again, to the same record; its world
// then takes a frame.
void restore(const orvane::navigation::NavigatorSave& record) {
    const orv_content::VerifiedCache* verified = cache();
    if (!verified) std::abort();
    const orv_content::CacheLookup lookup(*verified);
    auto restored = orvane::navigation::Navigator::from_save(lookup, record);
    if (!restored) {
        if (restored.error().text.empty()) std::abort();
        return;
    }
    const orvane::navigation::NavigatorSave again = restored->save_state();
    if (!again.validate()) std::abort();
    const auto second = orvane::navigation::Navigator::from_save(lookup, again);
    if (!second || !(second->save_state() == again)) std::abort();
    if (restored->transit) {
        (void)restored->transit->animation();
        (void)restored->transit_step(lookup, 0.02);
    } else {
        restored->advance(lookup, 0.02);
    }
}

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
    const auto save = orvane::saves::decode_game(text);
    check(save);
    if (save && save->navigation) restore(*save->navigation);
    return 0;
}
