#include "orvane/intro_text/intro_text.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <limits>

namespace orvane::intro_text {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::string_view kCredits = "base:text/intro-credits";
constexpr std::string_view kWidths = "base:text/char-widths";

// The text codes below 32 and their argument counts; 253 and 254 act as 30 and 31.
constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kColour = 1;
constexpr std::uint8_t kMargin = 3;
constexpr std::uint8_t kNewLine = 13;
constexpr std::uint8_t kPenX = 30;
constexpr std::uint8_t kPen = 31;
constexpr std::uint8_t kPenXHigh = 253;
constexpr std::uint8_t kPenHigh = 254;
constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kLastGlyph = 147;

constexpr std::int32_t kLineHeight = 10;
constexpr std::int64_t kLastPenStart = 315;
constexpr std::int64_t kWidth = 320;
constexpr std::int64_t kHeight = 200;
constexpr std::uint32_t kShadow = 0;
constexpr std::uint32_t kHighColour = 15;  // what a colour of 256 or more draws

bool sets_pen_x(std::uint8_t b) { return b == kPenX || b == kPenXHigh; }
bool sets_pen(std::uint8_t b) { return b == kPen || b == kPenHigh; }

// The number of bytes a code takes with its arguments, cut at the end of the string.
std::size_t code_length(std::span<const std::uint8_t> s, std::size_t i) {
    const std::uint8_t b = s[i];
    const std::size_t n = b == kColour || sets_pen_x(b) ? 2 : sets_pen(b) ? 3 : 1;
    return std::min(n, s.size() - i);
}

// The argument byte of the code at i, 0 when the string ends first.
std::uint8_t argument(std::span<const std::uint8_t> s, std::size_t i) { return i + 1 < s.size() ? s[i + 1] : 0; }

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

std::int64_t IntroText::glyph_width(std::uint8_t byte) const {
    const auto w = static_cast<std::int8_t>(widths_[byte]);
    return w < 2 ? 1 : w;
}

std::vector<std::uint8_t> IntroText::wrap(std::span<const std::uint8_t> string, std::int64_t width) const {
    std::vector<std::uint8_t> out;
    std::size_t end = std::find(string.begin(), string.end(), kEnd) - string.begin();
    if (width <= 0) return {string.begin(), string.begin() + static_cast<std::ptrdiff_t>(end)};
    string = string.first(end);

    std::int64_t s = 0;                      // the running width of the current line
    // Where in `out` the current line's last space is; kNoSpace before the line has one.
    // A plain index rather than an optional: the release build's optimiser takes an
    // optional reset inside this loop for one that may be read before it is set.
    constexpr std::size_t kNoSpace = std::numeric_limits<std::size_t>::max();
    std::size_t last_space = kNoSpace;
    for (std::size_t i = 0; i < string.size();) {
        const std::uint8_t b = string[i];
        const std::size_t n = code_length(string, i);
        if (b < kSpace || b == kPenXHigh || b == kPenHigh) {
            if (b == kMargin || b == kNewLine) {
                s = 0;
                last_space = kNoSpace;
            } else if (sets_pen_x(b) || sets_pen(b)) {
                s = 2 * std::int64_t{argument(string, i)};
            }
            out.insert(out.end(), string.begin() + static_cast<std::ptrdiff_t>(i),
                       string.begin() + static_cast<std::ptrdiff_t>(i + n));
            i += n;
            continue;
        }
        const std::int64_t w = glyph_width(b);
        if (s > 0 && s + w > width) {
            if (last_space != kNoSpace) {
                // The space becomes the break; the line after it is measured again.
                out[last_space] = kNewLine;
                s = 0;
                const std::span<const std::uint8_t> rest(out.data() + last_space + 1, out.size() - last_space - 1);
                for (std::size_t k = 0; k < rest.size();) {
                    const std::uint8_t c = rest[k];
                    if (c == kEnd || c == kMargin || c == kNewLine) {
                        s = 0;
                        break;
                    }
                    if (sets_pen_x(c) || sets_pen(c)) s = 2 * std::int64_t{argument(rest, k)};
                    else if (c >= kSpace) s += glyph_width(c);
                    k += code_length(rest, k);
                }
            } else {
                // Nothing follows the new break yet, so the new line starts empty.
                out.push_back(kNewLine);
                s = 0;
            }
            last_space = kNoSpace;
        }
        out.push_back(b);
        s += w;
        if (b == kSpace) last_space = out.size() - 1;
        ++i;
    }
    return out;
}

orv_core::Result<void> IntroText::draw(const front_end::IntroLine& line, const indexed::BitmapFont& font,
                                       const std::array<std::uint32_t, 128>& palette,
                                       std::span<std::uint32_t> rgb) const {
    if (line.credit >= strings_.size())
        return Error{orv_core::format("Intro credit {} has no string.", line.credit)};
    const std::vector<std::uint8_t> text = wrap(strings_[line.credit], line.wrap);
    const std::uint32_t colour = line.colour < 256 ? line.colour : kHighColour;
    // The timeline's colours are all in the low palette; one outside it draws nothing.
    if (colour >= palette.size()) return {};
    const std::uint32_t ink = palette[colour], shadow = palette[kShadow];

    auto glyph_at = [&](const indexed::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint32_t word) {
        for (std::int64_t r = 0; r < 9; ++r) {
            const std::int64_t row = y + r;
            if (row < 0 || row >= kHeight) continue;
            for (std::int64_t c = 0; c < 8; ++c) {
                const std::int64_t column = x + c;
                if ((glyph.row(static_cast<std::size_t>(r)) & (0x80u >> c)) == 0 || column < 0 || column >= kWidth)
                    continue;
                const auto at = static_cast<std::size_t>(row * kWidth + column);
                if (at < rgb.size()) rgb[at] = word;
            }
        }
    };

    const std::int64_t margin = line.x;
    std::int64_t x = line.x, y = line.y;
    const std::span<const std::uint8_t> s(text);
    for (std::size_t i = 0; i < s.size();) {
        const std::uint8_t b = s[i];
        const std::size_t n = code_length(s, i);
        if (b == kEnd) break;
        if (b == kMargin) {
            x = margin;
        } else if (b == kNewLine) {
            x = margin;
            y += kLineHeight;
        } else if (sets_pen_x(b)) {
            x = 2 * std::int64_t{argument(s, i)};
        } else if (sets_pen(b)) {
            x = 2 * std::int64_t{argument(s, i)};
            y = i + 2 < s.size() ? s[i + 2] : 0;
        } else if (b >= kSpace && b <= kLastGlyph && x <= kLastPenStart) {
            const indexed::Glyph& glyph = font.glyphs()[b - indexed::kFirstCharacter];
            glyph_at(glyph, x + 1, y + 1, shadow);
            glyph_at(glyph, x, y, ink);
            x += glyph.advance();
        }
        i += n;
    }
    return {};
}

}  // namespace orvane::intro_text
