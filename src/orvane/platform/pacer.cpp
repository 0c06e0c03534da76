/*
 * Keeps the ends of successive waits at least one period apart, on a replaceable clock whose
 * default reads the standard monotonic one.
 */
#include "orvane/platform/pacer.hpp"

#include <thread>

namespace orvane::platform {
namespace {

class SteadyClock final : public Clock {
public:
    std::chrono::nanoseconds now() override {
        const auto since_origin = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(since_origin);
    }
    void sleep_until(std::chrono::nanoseconds instant) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(instant)));
    }
};

}  // namespace

Clock& steady_clock() {
    static SteadyClock clock;
    return clock;
}

void Pacer::wait() {
    if (last_ && clock_->now() < *last_ + period_) clock_->sleep_until(*last_ + period_);
    // Read afresh, not advanced by the period: after a late update the next wait counts from here,
    // without catching up.
    last_ = clock_->now();
}

}  // namespace orvane::platform
