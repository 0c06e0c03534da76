#include "orvane/journal_page/journal_page.hpp"

#include <optional>

namespace orvane::journal_page {
namespace {

constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kSkipArgument = 1;
constexpr std::uint8_t kGapArgument = 2;  // costs 10 pixels
constexpr std::uint8_t kNoCost = 3;
constexpr std::uint8_t kNewLine = 13;
constexpr std::uint8_t kSpace = 32;
constexpr std::int64_t kGapCost = 10;

// The space that breaks a full line at i: the nearest one before i, else the first of the
// text that is not directly before the terminating 0; none when there is no such space.
std::optional<std::size_t> breaking_space(const std::vector<std::uint8_t>& text, std::size_t i) {
    for (std::size_t k = i; k-- > 0;)
        if (text[k] == kSpace) return k;
    for (std::size_t k = 0; k + 2 < text.size(); ++k)
        if (text[k] == kSpace) return k;
    return std::nullopt;
}

}  // namespace

void wrap(std::vector<std::uint8_t>& text, std::int32_t width, std::span<const std::uint8_t, kWidthTableBytes> widths) {
    text.push_back(kEnd);
    std::int64_t budget = width;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t b = text[i];
        if (b == kEnd) break;
        if (b == kSkipArgument) {
            i += 2;
            continue;
        }
        if (b == kGapArgument) {
            budget -= kGapCost;
            i += 2;
            continue;
        }
        if (b == kNoCost) {
            ++i;
            continue;
        }
        const auto w = static_cast<std::int8_t>(widths[b]);
        if (w < 0) {
            budget = width;
            ++i;
            continue;
        }
        budget -= w;
        if (b == kNewLine || budget > 0) {
            ++i;
            continue;
        }
        // The line is full. The backward search may break an earlier line again; every
        // break turns a space into 13, so the wrapping ends.
        std::optional<std::size_t> at = b == kSpace ? std::optional<std::size_t>(i) : breaking_space(text, i);
        if (!at) break;
        text[*at] = kNewLine;
        i = *at + 1;
        budget = width;
    }
    text.pop_back();
}

}  // namespace orvane::journal_page
