// The window's update pacing: each update waits until a fixed period has passed since the
// end of the previous one, so that a loop that presents once a pass runs at most 60 passes
// a second. The clock is an interface so that tests can step time by hand.
#pragma once

#include <chrono>
#include <optional>

namespace orvane::platform {

// 1/60 s, rounded up to whole nanoseconds.
inline constexpr std::chrono::nanoseconds kUpdatePeriod{16'666'668};

class Clock {
public:
    virtual ~Clock() = default;
    // A monotonic instant, counted from an arbitrary origin.
    virtual std::chrono::nanoseconds now() = 0;
    // Returns once now() has reached `instant` (at once when it already has).
    virtual void sleep_until(std::chrono::nanoseconds instant) = 0;
};

// The system's monotonic clock, shared by every window that is not given another.
Clock& steady_clock();

class Pacer {
public:
    explicit Pacer(Clock& clock, std::chrono::nanoseconds period = kUpdatePeriod) : clock_(&clock), period_(period) {}

    // Called after each update: sleeps until the period has passed since the end of the
    // previous call, then marks the end of this one. The first call does not wait.
    void wait();

private:
    Clock* clock_;
    std::chrono::nanoseconds period_;
    std::optional<std::chrono::nanoseconds> last_;
};

}  // namespace orvane::platform
