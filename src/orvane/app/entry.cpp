#include "orvane/app/entry.hpp"

#include "orvane/app/options.hpp"
#include "orvane/app/run.hpp"
#include "orvane/cli/cli.hpp"

#include <iostream>
#include <string>
#include <unistd.h>

namespace orvane {

int report_fatal(std::string_view text, std::ostream& err, std::istream& in, bool terminal) {
    err << "ORVANE ERROR: " << text << '\n' << std::flush;
    if (!terminal) return kExitFatal;
    err << "Press Enter to close.\n" << std::flush;
    // Whatever is read, or a failed read, counts as Enter.
    std::string line;
    std::getline(in, line);
    return kExitFatal;
}

int main(int argc, char** argv) { return main(argc, argv, orv_tools::kShippedReleaseTables); }

int main(int argc, char** argv, const orv_tools::ReleaseTables& releases) {
    set_process_arguments(argc, argv);
    if (auto answer = cli::early_answer(process_arguments())) {
        std::cout << *answer << '\n' << std::flush;
        return kExitOk;
    }
    auto result = run(releases);
    if (result.ok()) return kExitOk;
    return report_fatal(result.error().text, std::cerr, std::cin, ::isatty(STDIN_FILENO) == 1);
}

}  // namespace orvane
