// The message log's lines in the console band: from x 195 in rows 158..199, placed by the
// log's scroll offset, stamps and entries in their colours, the alert prefixes "WARNING: "
// and "ATTENTION: " in a colour of their own and the rest of their line in a third.
#include "orvane/screen/screen.hpp"

namespace orvane::screen {
namespace {

constexpr std::int32_t kTextX = 195;
constexpr std::int32_t kBandTop = kViewHeight;  // 158
constexpr std::int32_t kBandEnd = kHeight;      // rows below 200
constexpr std::int64_t kFirstDrawnY = 150;      // a line above this lies wholly above the band
constexpr std::int64_t kStopY = 199;

constexpr std::uint8_t kShadowColour = 0;
constexpr std::uint8_t kEntryColour = 15;
constexpr std::uint8_t kStampColour = 17;
constexpr std::uint8_t kAlertColour = 16;
constexpr std::uint8_t kAlertRestColour = 95;

constexpr std::string_view kAlertPrefixes[] = {"WARNING: ", "ATTENTION: "};

}  // namespace

void Screen::draw_message_lines() {
    const std::vector<messages::Line> lines = messages.lines(font, stamp);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t y64 = kBandTop + std::int64_t{messages::kLineHeight} * static_cast<std::int64_t>(i) - messages.scroll;
        if (y64 < kFirstDrawnY) continue;
        if (y64 >= kStopY) break;
        const auto y = static_cast<std::int32_t>(y64);
        const messages::Line& line = lines[i];
        const std::vector<std::uint8_t> bytes = font_bytes(line.text);
        text_bytes_rows(kTextX + 1, y + 1, bytes, kShadowColour, kBandTop, kBandEnd);

        std::string_view prefix;
        if (!line.stamp)
            for (std::string_view p : kAlertPrefixes)
                if (line.text.starts_with(p)) {
                    prefix = p;
                    break;
                }
        if (prefix.empty()) {
            text_bytes_rows(kTextX, y, bytes, line.stamp ? kStampColour : kEntryColour, kBandTop, kBandEnd);
            continue;
        }
        const std::span<const std::uint8_t> head(bytes.data(), prefix.size()), rest(bytes.data() + prefix.size(),
                                                                                     bytes.size() - prefix.size());
        text_bytes_rows(kTextX, y, head, kAlertColour, kBandTop, kBandEnd);
        const auto w = static_cast<std::int32_t>(text_width(head));
        text_bytes_rows(kTextX + w, y, rest, kAlertRestColour, kBandTop, kBandEnd);
    }
}

}  // namespace orvane::screen
