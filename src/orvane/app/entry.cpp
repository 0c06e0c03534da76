#include "orvane/app/entry.hpp"

#include "orvane/app/options.hpp"
#include "orvane/app/run.hpp"
#include "orvane/cli/cli.hpp"
#include "orvane/platform/heap_pages.hpp"

#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace orvane {

// Memory the program frees is kept for its next allocations instead of being handed back
// to the system at once: the start-up reads the game files, builds the cache archive and
// reads it back in buffers of a megabyte and more, one after another, and every fresh page
// the system hands out costs a page fault. Kept, the later buffers reuse the pages of the
// earlier ones, and the first ones come from a heap backed by huge pages.
void keep_freed_memory() {
    constexpr int kLargestPooled = 32 << 20;  // larger blocks are still mapped on their own
    constexpr int kKeptAtTop = 256 << 20;     // free memory at the heap's top kept up to this
    ::mallopt(M_MMAP_THRESHOLD, kLargestPooled);
    ::mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
    platform::back_heap_with_huge_pages();
}

int report_fatal(std::string_view text, std::ostream& err, std::istream& in, bool terminal) {
    err << "ORVANE ERROR: " << text << '\n' << std::flush;
    if (!terminal) return kExitFatal;
    err << "Press Enter to close.\n" << std::flush;
    // Whatever is read, or a failed read, counts as Enter.
    std::string line;
    std::getline(in, line);
    return kExitFatal;
}

int main(int argc, char** argv) {
    return main(argc, argv, orv_tools::kShippedReleaseTables, cli::kPlaysInstallations);
}

int main(int argc, char** argv, const orv_tools::ReleaseTables& releases, const cli::Plays& plays) {
    keep_freed_memory();
    set_process_arguments(argc, argv);
    if (auto answer = cli::early_answer(process_arguments(), plays)) {
        std::cout << *answer << '\n' << std::flush;
        return kExitOk;
    }
    auto result = run(releases, plays);
    if (result.ok()) return kExitOk;
    return report_fatal(result.error().text, std::cerr, std::cin, ::isatty(STDIN_FILENO) == 1);
}

}  // namespace orvane
