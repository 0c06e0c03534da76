/*
 * Reads and writes the journal's articles and stories as byte strings. Articles are a 16-bit count
 * followed by NUL-terminated texts, which from_bytes slices and encode writes; article then splits
 * one text into its parts on request. Stories are tagged records that decode_stories and
 * encode_stories convert in both directions. The readers check the remaining length before they
 * take fixed-size fields and refuse leftover bytes, so a buffer is accepted only when it is used
 * up exactly. decode stands apart and unpacks text from 32-bit groups.
 */
#include "orv_core/text/journal.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::journal {
namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kGridTag = 0;
constexpr std::uint8_t kPairTag = 1;
constexpr std::size_t kStoryHeader = 5;  // tag, priority, flags
constexpr std::size_t kRowSize = 20;     // five 32-bit article numbers
// The largest count that the 16-bit length fields can hold.
constexpr std::size_t kMax16 = std::numeric_limits<std::uint16_t>::max();

}  // namespace

// The articles are slices of `bytes`, not copies, so the caller's buffer has to outlive the
// Journal. A count of zero or above kMaxArticles is refused before anything is reserved.
Result<Journal> Journal::from_bytes(View bytes) {
    if (bytes.size() < 2) return Error{"journal count cut short"};
    const std::uint16_t count = le::u16(bytes, 0);
    if (count == 0 || count > kMaxArticles) return Error{format("bad journal article count {}", count)};
    Journal j;
    j.articles_.reserve(count);
    std::size_t pos = 2;
    for (std::uint16_t n = 0; n < count; ++n) {
        auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), 0);
        // This also catches a count larger than the number of texts, since the search then starts
        // at the end of the buffer. Two NULs in a row are a valid empty article.
        if (zero == bytes.end()) return Error{format("journal article {} unterminated", n)};
        const auto end = static_cast<std::size_t>(zero - bytes.begin());
        j.articles_.push_back(bytes.subspan(pos, end - pos));
        pos = end + 1;
    }
    if (pos != bytes.size()) return Error{"trailing bytes after the journal"};
    return j;
}

// Splits at the first two line feeds only, and later ones stay in the third part: "A", "B", "C",
// "D" on four lines give "A", "B" and "C" with "D" still attached. Parts without a line feed
// before them are empty.
std::optional<Article> Journal::article(std::size_t n) const {
    if (n >= articles_.size()) return std::nullopt;
    const View a = articles_[n];
    auto first = std::find(a.begin(), a.end(), kLineFeed);
    if (first == a.end()) return Article{a, {}, {}};
    const auto i = static_cast<std::size_t>(first - a.begin());
    const View after = a.subspan(i + 1);
    auto second = std::find(after.begin(), after.end(), kLineFeed);
    if (second == after.end()) return Article{a.first(i), after, {}};
    const auto k = static_cast<std::size_t>(second - after.begin());
    return Article{a.first(i), after.first(k), after.subspan(k + 1)};
}

// Unpacks four characters from each group of four stored bytes, first byte highest, and stops at
// the first zero character. One to three bytes left over at the end are ignored.
std::vector<std::uint8_t> decode(View stored) {
    std::vector<std::uint8_t> out;
    out.reserve(stored.size());
    for (std::size_t g = 0; g + 4 <= stored.size(); g += 4) {
        const std::uint32_t w = static_cast<std::uint32_t>(stored[g]) << 24 | static_cast<std::uint32_t>(stored[g + 1]) << 16 |
                                static_cast<std::uint32_t>(stored[g + 2]) << 8 | stored[g + 3];
        // Output byte k: the 7-bit field at bit 21 - 7k, with bit 31 - k on top.
        for (unsigned k = 0; k < 4; ++k) {
            // The top four bits of the group are the high bits of the four characters, and the
            // other 28 hold their low seven bits. The bytes 08 20 00 00 give 0x41 and then a zero,
            // which ends the text; 88 20 00 00 would give 0xC1.
            const auto low = static_cast<std::uint8_t>((w >> (21 - 7 * k)) & 0x7F);
            const auto high = static_cast<std::uint8_t>(((w >> (31 - k)) & 1) << 7);
            const auto b = static_cast<std::uint8_t>(low | high);
            if (b == 0) return out;
            out.push_back(b);
        }
    }
    return out;
}

