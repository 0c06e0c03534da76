// The game's main function: the start-up sequence and, later, the frame loop.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/cli/cli.hpp"
#include "orv_tools/installation/release_tables.hpp"

namespace orvane {

// Parses the command line first and returns its error text unchanged; then runs the start-up
// steps in order. Returns an error text (a full sentence) when start-up or the run fails; it
// never ends the process itself. The game files are recognised with the shipped release
// tables.
orv_core::Result<void> run();

// The same, recognising the releases of `releases`: the entry of the game's test variant
// passes the tables of the synthetic installation here, and its own name and help for
// the usage line that ends a refused command line. The shipped program has no way to
// reach this with other tables than its own.
orv_core::Result<void> run(const orv_tools::ReleaseTables& releases,
                           const cli::Plays& plays = cli::kPlaysInstallations);

}  // namespace orvane
