// The commander profile page (status page 1): the military standing and the legal status
// with the Federation, the Empire and Interpol in labelled rows, the criminal record that
// the current system's allegiance keeps, and the medals and permits held. Text only.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kTitleColour = 34;
constexpr std::uint8_t kTextColour = 15;

// The criminal record's caption by allegiance modulo 6; the sixth name is empty.
constexpr std::string_view kAllegiances[6] = {"INTERPOL", "IMPERIAL", "FEDERAL", "ALLIANCE", "VIDEVEZE", ""};

constexpr std::size_t kOffenceRows = 5;
constexpr std::size_t kOffencesShown = 10;  // two columns of five; the eleventh is not drawn
constexpr std::size_t kMedalsWithoutFixes = 3;

}  // namespace

void Screen::profile_row(std::int32_t x, std::int32_t y, std::string_view label, std::int32_t column,
                         std::string_view value) {
    shadowed_text(x, y, label, kTextColour);
    const std::int64_t after = std::int64_t{x} + static_cast<std::int64_t>(measure(label));
    shadowed_text(std::max<std::int64_t>(after, column), y, value, kTextColour);
}

void Screen::draw_profile(const orv_core::status::Profile& p) {
    shadowed_text(30, 5, orv_core::format("PROFILE FOR COMMANDER {}", p.name), kTitleColour);
    shadowed_text(2, 20, "MILITARY STANDING", kTextColour);
    shadowed_text(114, 20, "LEGAL STATUS", kTextColour);

    // The profile's legal titles are the federal, imperial and Interpol statuses, in that order.
    profile_row(2, 30, "Federal Rank: ", 52, p.federal_rank);
    profile_row(114, 30, "Federal:", 150, p.legal[0]);
    profile_row(2, 40, "Imperial Title: ", 52, p.imperial_title);
    profile_row(114, 40, "Imperial:", 150, p.legal[1]);
    profile_row(2, 50, "Ostrel Rating:", 52, p.combat_rating);
    profile_row(114, 50, "Interpol:", 150, p.legal[2]);

    shadowed_text(2, 65, orv_core::format("{} CRIMINAL RECORD", kAllegiances[allegiance % 6]), kTextColour);
    for (std::size_t k = 0; k < std::min(p.offences.size(), kOffencesShown); ++k) {
        const auto row = static_cast<std::int32_t>(k % kOffenceRows);
        shadowed_text(k < kOffenceRows ? 4 : 108, 75 + 9 * row, p.offences[k], kTextColour);
    }

    shadowed_text(2, 123, "MEDALS AND PERMITS", kTextColour);
    // With the mission fixes every medal is listed in columns of four; the DOS game lists
    // only the first three.
    const std::size_t shown = mission_fixes ? p.medals.size() : std::min(p.medals.size(), kMedalsWithoutFixes);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::int64_t x = 4 + 76 * static_cast<std::int64_t>(i / 4);
        shadowed_text(x, 132 + 9 * static_cast<std::int64_t>(i % 4), p.medals[i], kTextColour);
    }
}

}  // namespace orvane::screen
