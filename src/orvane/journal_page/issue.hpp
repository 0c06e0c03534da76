// The journal issue text as the page is opened: the articles the mission scripts issue,
// each turned into a source (byline and text through the font-code pass), laid out by
// journal_page's issue text with the byline label of the message tables, the content
// cache's character widths and the screen font's advances.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orvane/journal_page/journal_page.hpp"
#include "orvane/scripts/texts.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::screen {
class Screen;
}

namespace orvane::journal_page {

// The message that labels each byline.
inline constexpr std::uint16_t kBylineLabel = 42498;

// An article as a source: its byline is the article's first part, its text the story
// (headline, then paragraphs), both through copy_pass.
Source source(const scripts::Article& article);

// The issue text of `articles` in order. Empty when the cache lacks base:text/char-widths
// or it is not 256 bytes; without message tables or the label message the bylines carry
// no label.
std::vector<std::uint8_t> issue_text(std::span<const scripts::Article> articles,
                                     const orv_core::message_strings::Messages* messages,
                                     const orv_content::AssetLookup& cache, const screen::Screen& screen);

}  // namespace orvane::journal_page
