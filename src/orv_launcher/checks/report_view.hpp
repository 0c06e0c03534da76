// How a game-file check report is drawn in a page area: busy, not checked yet, or the
// headline in the status tone's colour above one icon-and-text row per line.
#pragma once

#include "orv_launcher/checks/report.hpp"
#include "orv_launcher/draw/rect.hpp"

#include <optional>

namespace orv_launcher {

inline constexpr draw::Color kQuietText = draw::Color::rgb(0xAA, 0xB2, 0xA0);
inline constexpr float kReportTitleSize = 19;
inline constexpr float kReportIconBox = 22;

// Busy (a check runs) shows only the spinner row, whatever report there is.
void report(const draw::Rect& area, const std::optional<checks::Report>& report, bool busy);

}  // namespace orv_launcher
