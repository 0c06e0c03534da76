/*
 * Gathers what an issue's text is built from: each article goes through `source`, and the sources
 * are handed on with the byline label, the width table and a callback for glyph advances. The
 * width table is checked before an article is converted.
 */
#include "orvane/journal_page/issue.hpp"

#include "orvane/screen/screen.hpp"

#include <algorithm>

namespace orvane::journal_page {
namespace {

constexpr std::string_view kCharWidths = "base:text/char-widths";

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Source source(const scripts::Article& article) {
    return {.byline = copy_pass(bytes_of(article.parts[0])), .text = copy_pass(bytes_of(article.story))};
}

std::vector<std::uint8_t> issue_text(std::span<const scripts::Article> articles,
                                     const orv_core::message_strings::Messages* messages,
                                     const orv_content::AssetLookup& cache, const screen::Screen& screen) {
    const auto widths = cache.payload(kCharWidths);
    // The size must be exact because `first<kWidthTableBytes>()` below is undefined on a shorter
    // span.
    if (!widths || widths->size() != kWidthTableBytes) return {};

    std::span<const std::uint8_t> label;
    if (messages)
        if (const auto text = messages->get(kBylineLabel)) label = *text;

    std::vector<Source> sources;
    sources.reserve(articles.size());
    std::transform(articles.begin(), articles.end(), std::back_inserter(sources), source);
    // A byte for which the screen gives no advance counts as 0 pixels.
    return issue_text(sources, label, widths->first<kWidthTableBytes>(),
                      [&screen](std::uint8_t b) -> std::int32_t { return screen.glyph_advance(b).value_or(0); });
}

}  // namespace orvane::journal_page
