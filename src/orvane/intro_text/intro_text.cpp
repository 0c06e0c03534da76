#include "orvane/intro_text/intro_text.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>

namespace orvane::intro_text {

using orv_core::Error;
using orv_core::Result;

namespace {
constexpr std::string_view kCredits = "base:text/intro-credits";
constexpr std::string_view kWidths = "base:text/char-widths";
}  // namespace

Result<IntroText> IntroText::create(const orv_content::AssetLookup& cache) {
    const auto credits = cache.payload(kCredits);
    if (!credits) return Error{"Cache lacks base:text/intro-credits (intro credits, cache v27)."};
    const orv_content::CacheFile* record = cache.record(kCredits);
    if (!record) return Error{"Cache lacks the intro credit descriptor."};
    const auto* kind = record->asset.get<orv_content::AssetKind::IntroStrings>();
    if (!kind) return Error{"Invalid intro credit descriptor."};

    // The first `count` pieces between zero bytes, without the empty ones.
    IntroText text;
    std::uint64_t pieces = 0;
    for (auto at = credits->begin(); pieces < kind->count; ++pieces) {
        const auto end = std::find(at, credits->end(), std::uint8_t{0});
        if (end != at) text.strings_.emplace_back(at, end);
        if (end == credits->end()) break;
        at = end + 1;
    }
    if (text.strings_.size() != kind->count)
        return Error{orv_core::format("The intro credits hold {} non-empty strings, not {}.", text.strings_.size(),
                                      kind->count)};

    const auto widths = cache.payload(kWidths);
    if (!widths) return Error{"Cache lacks base:text/char-widths (character widths, cache v27)."};
    if (widths->size() != text.widths_.size()) return Error{"The character-width table is not 256 bytes."};
    std::copy(widths->begin(), widths->end(), text.widths_.begin());
    return text;
}

}  // namespace orvane::intro_text
