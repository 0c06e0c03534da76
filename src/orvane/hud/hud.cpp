/*
 * Builds the HUD's text lines from the numbers in `PlayerHud`. Speeds and angles are scaled
 * integers, and the decimal point is put in as text, without floating point. `speed_columns` makes
 * and wraps the two columns; `speed_layout` then gives their lines places on the screen.
 */
#include "orvane/hud/hud.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/messages/messages.hpp"

#include <algorithm>

namespace orvane::hud {

namespace {

constexpr std::size_t kColumnWidth = 139;  // pixels
constexpr std::int32_t kLeftX = 2, kRightX = 266;
constexpr std::int32_t kBottomRow = 149, kLineStep = 10;
constexpr std::int32_t kFastFrom = 290'910;  // the speed where the second unit takes over
constexpr std::int32_t kMaxAltitude = 60'000;

// Negates in unsigned arithmetic, so the lowest int64 gives 2^63 where a plain -v would overflow.
std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

std::string tenths(std::int32_t angle) {
    const std::uint64_t m = magnitude(angle);
    // The sign is written apart because the whole part can be 0: -5 gives "-0.5^".
    return orv_core::format("{}{}.{}^", angle < 0 ? "-" : "", m / 10, m % 10);
}

}  // namespace

std::string PlayerHud::fraction(std::int64_t value, std::uint32_t digits) {
    std::string number = std::to_string(magnitude(value));
    // Pads so that at least one digit stands before the point: 5 with 2 places becomes "005",
    // split into "0" and "05".
    if (number.size() <= digits) number.insert(0, digits + 1 - number.size(), '0');
    const std::size_t split = number.size() - digits;
    return orv_core::format("{}{}.{}", value < 0 ? "-" : "", number.substr(0, split), number.substr(split));
}

std::string PlayerHud::speed_text(std::int32_t value) {
    // Tenths below the limit, hundredths from it on: 290,909 gives 994,908 and "99490.8 km{",
    // 290,910 gives 2,770 and "27.70 km|". Negative speeds take this branch, so the unsigned cast
    // below never sees one.
    if (value < kFastFrom) return fraction(std::int64_t{value} * 342 / 100, 1) + " km{";
    return fraction(static_cast<std::uint32_t>(value) / 105u, 2) + " km|";
}

std::pair<std::vector<std::string>, std::vector<std::string>> PlayerHud::speed_columns(
    const indexed::BitmapFont& font) const {
    std::vector<std::string> left, right;
    const auto add = [&](std::vector<std::string>& column, const std::string& entry) {
        for (std::string& line : messages::wrap(font, entry, kColumnWidth)) column.push_back(std::move(line));
    };
    if (set_speed && !autopilot) add(left, "Set:" + speed_text(*set_speed));
    add(left, "Act:" + speed_text(speed));
    if (altitude && *altitude >= 0 && *altitude <= kMaxAltitude) add(right, orv_core::format("Alt:{} m", *altitude));
    if (!status_text.empty()) add(right, status_text);
    return {std::move(left), std::move(right)};
}

std::vector<PlacedLine> PlayerHud::speed_layout(const std::vector<std::string>& left,
                                                const std::vector<std::string>& right) {
    std::vector<PlacedLine> out;
    const auto place = [&](const std::vector<std::string>& column, std::int32_t x) {
        const auto above = static_cast<std::int64_t>(column.empty() ? 0 : column.size() - 1);
        // Three lines start at 129 and end at 149. From 16 lines on, the start is held at 0 and
        // the column runs past row 149.
        auto y = static_cast<std::int32_t>(std::max<std::int64_t>(kBottomRow - kLineStep * above, 0));
        for (const std::string& line : column) {
            out.push_back({line, x, y});
            y += kLineStep;
        }
    };
    place(left, kLeftX);
    place(right, kRightX);
    return out;
}

std::optional<std::pair<std::string, std::string>> PlayerHud::turret_lines() const {
    if (!turret) return std::nullopt;
    return std::pair{"Decn.: " + tenths(turret->first), "Rotn.: " + tenths(turret->second)};
}

}  // namespace orvane::hud
