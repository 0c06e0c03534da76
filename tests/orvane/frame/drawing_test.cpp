#include "orvane/frame/drawing.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/frame/loop_head.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane::frame {
namespace {

struct Drain {
    messages::Channel channel;
    messages::MessageLog log;
    std::vector<std::uint8_t> sounds;
    Drained run(PendingLog& pending, std::uint64_t& accel, bool jump_pending) {
        return drain(pending, channel, log, "3 Jan 3200", accel, jump_pending,
                     [this](std::uint8_t sound) { sounds.push_back(sound); });
    }
};

TEST(Drawing, TenEventsDrainInOneFrameInOrderEachWithOneSound) {
    PendingLog pending;
    for (int i = 0; i < 10; ++i) pending.add("Message " + std::to_string(i), 12);
    Drain d;
    std::uint64_t accel = 0;
    EXPECT_EQ(d.run(pending, accel, false).posted, 10u);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(d.sounds, std::vector<std::uint8_t>(10, kMessageSound));
    ASSERT_EQ(d.log.entries.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(d.log.entries[i].text, "Message " + std::to_string(i));
}

TEST(Drawing, AnEventThatAddsNoEntryLeavesTheQueueSilently) {
    PendingLog pending;
    pending.add("Hull breach.", 5);
    pending.add("Hull breach.", 5);  // a repeat of the channel's last text
    Drain d;
    std::uint64_t accel = 3;
    EXPECT_EQ(d.run(pending, accel, false).posted, 1u);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(d.sounds.size(), 1u);
}

TEST(Drawing, SlowingKindsReturnTimeToNormalUnlessAJumpIsPending) {
    struct Case {
        std::uint8_t kind;
        bool jump_pending;
        std::uint64_t accel_after;
    };
    for (const Case c : {Case{8, false, 3}, Case{3, false, 0}, Case{3, true, 3}, Case{12, false, 3}, Case{13, false, 0},
                         Case{11, false, 0}, Case{10, false, 3}, Case{2, false, 3}}) {
        PendingLog pending;
        pending.add("Something happened.", c.kind);
        Drain d;
        std::uint64_t accel = 3;  // 1,000x
        const Drained drained = d.run(pending, accel, c.jump_pending);
        EXPECT_EQ(accel, c.accel_after) << int{c.kind} << " " << c.jump_pending;
        EXPECT_EQ(drained.slowed, c.accel_after == 0) << int{c.kind};
    }
}

// A changed status line is queued once, unique and of a kind that keeps the time rate; an
// unchanged or empty line, or a text the frame already queued, is not.
TEST(Drawing, AChangedStatusLineIsQueuedOnce) {
    struct Case {
        const char* line;
        std::size_t queued;  // events in the queue after the line was noted
    };
    constexpr Case kCases[] = {
        {"Which service do you require?", 2},       // after the launch text queued before it
        {"Which service do you require?", 2},       // unchanged: not again
        {"", 2},                                    // empty: nothing to post
        {"Clear of the surface: free flight.", 3},
        {"Launching: leaving Harrowgate.", 3},      // already on its way to the log
    };
    PendingLog pending;
    pending.add("Launching: leaving Harrowgate.", 4);
    std::string last;
    for (const Case& c : kCases) {
        note_status_line(c.line, last, pending);
        EXPECT_EQ(last, c.line);
        EXPECT_EQ(pending.size(), c.queued) << c.line;
    }
    for (std::size_t i = 1; i < pending.size(); ++i) {
        const messages::Event& e = pending.events()[i];
        EXPECT_EQ(e.kind, kStatusKind) << e.text;
        EXPECT_TRUE(e.unique && !e.replace && !e.repeat) << e.text;
    }
}

// A take-off that bounces on its pad, drained frame by frame at 10000x: each of its two
// texts stands once in the log, each change rings, and the time rate stays.
TEST(Drawing, AStatusLineThatTakesTurnsStandsOnceEachAndKeepsTheRate) {
    PendingLog pending;
    Drain d;
    std::string last;
    std::uint64_t accel = 4;
    d.log.entries.push_back({.text = "Quillmere Down: launch granted.", .stamp = "", .replaceable = false});
    for (int bounce = 0; bounce < 6; ++bounce)
        for (const char* line : {"Lifting off: raise the set speed.", "Back on the pad: lifting off again."}) {
            note_status_line(line, last, pending);
            d.run(pending, accel, false);
        }
    EXPECT_EQ(accel, 4u);
    EXPECT_EQ(d.sounds.size(), 12u);
    std::vector<std::string> texts;
    for (const auto& e : d.log.entries) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Quillmere Down: launch granted.", "Lifting off: raise the set speed.",
                                               "Back on the pad: lifting off again."}));
}

TEST(Drawing, TheLogTickFollowsTheRateAndSaturates) {
    EXPECT_EQ(log_tick(0.02, kRates[0]), 994u);
    EXPECT_EQ(log_tick(0.1, kRates[4]), 49'710'000u);
    EXPECT_EQ(log_tick(10.0, kRates[4]), 4'294'967'295u);
    EXPECT_EQ(log_tick(-1.0, kRates[0]), 0u);
}

TEST(Drawing, PageUpAndPageDownTogetherScrollNothing) {
    session::Frame frame;
    EXPECT_EQ(scroll_older(frame), std::nullopt);
    frame.pressed = {input::WindowKey::PageUp};
    EXPECT_EQ(scroll_older(frame), true);
    frame.pressed = {input::WindowKey::PageDown};
    EXPECT_EQ(scroll_older(frame), false);
    frame.pressed = {input::WindowKey::PageUp, input::WindowKey::PageDown};
    EXPECT_EQ(scroll_older(frame), std::nullopt);
    // Key repeat does not scroll.
    frame.pressed.clear();
    frame.pressed_repeat = {input::WindowKey::PageUp};
    EXPECT_EQ(scroll_older(frame), std::nullopt);
}

// The stage over a loop state with a navigator: the docked prompt of a status line that
// stays the same is posted once, under the navigator's date; a launch message slows time
// unless the hyperdrive is charging.
TEST(Drawing, TheStageStampsWithTheDatePostsAPromptOnceAndHoldsTimeDuringACharge) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("orv-drawing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "saves");
    orv_test::app::Loop loop = orv_test::app::loop_state(root / "saves");
    ASSERT_TRUE(loop.state != nullptr);
    RunState& s = *loop.state;
    namespace nt = orv_test::navigation;
    s.navigator.emplace(nt::navigator_of({nt::body({.kind = navigation::Kind::Station, .name = "Tarn Hoop"})}));
    const session::Frame input = orv_test::app::key_frame({});

    s.status_line = "Which service do you require?";
    for (int i = 0; i < 3; ++i) post_messages(s, input, 0.02);
    EXPECT_EQ(s.screen.stamp, s.navigator->date_text());
    ASSERT_EQ(s.screen.messages.entries.size(), 1u);
    EXPECT_EQ(s.screen.messages.entries[0].text, "Which service do you require?");
    EXPECT_EQ(s.screen.messages.entries[0].stamp, s.navigator->date_text());

    for (const bool charging : {true, false}) {
        s.time_accel = 3;
        s.keys.jump_charge.reset();
        if (charging) s.keys.jump_charge = keys::JumpCharge{.started = 0, .route = std::nullopt};
        s.pending_log.add(charging ? "Clear of Tarn Hoop." : "Clear of Tarn Hoop again.", 4);
        post_messages(s, input, 0.02);
        EXPECT_EQ(s.time_accel, charging ? 3u : 0u) << charging;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orvane::frame