// Writes the plain layout that from_bytes reads, not the packed groups of decode.
Result<std::vector<std::uint8_t>> encode(std::span<const std::vector<std::uint8_t>> articles) {
    if (articles.size() > kMax16) return Error{"too many journal articles"};
    std::vector<std::uint8_t> out;
    le::put_u16(out, static_cast<std::uint16_t>(articles.size()));
    for (std::size_t n = 0; n < articles.size(); ++n) {
        const auto& a = articles[n];
        // A NUL inside a text would end the article early on reading and shift all the later ones.
        if (std::find(a.begin(), a.end(), 0) != a.end()) return Error{format("journal article {} holds a NUL", n)};
        out.insert(out.end(), a.begin(), a.end());
        out.push_back(0);
    }
    return out;
}

// Each story is a five-byte header and then either a row count with its rows or two article
// numbers. A pair takes 13 bytes in all, a grid of two rows 5 + 2 + 40 = 47.
Result<std::vector<Story>> decode_stories(View bytes) {
    const Error cut_short{"journal stories cut short"};
    if (bytes.size() < 2) return cut_short;
    const std::uint16_t count = le::u16(bytes, 0);
    std::vector<Story> out;
    // The count comes from the data, so the reservation is capped by what the remaining bytes
    // could hold.
    out.reserve(std::min<std::size_t>(count, (bytes.size() - 2) / 7));  // a story takes at least 7 bytes
    std::size_t pos = 2;
    for (std::uint16_t i = 0; i < count; ++i) {
        // pos never passes the end, because each advance follows a length check, so this unsigned
        // subtraction cannot wrap.
        if (bytes.size() - pos < kStoryHeader) return cut_short;
        const std::uint8_t tag = bytes[pos];
        Story s;
        s.priority = le::u16(bytes, pos + 1);
        s.flags = le::u16(bytes, pos + 3);
        pos += kStoryHeader;
        if (tag == kGridTag) {
            if (bytes.size() - pos < 2) return cut_short;
            const std::uint16_t rows = le::u16(bytes, pos);
            pos += 2;
            Grid grid;
            // The same cap as for the stories. A grid with no rows is accepted.
            grid.rows.reserve(std::min<std::size_t>(rows, (bytes.size() - pos) / kRowSize));
            for (std::uint16_t r = 0; r < rows; ++r) {
                if (bytes.size() - pos < kRowSize) return cut_short;
                std::array<std::int32_t, 5> row{};
                for (std::size_t k = 0; k < 5; ++k) row[k] = le::i32(bytes, pos + 4 * k);
                grid.rows.push_back(row);
                pos += kRowSize;
            }
            s.body = std::move(grid);
        } else if (tag == kPairTag) {
            if (bytes.size() - pos < 8) return cut_short;
            s.body = Pair{le::i32(bytes, pos), le::i32(bytes, pos + 4)};
            pos += 8;
        } else {
            // The length of an unknown type cannot be told, so reading cannot go on to the next
            // story.
            return Error{format("bad journal story type {}", tag)};
        }
        out.push_back(std::move(s));
    }
    if (pos != bytes.size()) return Error{"trailing bytes after the journal stories"};
    return out;
}

// Writes the fields in the order in which decode_stories reads them. Both counts are checked
// against kMax16 before they are narrowed, since a cut count would no longer match the data after
// it.
Result<std::vector<std::uint8_t>> encode_stories(std::span<const Story> stories) {
    if (stories.size() > kMax16) return Error{"too many journal stories"};
    std::vector<std::uint8_t> out;
    le::put_u16(out, static_cast<std::uint16_t>(stories.size()));
    for (std::size_t i = 0; i < stories.size(); ++i) {
        const Story& s = stories[i];
        if (const auto* grid = std::get_if<Grid>(&s.body)) {
            if (grid->rows.size() > kMax16) return Error{format("journal story {} has too many rows", i)};
            le::put_u8(out, kGridTag);
            le::put_u16(out, s.priority);
            le::put_u16(out, s.flags);
            le::put_u16(out, static_cast<std::uint16_t>(grid->rows.size()));
            for (const auto& row : grid->rows)
                for (std::int32_t v : row) le::put_i32(out, v);
        } else {
            // A body that is not a Grid has to be a Pair, as std::get throws on any other
            // alternative.
            const Pair& pair = std::get<Pair>(s.body);
            le::put_u8(out, kPairTag);
            le::put_u16(out, s.priority);
            le::put_u16(out, s.flags);
            le::put_i32(out, pair.article);
            le::put_i32(out, pair.journal);
        }
    }
    return out;
}

}  // namespace orv_core::journal
