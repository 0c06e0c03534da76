/*
 * Cuts texts into views without copying characters, so the results hold only as long as the text
 * they were cut from. settings builds on split, and key_value can then take one of its lines.
 */
#include "orv_core/base/lines.hpp"

#include "orv_core/base/text.hpp"

namespace orv_core::lines {

std::vector<Line> split(std::string_view text) {
    std::vector<Line> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without a line feed keeps a trailing carriage return.
            out.push_back({out.size() + 1, text.substr(start)});
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back({out.size() + 1, line});
        start = end + 1;
    }
    return out;
}

std::vector<Line> settings(std::string_view text) {
    std::vector<Line> out;
    for (const Line& line : split(text)) {
        const std::string_view trimmed = text::trim(line.text);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        out.push_back({line.number, trimmed});
    }
    return out;
}

std::optional<KeyValue> key_value(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // "a=b=c" gives key "a" and value "b=c"; "=x" gives an empty key.
    return KeyValue{text::trim(line.substr(0, eq)), text::trim(line.substr(eq + 1))};
}

std::vector<std::string_view> fields(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty: "a," gives "a" and "", and an empty text gives
            // one empty piece.
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace orv_core::lines
