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
constexpr std::size_t kMedalRows = 3;

}  // namespace

void Screen::profile_row(std::int32_t x, std::int32_t y, std::string_view label, std::int32_t column,
                         std::string_view value) {
    const std::pair<std::int64_t, std::string_view> line[] = {{x, label}, {column, value}};
    shadowed_line(y, line, kTextColour, x);
}

// The DOS game's page from x 2 and 4 lies on the frame of the cockpit picture, and its
// medals, from y 132 in rows of 9, run past it from the third on: here the texts start at
// x 5, and the criminal record and the medals stand 6 and 7 rows higher (the record's
// caption at y 59, its offences from 69, the medals' caption at 116 and the medals from
// 125), so that three rows of medals end above the frame. The record's second column and
// each further column of medals start after the widest name before them.
void Screen::draw_profile(const orv_core::status::Profile& p) {
    shadowed_text(30, 5, orv_core::format("PROFILE FOR COMMANDER {}", p.name), kTitleColour);
    shadowed_text(kPageLeft, 20, "MILITARY STANDING", kTextColour);
    shadowed_text(114, 20, "LEGAL STATUS", kTextColour);

    // The profile's legal titles are the federal, imperial and Interpol statuses, in that order.
    profile_row(kPageLeft, 30, "Federal Rank: ", 52, p.federal_rank);
    profile_row(114, 30, "Federal:", 150, p.legal[0]);
    profile_row(kPageLeft, 40, "Imperial Title: ", 52, p.imperial_title);
    profile_row(114, 40, "Imperial:", 150, p.legal[1]);
    profile_row(kPageLeft, 50, "Ostrel Rating:", 52, p.combat_rating);
    profile_row(114, 50, "Interpol:", 150, p.legal[2]);

    shadowed_text(kPageLeft, 59, orv_core::format("{} CRIMINAL RECORD", kAllegiances[allegiance % 6]), kTextColour);
    const std::size_t offences = std::min(p.offences.size(), kOffencesShown);
    std::int64_t second_x = 108;
    for (std::size_t k = 0; k < std::min(offences, kOffenceRows); ++k)
        second_x =
            std::max<std::int64_t>(second_x, kPageLeft + static_cast<std::int64_t>(measure(p.offences[k])) + kLineGap);
    for (std::size_t k = 0; k < offences; ++k) {
        const auto row = static_cast<std::int64_t>(k % kOffenceRows);
        shadowed_text(k < kOffenceRows ? kPageLeft : second_x, 69 + 9 * row, p.offences[k], kTextColour);
    }

    shadowed_text(kPageLeft, 116, "MEDALS AND PERMITS", kTextColour);
    // With the mission fixes every medal that fits is listed, in columns of three; the DOS
    // game lists only the first three.
    const std::size_t shown = mission_fixes ? p.medals.size() : std::min(p.medals.size(), kMedalsWithoutFixes);
    std::int64_t x = kPageLeft;
    for (std::size_t first = 0; first < shown; first += kMedalRows) {
        const std::size_t last = std::min(shown, first + kMedalRows);
        std::int64_t widest = 0;
        for (std::size_t i = first; i < last; ++i)
            widest = std::max<std::int64_t>(widest, static_cast<std::int64_t>(measure(p.medals[i])));
        if (x + widest > kPageRight + 1) break;
        for (std::size_t i = first; i < last; ++i)
            shadowed_text(x, 125 + 9 * static_cast<std::int64_t>(i - first), p.medals[i], kTextColour);
        x += widest + kLineGap;
    }
}

}  // namespace orvane::screen
