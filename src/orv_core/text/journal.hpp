// The news journal's texts and stories. The journal text table (payload
// `base:text/journal`) holds the article texts, each split by its first two line feeds
// into three parts; `Journal` keeps views into it and must not outlive it. The story
// table (payload `base:text/journal-stories`) says which articles each news story
// publishes, for which of the five journals; stories are copied out. `decode` unpacks an
// article as the DOS game stores it, four 8-bit characters to a 32-bit word.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace orv_core::journal {

using View = std::span<const std::uint8_t>;

inline constexpr std::uint16_t kMaxArticles = 4096;

// An article's three parts: before the first line feed, between the first and the
// second, and everything after the second.
struct Article {
    View head;
    View middle;
    View rest;
};

class Journal {
public:
    static Result<Journal> from_bytes(View bytes);

    std::size_t size() const { return articles_.size(); }
    // Nothing for a number at or past the article count.
    std::optional<Article> article(std::size_t n) const;
    // The whole stored text of an article; nothing past the count.
    std::optional<View> text(std::size_t n) const {
        if (n >= articles_.size()) return std::nullopt;
        return articles_[n];
    }

private:
    std::vector<View> articles_;
};

// Unpacks a stored article: whole 4-byte groups, each a big-endian word holding four
// 7-bit fields (bits 21-27, 14-20, 7-13, 0-6) with their eighth bits in bits 31..28; the
// text ends at the first zero byte. Never fails.
std::vector<std::uint8_t> decode(View stored);

// The journal text table: a 16-bit count, then each article and a zero byte.
Result<std::vector<std::uint8_t>> encode(std::span<const std::vector<std::uint8_t>> articles);

// A story that publishes a grid of articles: one row per step of the story, one article
// number per journal (roles 0 to 4); -1 for no article.
struct Grid {
    std::vector<std::array<std::int32_t, 5>> rows;
    bool operator==(const Grid&) const = default;
};
// A story that publishes one article in one journal.
struct Pair {
    std::int32_t article = 0;
    std::int32_t journal = 0;
    bool operator==(const Pair&) const = default;
};

struct Story {
    std::uint16_t priority = 0;
    std::uint16_t flags = 0;
    std::variant<Grid, Pair> body;
    bool operator==(const Story&) const = default;
};

Result<std::vector<Story>> decode_stories(View bytes);

// The story table: a 16-bit count, then per story its tag (0 grid, 1 pair), priority and
// flags, and its body. Refuses what the 16-bit counts cannot hold ("too many journal
// stories", "journal story {} has too many rows").
Result<std::vector<std::uint8_t>> encode_stories(std::span<const Story> stories);

}  // namespace orv_core::journal
