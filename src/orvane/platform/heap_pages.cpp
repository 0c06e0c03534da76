#include "orvane/platform/heap_pages.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orvane::platform {
namespace {

constexpr std::uintptr_t kHugePage = 2 << 20;
constexpr int kHugeStretch = 64 << 20;
constexpr int kUsualTopPad = 128 << 10;  // the allocator's own growth margin

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif

// The stretch of the heap advised onto huge pages, and how far of it is ready; 0 to 0 when
// there is none. Set before any other thread starts; `ready` then moves under g_keeping.
struct HugeStretch {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    std::uintptr_t ready = 0;
};
HugeStretch g_stretch;
std::mutex g_keeping;  // one thread keeps the margin at a time (the start-up's, the keeper)

// The thread that keeps the margin for keep_heap_margin_aside(): it never ends, and is
// never destroyed, so that no exit waits for it.
class Keeper {
public:
    Keeper() {
        // Without the thread the frames meet their fresh pages themselves, as before.
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
        }
    }
    void ask() {
        {
            const std::lock_guard lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }

private:
    [[noreturn]] void run() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return asked_; });
                asked_ = false;
            }
            keep_heap_margin();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
};

}  // namespace

// In a virtual machine a page fault costs about ten microseconds, and the start-up touches
// some 20 MB of fresh memory: in 4 KiB pages that is thousands of faults, in 2 MiB pages a
// dozen. Untouched, the stretch costs nothing; where the system has no huge pages the advice
// is ignored.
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
    g_stretch = HugeStretch{.from = from, .to = to, .ready = from};
    // The heap's top still starts below the first huge page, where the big buffers that
    // come next would land in ordinary pages: the stretch up to it is taken once and never
    // used (nor touched, so it costs no memory), and the top starts on the boundary. Where
    // the allocator's block headers make it miss by a few bytes, nothing but speed depends
    // on it.
    [[maybe_unused]] void* volatile set_aside = ::malloc(from - at);
}

void keep_heap_margin() {
    const std::lock_guard keeping(g_keeping);
    HugeStretch& s = g_stretch;
    if (s.ready >= s.to) return;
    // The allocator's top block is the free end of the heap: what lies below it is in use,
    // or was, and is kept.
    const std::size_t top_free = ::mallinfo2().keepcost;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));  // grown since, if anything
    if (top_free > end) return;
    const std::uintptr_t used = end - top_free;
    std::uintptr_t want = (used + kHeapMarginBytes + kHugePage - 1) & ~(kHugePage - 1);
    if (want > s.to) want = s.to;
    if (want <= s.ready) return;
    // Populating writes nothing: the blocks in use there keep their bytes. Holes below the
    // top that were never touched (a buffer reserved and not yet filled) are made ready too.
    if (::madvise(reinterpret_cast<void*>(s.ready), want - s.ready, MADV_POPULATE_WRITE) != 0) {
        // Interrupted, it is tried again at the next call; else the system cannot: no second try.
        if (errno != EINTR) s.ready = s.to;
        return;
    }
    s.ready = want;
}

void keep_heap_margin_aside() {
    if (g_stretch.to == 0) return;
    static Keeper* const keeper = new Keeper;
    keeper->ask();
}

}  // namespace orvane::platform
