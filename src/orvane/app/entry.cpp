#include "orvane/app/entry.hpp"

#include "orvane/app/options.hpp"
#include "orvane/app/run.hpp"
#include "orvane/cli/cli.hpp"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace orvane {

namespace {

constexpr std::uintptr_t kHugePage = 2 << 20;
constexpr int kHugeStretch = 64 << 20;
constexpr int kUsualTopPad = 128 << 10;  // the allocator's own growth margin

// The heap grows at once by a long stretch, which the system is asked to back with 2 MiB
// pages where it can (transparent huge pages). In a virtual machine a page fault costs
// about ten microseconds, and the start-up touches some 20 MB of fresh memory: in 4 KiB
// pages that is thousands of faults, in 2 MiB pages a dozen. Untouched, the stretch costs
// nothing; where the system has no huge pages the advice is ignored.
void back_heap_with_huge_pages() {
    ::mallopt(M_TOP_PAD, kHugeStretch);
    // A block taken from the heap's top makes the heap grow by the stretch; freed, it joins
    // the top again. Taking it wrote the top's header just past its end, into a page that is
    // now an ordinary one: the huge pages start at the first boundary after that.
    constexpr std::size_t kProbe = 1 << 20;
    void* volatile probe = ::malloc(kProbe);
    if (probe == nullptr) return;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    ::free(probe);
    ::mallopt(M_TOP_PAD, kUsualTopPad);
    const std::uintptr_t from = (at + kProbe + 64 + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(kHugePage - 1);
    if (to <= from) return;
    if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
    // The heap's top still starts below the first huge page, where the big buffers that
    // come next would land in ordinary pages: the stretch up to it is taken once and never
    // used (nor touched, so it costs no memory), and the top starts on the boundary. Where
    // the allocator's block headers make it miss by a few bytes, nothing but speed depends
    // on it.
    [[maybe_unused]] void* volatile set_aside = ::malloc(from - at);
}

}  // namespace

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
    back_heap_with_huge_pages();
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
