// The launcher program's entry: the fault handler, the window and its start-up step.
#pragma once

#include "orv_launcher/app/app.hpp"

namespace orv_launcher {

inline constexpr int kExitWindowFailed = 1;

// Runs the launcher. When the window is closed the process ends at once with status 0
// (check workers may still run; they only ever move finished files into place). When the
// window cannot open, "The launcher could not open its window.", an empty line and the
// system's text go to launcher.log and standard error, and 1 is returned.
int main();
int main(const Sources& sources);

}  // namespace orv_launcher
